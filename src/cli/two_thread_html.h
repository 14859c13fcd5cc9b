// The command line's HTML export of a large text on two threads. The second thread takes over the
// end of the text from the line where the work left on both sides is about equal, and keeps its
// output in memory; the first thread writes the beginning straight to the output. To stand in the
// right state where it starts, the second thread scans ahead for line states only; or, for a
// language whose states tell as numbers what the tokens ahead depend on, it starts there at once
// from a guess. Where they meet, the first thread goes on writing lines until its open formatting
// (and that state) is the one the second thread had at the end of the same line: from there on
// the second thread's bytes are exactly those a single export would write, and they follow. Parts of
// a text differ in how much work a byte is, and so do the two cores at times: a second thread that
// is done first takes over the end of what the first one has left in the same way, from the line
// states its scan kept, and a first thread that met the second one's output early takes over the
// end of what the second one has left, scanning on to it.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "highlight/highlighter.h"
#include "highlight/text_view.h"

namespace ostrel::cli {

// Makes a highlighter with the same language and settings on every call.
using HighlighterFactory = std::function<std::unique_ptr<CustomHighlighter>()>;

// Writes the same bytes, in order, as StreamHtml with a highlighter from `create`; false when
// that export stops silently. Small texts, and processes that may use one core only, are
// exported on one thread. `splitLine` fixes the line where the second thread starts writing,
// `takeOverLine`, when above it, the line from which it takes over the rest of the first thread's
// part after that, or else `firstTakeOverLine`, when below it, the line from which the first
// thread takes over the rest of the second one's part once it met it (tests use them to try every
// meeting point); by default the threads agree on them while they run. With `guessAtSplit` (for a
// language whose states are numbers, as it is then by default) the second thread does not scan
// down to the split but starts there, and at its take-over lines, from a guessed state.
bool StreamHtmlInTwo(const HighlighterFactory& create, const TextView& text, bool document,
                     const std::function<void(std::string_view)>& write, int splitLine = -1, int takeOverLine = -1,
                     int firstTakeOverLine = -1, bool guessAtSplit = false);

}  // namespace ostrel::cli
