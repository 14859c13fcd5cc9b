/*
 * Runs the base highlighter on a two-state toy language and checks which lines a re-scan visits,
 * what it stores at each line's end and what it reports to the text. Most tests build a Fixture,
 * whose attachment marks all lines pending. A scan then walks lines through StartLine and
 * NextToken and keeps one end state per line. Edits widen the range list's RescanFirst to
 * RescanLast, and ScanInvalidLines or repeated ScanInvalidLinesStep calls work that region off.
 * The last tests cover shared state lists, change notification, attributes and settings.
 */
#include "highlight/highlighter.h"

#include <gtest/gtest.h>

#include "highlight/lang/ini.h"
#include "highlight/text_lines.h"

namespace ostrel {
namespace {

// A language just big enough to carry state across lines: '{' opens a comment that '}' closes.
class BraceHighlighter : public CustomHighlighter {
public:
  BraceHighlighter() {
    text_ = AddAttribute(&str_attrtext);
    comment_ = AddAttribute(&str_attrcomment);
    ConnectAttributes();
  }
  HighlighterAttributes* StandardAttribute(AttributeRole) const override { return nullptr; }
  void StartLine(std::string_view text, int line) override {
    // The base call must come first: NextToken reads Line and Run, and this class never points
    // them at a new line itself.
    CustomHighlighter::StartLine(text, line);
    scannedLines.push_back(line);
    // The first token is read at once, so AtLineEnd and TokenKind hold good answers as soon as
    // StartLine returns.
    NextToken();
  }
  // A comment token takes its closing '}' along, so "a{b}c" gives "a", "{b}" and "c". A '}'
  // outside a comment is plain text, because the text loop stops only at '{' or the end.
  void NextToken() override {
    TokenPos = Run;
    // The end is tested before the comment state, so an empty line inside a comment yields no
    // token and leaves inComment_ set for the next line.
    atEnd_ = Line[Run] == 0;
    if (atEnd_) return;
    if (inComment_ || Line[Run] == '{') {
      inComment_ = true;
      kind_ = 1;
      while (Line[Run] != 0 && Line[Run] != '}') ++Run;
      // Inside a comment, a line that starts with '}' skips the loop above and takes its one
      // character here, so the token is not empty. If the loop met the end of the line instead,
      // the comment stays open.
      if (Line[Run] == '}') {
        ++Run;
        inComment_ = false;
      }
    } else {
      kind_ = 0;
      while (Line[Run] != 0 && Line[Run] != '{') ++Run;
    }
  }
  bool AtLineEnd() const override { return atEnd_; }
  int TokenKind() const override { return kind_; }
  HighlighterAttributes* TokenAttribute() const override { return kind_ == 1 ? comment_ : text_; }
  // The whole state is one flag, 1 while a comment is open. Two lines that end alike therefore
  // save equal values, and that equality is what lets a re-scan stop early.
  LineState SaveLineState() override { return StateFromInt(inComment_ ? 1 : 0); }
  void RestoreLineState(LineState s) override { inComment_ = StateToInt(s) == 1; }
  void ResetLineState() override { inComment_ = false; }

