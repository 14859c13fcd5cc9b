// The one table of languages shared by the window and the command-line tool: name, menu caption,
// file extensions, file-dialog filter, and a factory that creates the highlighter with the
// settings the window gives it.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "highlight/highlighter.h"

namespace ostrel {

struct Language {
  std::string_view name;                     // command-line name ("ini", "pas", ...)
  std::string_view caption;                  // View > Syntax HighLight item ("INI/INF")
  std::vector<std::string_view> extensions;  // lower case, without the dot
  // The filter of the window's file dialogs ("description|*.a;*.b"), which the window gives the
  // highlighter as its DefaultFilter; empty: the highlighter keeps its own.
  std::string_view filter;
  // Creates the highlighter carrying the window's colours and options (all but the filter); null
  // while the language has no highlighter yet (its menu item then attaches nothing).
  std::unique_ptr<CustomHighlighter> (*create)() = nullptr;
  // Languages with variants (Pascal compiler modes, SQL dialects): their command-line names and the
  // setter; it answers false for an unknown name.
  std::vector<std::string_view> variants;
  bool (*setVariant)(CustomHighlighter&, std::string_view variant) = nullptr;
};

// In the order of the extension table: when several entries claim an extension the last one wins.
[[nodiscard]] const std::vector<Language>& Languages();
[[nodiscard]] const Language* FindLanguage(std::string_view name);
// The language the Open command picks for a file name, or null for none.
[[nodiscard]] const Language* LanguageForFileName(std::string_view fileName);

}  // namespace ostrel
