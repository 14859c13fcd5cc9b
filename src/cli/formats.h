// The plain-text output formats of ostrel-highlight, kept apart from the program so tests use them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "export/html_exporter.h"
#include "highlight/fold_highlighter.h"
#include "highlight/highlighter.h"
#include "highlight/text_buffer.h"

namespace ostrel::cli {

// One line per token: LINE, COL (1-based, bytes), KIND, ATTRIBUTE and the escaped TEXT, by tabs.
[[nodiscard]] std::string FormatTokens(CustomHighlighter& highlighter, TextBuffer& text);
// One line per text line: LINE, FoldEndLevel, FoldMinLevel (all groups, fold levels) and the
// line's fold nodes as open:TYPE@START-END / close:TYPE@START-END ("-" when none).
[[nodiscard]] std::string FormatFolds(CustomFoldHighlighter& highlighter, TextBuffer& text);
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
// One line per attribute in list order: storage name, colours and styles.
[[nodiscard]] std::string FormatAttributes(const CustomHighlighter& highlighter);
// Token text with \ TAB CR LF and control bytes escaped.
void AppendEscaped(std::string& out, std::string_view text);
// The name of a token kind of the highlighter's language, or its number when it has no table.
[[nodiscard]] std::string KindName(const CustomHighlighter& highlighter, int kind);

}  // namespace ostrel::cli
