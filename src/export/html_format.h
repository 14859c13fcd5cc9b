// The HTML that the window's Export to HTML writes to a file, for a text and a highlighter: the
// command line's html format, and what the golden files hold.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "export/html_exporter.h"
#include "highlight/highlighter.h"
#include "highlight/text_buffer.h"

namespace ostrel {

// The settings of the window's Export to HTML to a file, or with `document` a whole document in
// the same settings, for `highlighter`.
void SetUpHtmlExporter(HtmlExporter& exporter, CustomHighlighter* highlighter, bool document);
// The HTML that the window's Export to HTML writes for `text` (a fragment), or with `document` a
// whole document in the same settings. Nothing when the export stops silently (no highlighter, no
// lines, a single empty line).
[[nodiscard]] std::optional<std::string> FormatHtml(CustomHighlighter* highlighter, TextBuffer& text, bool document);
// The same HTML handed to `write` in pieces as it is made, so a large text needs no buffer for
// all of its output; false when the export stops silently (`write` is then never called).
bool StreamHtml(CustomHighlighter* highlighter, TextBuffer& text, bool document,
                const std::function<void(std::string_view)>& write);

}  // namespace ostrel
