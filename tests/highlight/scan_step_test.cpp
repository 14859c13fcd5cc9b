// The stepwise re-scan must leave the same states as a complete one, also when the end state of the
// last pending line changes and the lines after the pending region depend on it.
#include <gtest/gtest.h>

#include "highlight/highlighter.h"
#include "highlight/text_lines.h"

namespace ostrel {
namespace {

// '{' opens a block that '}' closes; the open block carries over to the next lines.
class OpenBlockHighlighter : public CustomHighlighter {
public:
  OpenBlockHighlighter() {
    attr_ = AddAttribute(&str_attrtext);
    ConnectAttributes();
  }
  HighlighterAttributes* StandardAttribute(AttributeRole) const override { return nullptr; }
  void StartLine(std::string_view text, int line) override {
    CustomHighlighter::StartLine(text, line);
    NextToken();
  }
  void NextToken() override {
    TokenPos = Run;
    atEnd_ = Line[Run] == 0;
    if (atEnd_) return;
    if (Line[Run] == '{') open_ = true;
    if (Line[Run] == '}') open_ = false;
    ++Run;
  }
  bool AtLineEnd() const override { return atEnd_; }
  int TokenKind() const override { return 0; }
  HighlighterAttributes* TokenAttribute() const override { return attr_; }
  LineState SaveLineState() override { return StateFromInt(open_ ? 2 : 1); }
  void RestoreLineState(LineState s) override { open_ = StateToInt(s) == 2; }
  void ResetLineState() override { open_ = false; }

private:
  bool open_ = false;
  bool atEnd_ = true;
  HighlighterAttributes* attr_;
};

std::vector<LineState> StatesAfterSteps(OpenBlockHighlighter& hl, TextLines& text, int* steps) {
  hl.SetCurrentText(&text);
  *steps = 1;
  while (hl.ScanInvalidLinesStep()) ++*steps;
  std::vector<LineState> states;
  for (int i = 0; i < text.LineCount(); ++i) states.push_back(hl.CurrentRanges()->Slot(i));
  return states;
}

TEST(ScanInvalidLinesStep, FollowsAChangedEndStateBeyondThePendingRegion) {
  for (int lines : {10, 6000}) {
    TextLines text(std::vector<std::string>(static_cast<size_t>(lines), "x"));
    OpenBlockHighlighter hl;
    hl.AttachToText(text);
    int steps = 0;
    StatesAfterSteps(hl, text, &steps);

    text.ChangeLine(2, "{");
    auto states = StatesAfterSteps(hl, text, &steps);
    for (int i = 2; i < lines; ++i) ASSERT_EQ(StateToInt(states[static_cast<size_t>(i)]), 2) << "line " << i;
    EXPECT_EQ(steps, (lines - 3) / 2501 + 1) << "each step covers at most 2501 lines";

    text.ChangeLine(5, "}");
    states = StatesAfterSteps(hl, text, &steps);
    for (int i = 5; i < lines; ++i) ASSERT_EQ(StateToInt(states[static_cast<size_t>(i)]), 1) << "line " << i;
    hl.DetachFromText(text);
  }
}

}  // namespace
}  // namespace ostrel