  // Lists each line given to StartLine, in call order and with repeats. Nothing in this class
  // empties it, so tests clear it themselves between phases.
  std::vector<int> scannedLines;

private:
  bool inComment_ = false;
  bool atEnd_ = true;
  int kind_ = 0;
  HighlighterAttributes* text_;
  HighlighterAttributes* comment_;
};

// The arguments of one OnHighlightChanged call: a first line and a number of lines, not a last
// line.
struct Report {
  int first, count;
  friend bool operator==(const Report&, const Report&) = default;
};

// The handler is set before the attachment and captures this, so a Fixture has to stay where it
// was built. Scanning needs both calls: AttachToText creates the range list and SetCurrentText
// selects it.
struct Fixture {
  explicit Fixture(std::vector<std::string> lines) : text(std::move(lines)) {
    text.OnHighlightChanged = [this](int f, int c) { reports.push_back({f, c}); };
    hl.AttachToText(text);
    hl.SetCurrentText(&text);
  }
  HighlighterRangeList& list() { return *hl.CurrentRanges(); }
  // Settles all lines and then drops the traces, so what a test sees afterwards comes from its own
  // edit alone.
  void scanAll() {
    hl.ScanInvalidLines();
    hl.scannedLines.clear();
    reports.clear();
  }
  TextLines text;
  // Declared after text and so destroyed before it, while the text it is attached to still exists.
  BraceHighlighter hl;
  std::vector<Report> reports;
};

std::vector<std::string> Lines(int n, const std::string& each = "x") { return std::vector<std::string>(n, each); }

TEST(ScanInvalidLines, AttachMarksAllLinesAndFirstScanReportsThem) {
  Fixture f(Lines(3));
  // Both ends of the region are inclusive: three lines give 0 to 2, while the report below counts
  // them as {0, 3}.
  EXPECT_EQ(f.list().RescanFirst, 0);
  EXPECT_EQ(f.list().RescanLast, 2);
  f.hl.ScanInvalidLines();
  EXPECT_EQ(f.hl.scannedLines, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(f.reports, (std::vector<Report>{{0, 3}}));
  EXPECT_FALSE(f.hl.HasInvalidLines());
}

TEST(ScanInvalidLines, StopsAtFirstUnchangedStateAfterPendingRegion) {
  Fixture f(Lines(10));
  f.scanAll();
  f.text.ChangeLine(5, "y");
  f.hl.ScanInvalidLines();
  EXPECT_EQ(f.hl.scannedLines, (std::vector<int>{5, 6, 7}));
  EXPECT_EQ(f.reports, (std::vector<Report>{{4, 3}}));
}

TEST(ScanInvalidLines, CommentOpenerRunsOnUntilStateSettlesOrTextEnds) {
  Fixture f({"a", "b", "c", "}", "d", "e"});
  f.scanAll();
  f.text.ChangeLine(0, "{");
  f.hl.ScanInvalidLines();
  // Lines 0-2 end inside the comment; line 3 closes it and ends as before, which stops the scan.
  EXPECT_EQ(f.hl.scannedLines, (std::vector<int>{0, 1, 2, 3}));
  // Slot(i) holds the state at the end of line i, which is the state line i + 1 starts from.
  EXPECT_EQ(f.list().Slot(2), StateFromInt(1));
  EXPECT_EQ(f.list().Slot(3), StateFromInt(0));

  f.hl.scannedLines.clear();
  f.text.ChangeLine(3, "no close");
  f.hl.ScanInvalidLines();
  EXPECT_EQ(f.hl.scannedLines, (std::vector<int>{3, 4, 5}));  // to the end of the text
}

TEST(ScanInvalidLines, EmptyTextOrRegionOutsideTextDoesNothing) {
  Fixture empty(std::vector<std::string>{});
  empty.hl.ScanInvalidLines();
  EXPECT_TRUE(empty.reports.empty());

  Fixture f(Lines(3));
  f.scanAll();
  // A region set by hand beyond a three-line text: the scan starts no line and leaves the region
  // as it is.
  f.list().RescanFirst = 7;
  f.list().RescanLast = 9;
  f.hl.ScanInvalidLines();
  EXPECT_TRUE(f.hl.scannedLines.empty());
  EXPECT_EQ(f.list().RescanFirst, 7);
}

TEST(ScanInvalidLinesStep, WorksInSlicesOf2500LinesAndReportsWholeRegionAtTheEnd) {
  Fixture f(Lines(6000));
  EXPECT_TRUE(f.hl.ScanInvalidLinesStep());
  // A slice runs from RescanFirst to RescanFirst + 2500 inclusive, hence 2501 lines. The 6000
  // lines split into 0 to 2500, 2501 to 5001 and 5002 to 5999.
  EXPECT_EQ(f.hl.scannedLines.size(), 2501u);
  EXPECT_EQ(f.hl.scannedLines.back(), 2500);
  EXPECT_EQ(f.list().RescanFirst, 2501);
  // RescanFirst moves on with each slice while RescanOrigin keeps the start of the whole job. The
  // single report at the end is measured from the origin.
  EXPECT_EQ(f.list().RescanOrigin, 0);
  EXPECT_TRUE(f.reports.empty());

  EXPECT_TRUE(f.hl.ScanInvalidLinesStep());
  EXPECT_EQ(f.list().RescanFirst, 5002);
  EXPECT_EQ(f.list().RescanOrigin, 0);
  EXPECT_FALSE(f.hl.ScanInvalidLinesStep());
  EXPECT_EQ(f.hl.scannedLines.size(), 6000u);
  EXPECT_EQ(f.reports, (std::vector<Report>{{0, 6000}}));
  EXPECT_EQ(f.list().RescanFirst, -1);
  EXPECT_EQ(f.list().RescanOrigin, -1);
  EXPECT_FALSE(f.hl.ScanInvalidLinesStep());
}

TEST(ScanInvalidLinesStep, EditBetweenSlicesKeepsOriginAndReportsFromIt) {
  Fixture f(Lines(6000));
  ASSERT_TRUE(f.hl.ScanInvalidLinesStep());
  f.text.ChangeLine(100, "{");  // before the part still to scan
  while (f.hl.ScanInvalidLinesStep()) {
  }
  ASSERT_EQ(f.reports.size(), 1u);
  EXPECT_EQ(f.reports[0].first, 0);
  EXPECT_EQ(f.list().Slot(5999), StateFromInt(1));
}

TEST(ScanInvalidLinesStep, GoesOnPastThePendingRegionWhileEndStatesStillChange) {
  Fixture f(Lines(6000));
  while (f.hl.ScanInvalidLinesStep()) {
  }
  f.reports.clear();
  f.text.ChangeLine(10, "{");  // opens a comment that runs to the end of the text
  // Starts at 1 to count the last call too, the one that returns false and ends the loop.
  int steps = 1;
  while (f.hl.ScanInvalidLinesStep()) ++steps;
  EXPECT_EQ(f.list().Slot(5999), StateFromInt(1));
  EXPECT_EQ(steps, 3);  // slices of at most 2501 lines to the end
  ASSERT_EQ(f.reports.size(), 1u);
  EXPECT_EQ(f.reports[0].first, 9);

  f.text.ChangeLine(10, "x");  // and closing it again settles the same way
  while (f.hl.ScanInvalidLinesStep()) {
  }
  EXPECT_EQ(f.list().Slot(5999), StateFromInt(0));
}

TEST(ScanInvalidLinesStep, RegionReachingPastTheTextEndFinishes) {
  Fixture f(Lines(5));
  f.scanAll();
  f.text.InsertLines(5, Lines(2, "{"));  // appended: the region runs to line 7 of a 7-line text
  // An insertion marks line to line + count, here 5 to 7, although the last line of the text is
  // now 6.
  EXPECT_EQ(f.list().RescanLast, 7);
  EXPECT_FALSE(f.hl.ScanInvalidLinesStep());
  EXPECT_FALSE(f.hl.HasInvalidLines());
  EXPECT_EQ(f.reports, (std::vector<Report>{{4, 3}}));
}

TEST(FirstPendingLine, BringsTheRegionBackInsideTheText) {
  Fixture f(Lines(5));
  f.scanAll();
  EXPECT_EQ(f.hl.FirstPendingLine(), -1);
  f.text.InsertLines(5, Lines(2, "{"));  // appended: the region runs to line 7 of a 7-line text
  EXPECT_EQ(f.hl.FirstPendingLine(), 5);
  // Asking for the first pending line also trims the stored region, from 7 to the last real line,
  // 6.
  EXPECT_EQ(f.list().RescanLast, 6);
  // Lines deleted below a pending region leave it past the end, where no scan would clear it.
  f.text.DeleteLines(3, 4);
  EXPECT_GE(f.list().RescanFirst, f.text.LineCount());
  EXPECT_EQ(f.hl.FirstPendingLine(), -1);
  EXPECT_FALSE(f.hl.HasInvalidLines());
  f.hl.InvalidateAllLines();
  EXPECT_EQ(f.hl.FirstPendingLine(), 0);
  EXPECT_EQ(f.list().RescanLast, 2);
  EXPECT_TRUE(f.hl.scannedLines.empty());
}

// Each case sets a pending region by hand, makes one edit and compares the region that the range
// list ends up with.
TEST(RangeListHooks, WidenThePendingRegion) {
  struct Case {
    const char* name;
    int first, last;  // before; -1 = nothing pending
    char op;          // c(hange), i(nsert), d(elete)
    int line, count;
    int wantFirst, wantLast;
  };
  // An insertion pushes a region end behind it down by count and reaches at least line + count: 2
  // to 6 with two lines inserted at 4 ends at 8, and 2 to 4 with two at 9 ends at 11. A change
  // only stretches the region to its line. A deletion marks the line that moved up, but deleting 8
  // and 9 of ten lines leaves none there.
  const Case cases[] = {
      {"insert 3 at 7, nothing pending", -1, -1, 'i', 7, 3, 7, 10},
      {"insert after region", 2, 4, 'i', 9, 2, 2, 11},
      {"insert inside region shifts its end", 2, 6, 'i', 4, 2, 2, 8},
      {"change below region", 5, 6, 'c', 2, 1, 2, 6},
      {"change above region", 5, 6, 'c', 9, 1, 5, 9},
      {"delete inside text, nothing pending", -1, -1, 'd', 3, 2, 3, 3},
      {"delete at end of text leaves region", 1, 2, 'd', 8, 2, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f(Lines(10));
    f.scanAll();
    f.list().RescanFirst = c.first;
    f.list().RescanLast = c.last;
    if (c.op == 'c') f.text.ChangeLine(c.line, "z");
    if (c.op == 'i') f.text.InsertLines(c.line, Lines(c.count, "new"));
    if (c.op == 'd') f.text.DeleteLines(c.line, c.count);
    EXPECT_EQ(f.list().RescanFirst, c.wantFirst);
    EXPECT_EQ(f.list().RescanLast, c.wantLast);
    // The list gains and loses slots together with the text, or states would belong to the wrong
    // lines.
    EXPECT_EQ(f.list().Count(), f.text.LineCount());
  }
}

TEST(StateLists, TwoAttachmentsShareOneListUntilTheLastDetach) {
  TextLines text(Lines(4));
  BraceHighlighter hl;
  hl.AttachToText(text);
  hl.AttachToText(text);
  // The text files the list under the highlighter's address, so the same pointer is needed to find
  // it again.
  auto* list = static_cast<HighlighterRangeList*>(text.Storage(&hl));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->RefCount, 2);
  hl.SetCurrentText(&text);
  hl.DetachFromText(text);
  // The first detach only lowers the count. The second removes the list and also clears the
  // current text.
  EXPECT_EQ(text.Storage(&hl), list);
  EXPECT_EQ(hl.CurrentText(), &text);
  hl.DetachFromText(text);
  EXPECT_EQ(text.Storage(&hl), nullptr);
  EXPECT_EQ(hl.CurrentText(), nullptr);
  hl.DetachFromText(text);  // not attached: nothing happens
}

TEST(StateLists, EachHighlighterKeepsItsOwnListInOneText) {
  TextLines text({"{", "x"});
  BraceHighlighter a, b;
  a.AttachToText(text);
  b.AttachToText(text);
  a.SetCurrentText(&text);
  a.ScanInvalidLines();
  EXPECT_EQ(a.CurrentRanges()->Slot(1), StateFromInt(1));
  b.SetCurrentText(&text);
  EXPECT_TRUE(b.HasInvalidLines());
  // A line that was not scanned yet has a null slot, even though the other highlighter has already
  // stored a state for it.
  EXPECT_EQ(b.CurrentRanges()->Slot(1), nullptr);
}

TEST(ScanInvalidLines, ErrorFromScannerLeavesRegionAndClearsScanning) {
  struct Throwing : BraceHighlighter {
    void NextToken() override {
      if (LineIndex() == 1 && Scanning()) throw HighlightError("boom");
      BraceHighlighter::NextToken();
    }
  };
  TextLines text(Lines(3));
  Throwing hl;
  hl.AttachToText(text);
  hl.SetCurrentText(&text);
  EXPECT_THROW(hl.ScanInvalidLines(), HighlightError);
  EXPECT_FALSE(hl.Scanning());
  EXPECT_EQ(hl.CurrentRanges()->RescanFirst, 0);
  EXPECT_EQ(hl.CurrentRanges()->RescanLast, 2);
}

// A language walks its lines without a virtual call per step; a class derived from it may
// override a token operation, and its lines are then walked through the override.
TEST(WalkLine, ADerivedClassIsWalkedThroughItsOverrides) {
  struct Collector final : TokenReceiver {
    std::vector<std::pair<std::string, HighlighterAttributes*>> tokens;
    void Tokens(const WalkedToken* walked, size_t count) override {
      for (size_t i = 0; i < count; ++i) tokens.emplace_back(std::string(walked[i].text, walked[i].length), walked[i].attribute);
    }
  };
  struct Marked : IniHighlighter {
    // A null attribute makes the override visible in the tokens: it must show up for marked and
    // never for plain.
    [[nodiscard]] HighlighterAttributes* TokenAttribute() const override { return nullptr; }
  };
  TextLines text(std::vector<std::string>{"[s]", "k=v ; c"});
  IniHighlighter plain;
  Marked marked;
  for (CustomHighlighter* hl : {static_cast<CustomHighlighter*>(&plain), static_cast<CustomHighlighter*>(&marked)}) {
    hl->AttachToText(text);
    hl->SetCurrentText(&text);
    hl->ScanInvalidLines();
    hl->StartAtLine(1);
    Collector c;
    EXPECT_EQ(hl->WalkLine(&c), 7);
    std::string joined;
    for (const auto& [t, attribute] : c.tokens) {
      joined += t;
      EXPECT_EQ(attribute == nullptr, hl == &marked) << t;
    }
    EXPECT_EQ(joined, "k=v ; c");
    hl->DetachFromText(text);
  }
}

TEST(ChangeNotification, LockedNotificationsReachHandlersOnceAtOutermostEnd) {
  BraceHighlighter hl;
  int calls = 0;
  int id = hl.AddChangeHandler([&](CustomHighlighter*) { ++calls; });
  // If this call counted, the level would be -1, and after two BeginUpdate calls the first
  // EndUpdate would already notify.
  hl.EndUpdate();  // unmatched: ignored
  hl.BeginUpdate();
  hl.BeginUpdate();
  hl.NotifyHighlightChanged();
  hl.AttributeAt(0)->SetForeground(clRed);
  hl.EndUpdate();
  EXPECT_EQ(calls, 0);
  hl.EndUpdate();
  EXPECT_EQ(calls, 1);
  hl.AttributeAt(1)->SetStyle({fsBold});  // attributes report through the highlighter
  EXPECT_EQ(calls, 2);
  hl.RemoveChangeHandler(id);
  hl.NotifyHighlightChanged();
  EXPECT_EQ(calls, 2);
}

TEST(ChangeNotification, HandlersRunInRegistrationOrder) {
  BraceHighlighter hl;
  std::string order;
  hl.AddChangeHandler([&](CustomHighlighter*) { order += 'a'; });
  hl.AddChangeHandler([&](CustomHighlighter*) { order += 'b'; });
  hl.NotifyHighlightChanged();
  EXPECT_EQ(order, "ab");
}

TEST(AttributeList, SortedByStorageNameCaseInsensitiveAndRefusesDuplicates) {
  IniHighlighter ini;
  ASSERT_EQ(ini.AttributeCount(), 8);
  EXPECT_EQ(ini.AttributeAt(0)->StorageName(), "Comment");
  EXPECT_EQ(ini.AttributeAt(7)->StorageName(), "Text");
  EXPECT_EQ(ini.AttributeAt(-1), nullptr);
  EXPECT_EQ(ini.AttributeAt(8), nullptr);

  BraceHighlighter hl;
  try {
    // Differs from the existing name in case only. FAIL is reached just when nothing is thrown.
    hl.RegisterAttribute(std::make_unique<HighlighterAttributes>(nullptr, "COMMENT"));
    FAIL() << "duplicate accepted";
  } catch (const HighlightError& e) {
    EXPECT_STREQ(e.what(), "String list does not allow duplicates");
  }
}

TEST(Assign, CopiesAttributesWithTheSameStorageNameAndSettings) {
  IniHighlighter source, target;
  source.KeyAttri()->SetForeground(clMaroon);
  source.SetDefaultFilter("Mine|*.cfg");
  source.SetEnabled(true);
  target.Assign(&source);
  EXPECT_EQ(target.KeyAttri()->Foreground(), clMaroon);
  EXPECT_EQ(target.DefaultFilter(), "Mine|*.cfg");
  EXPECT_TRUE(target.Enabled());
}

TEST(WordBreakCharacters, DefaultIsTheTwentyNinePunctuationCharacters) {
  BraceHighlighter hl;
  EXPECT_EQ(hl.WordBreakCharacters().count(), 29u);
  // The cast matters where char is signed: a negative value would turn into a huge index.
  for (char c : std::string("#$_ \t")) EXPECT_FALSE(hl.WordBreakCharacters().test(static_cast<unsigned char>(c)));
  for (char c : std::string("!\"%/:@[^`{~")) EXPECT_TRUE(hl.WordBreakCharacters().test(static_cast<unsigned char>(c)));
}

}  // namespace
}  // namespace ostrel
