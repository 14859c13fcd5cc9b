// The command line's HTML export of a large text on two threads. The second thread scans the text
// from its first line down to a split point without writing it, and exports the rest into memory;
// the first thread exports from the first line on, straight to the output, until the two meet: at
// the end of a line at or past the split where both have the same formatting open. As both scanned
// every line before it from the first one, their highlighters stand in the same state there too, so
// the second thread's bytes from that line on are exactly those the first one would write next:
// they follow.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "cli/text_view.h"
#include "highlight/highlighter.h"

namespace ostrel::cli {

// Makes a highlighter with the same language and settings on every call.
using HighlighterFactory = std::function<std::unique_ptr<CustomHighlighter>()>;

// Writes the same bytes, in order, as StreamHtml with a highlighter from `create`; false when that
// export stops silently. Small texts, and processes that may use one core only, are exported on one
// thread. `splitLine` fixes the line where the second thread starts writing (tests try every line);
// by default it is where the work of the two threads about balances.
bool StreamHtmlInTwo(const HighlighterFactory& create, const TextView& text, bool document,
                     const std::function<void(std::string_view)>& write, int splitLine = -1);

}  // namespace ostrel::cli
