// The plain-text views of a highlighter's work: its tokens, its fold levels and nodes, and its
// attributes, one line per item. The command line prints them, and the golden files hold them.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "highlight/fold_highlighter.h"
#include "highlight/highlighter.h"
#include "highlight/text_buffer.h"

namespace ostrel {

// Receives the output of the writers below in pieces of some kilobytes, in order.
using TextSink = std::function<void(std::string_view)>;

// One line per token: LINE, COL (1-based, bytes), KIND, ATTRIBUTE and the escaped TEXT, by tabs.
[[nodiscard]] std::string FormatTokens(CustomHighlighter& highlighter, TextBuffer& text);
// The same, handed to `write` as it is made: memory stays bounded whatever the text's size.
void WriteTokens(CustomHighlighter& highlighter, TextBuffer& text, const TextSink& write);
// One line per text line: LINE, FoldEndLevel, FoldMinLevel (all groups, fold levels) and the
// line's fold nodes as open:TYPE@START-END / close:TYPE@START-END ("-" when none).
[[nodiscard]] std::string FormatFolds(CustomFoldHighlighter& highlighter, TextBuffer& text);
void WriteFolds(CustomFoldHighlighter& highlighter, TextBuffer& text, const TextSink& write);
// One line per attribute in list order: storage name, colours and styles.
[[nodiscard]] std::string FormatAttributes(const CustomHighlighter& highlighter);
// Token text with \ TAB CR LF and control bytes escaped.
void AppendEscaped(std::string& out, std::string_view text);
// The name of a token kind of the highlighter's language, or its number when it has no table.
[[nodiscard]] std::string KindName(const CustomHighlighter& highlighter, int kind);

}  // namespace ostrel
