/*
 * Cuts a line into tokens by looking up one byte at a time in a 256-entry table: NextToken marks
 * the start in TokenPos, sets kind_ from the byte at Run and moves Run past the token. StartLine
 * scans the first token itself, so kind_ is valid as soon as it returns. The loops have no length
 * check; they depend on the zero that ends Line, which no scanner steps over. Control sequences
 * need a second table, because a character there counts differently than in plain text.
 */
#include "highlight/lang/tex.h"

#include <array>
#include <string_view>

namespace ostrel {

namespace {

enum class Handler : std::uint8_t {
  LineEnd,
  LineFeed,
  CarriageReturn,
  Space,
  Comment,
  Dollar,
  Brace,
  Bracket,
  Backslash,
  Text
};

// The order of the assignments matters: 10 and 13 lie inside the 1 to 32 range and must be set
// after it. Bytes from 128 up stay Text, so UTF-8 reaches ScanCharacter.
constexpr std::array<Handler, 256> kDispatch = [] {
  std::array<Handler, 256> t{};
  for (auto& h : t) h = Handler::Text;
  t[0] = Handler::LineEnd;
  for (int c = 1; c <= 32; ++c) t[c] = Handler::Space;
  t[10] = Handler::LineFeed;
  t[13] = Handler::CarriageReturn;
  t['%'] = Handler::Comment;
  t['$'] = Handler::Dollar;
  t['{'] = t['}'] = Handler::Brace;
  t['['] = t[']'] = Handler::Bracket;
  t['\\'] = Handler::Backslash;
  return t;
}();

// How a character behaves inside a control sequence.
enum class SeqClass : std::uint8_t { Continuing, Stopping, Special };

// The punctuation range starts at '!', so a space stays Continuing and ScanControlSequence has to
// test for it separately.
constexpr std::array<SeqClass, 256> kSeqClass = [] {
  std::array<SeqClass, 256> t{};
  for (auto& c : t) c = SeqClass::Continuing;
  for (int c = 0; c < 32; ++c) t[c] = SeqClass::Stopping;
  for (int c = '0'; c <= '9'; ++c) t[c] = SeqClass::Stopping;
  for (int c = '!'; c <= '/'; ++c) t[c] = SeqClass::Special;
  for (int c = ':'; c <= '@'; ++c) t[c] = SeqClass::Special;
  for (char c : std::string_view("[]^{}~")) t[static_cast<unsigned char>(c)] = SeqClass::Special;
  return t;
}();

constexpr Handler HandlerOf(char c) { return kDispatch[static_cast<unsigned char>(c)]; }
constexpr bool IsLineEnd(char c) { return c == 0 || c == '\n' || c == '\r'; }
// False for zero, line feed and carriage return, which have handlers of their own, so a run of
// blanks stops before a line end.
constexpr bool IsBlank(char c) { return HandlerOf(c) == Handler::Space; }
constexpr bool IsContinuation(char c) {
  return static_cast<unsigned char>(c) >= 128 && static_cast<unsigned char>(c) <= 191;
}

}  // namespace

TexHighlighter::TexHighlighter() {
  commentAttri_ = AddAttribute(&str_attrcomment, RoleComment);
  commentAttri_->SetForeground(clTeal);
  commentAttri_->SetStyle({});
  textAttri_ = AddAttribute(&str_attrtext);
  textAttri_->SetForeground(clBlack);
  textAttri_->SetStyle({});
  mathmodeAttri_ = AddAttribute(&str_attrmathmode);
  mathmodeAttri_->SetForeground(clOlive);
  mathmodeAttri_->SetStyle({fsBold});
  spaceAttri_ = AddAttribute(&str_attrspace, RoleWhitespace);
  spaceAttri_->SetBackground(clWhite);
  spaceAttri_->SetStyle({});
  controlSequenceAttri_ = AddAttribute(&str_attrtexcommand);
  controlSequenceAttri_->SetForeground(clBlue);
  controlSequenceAttri_->SetBackground(clWhite);
  controlSequenceAttri_->SetStyle({fsBold});
  bracketAttri_ = AddAttribute(&str_attrsquarebracket);
  bracketAttri_->SetForeground(clPurple);
  bracketAttri_->SetStyle({});
  braceAttri_ = AddAttribute(&str_attrroundbracket);
  braceAttri_->SetForeground(clRed);
  braceAttri_->SetStyle({fsBold});
  ConnectAttributes();
  SetDefaultFilter(str_filtertex.text);
}

std::string TexHighlighter::SampleText() const {
  return "\\documentclass[a4paper]{article}\r\n"
         "% LaTeX sample source\r\n"
         "\\begin{document}\r\n"
         "Here is a formula: $ (2x + 3)*5y $\r\n"
         "\\end{document}";
}

// The names stand in the order of TexTokenKind and must move with it. A kind outside the list
// gives an empty view.
std::string_view TexHighlighter::TokenKindName(int kind) const {
  static constexpr std::string_view kNames[] = {"Brace",   "Bracket",         "Null",    "Space", "Text",
                                                "Comment", "ControlSequence", "MathMode"};
  return kind >= 0 && kind < static_cast<int>(std::size(kNames)) ? kNames[kind] : std::string_view{};
}

HighlighterAttributes* TexHighlighter::TokenAttribute() const {
  switch (kind_) {
    case TexTokenKind::Brace: return braceAttri_;
    case TexTokenKind::Bracket: return bracketAttri_;
    case TexTokenKind::Space: return spaceAttri_;
    case TexTokenKind::Text: return textAttri_;
    case TexTokenKind::Comment: return commentAttri_;
    case TexTokenKind::ControlSequence: return controlSequenceAttri_;
    case TexTokenKind::MathMode: return mathmodeAttri_;
    case TexTokenKind::Null: return nullptr;
  }
  return nullptr;
}

void TexHighlighter::StartLine(std::string_view text, int line) {
  CustomHighlighter::StartLine(text, line);
  NextToken();
}

void TexHighlighter::NextToken() {
  TokenPos = Run;
  if (SkippingToLineEnd()) {
    // Nothing is carried to the next line, so a state scan needs none of the line's tokens.
    kind_ = TexTokenKind::Null;
    return;
  }
  switch (HandlerOf(Line[Run])) {
    // Run stays where it is, so further calls keep reporting Null.
    case Handler::LineEnd: kind_ = TexTokenKind::Null; break;
    case Handler::LineFeed:
      kind_ = TexTokenKind::Space;
      ++Run;
      break;
    case Handler::CarriageReturn:
      kind_ = TexTokenKind::Space;
      // A CR LF pair becomes one token. At the end of the text the look-ahead reads just the
      // terminating zero.
      Run += Line[Run + 1] == '\n' ? 2 : 1;
      break;
    case Handler::Space:
      kind_ = TexTokenKind::Space;
      ++Run;
      while (IsBlank(Line[Run])) ++Run;
      break;
    case Handler::Comment:
      kind_ = TexTokenKind::Comment;
      while (!IsLineEnd(Line[Run])) ++Run;
      break;
    case Handler::Dollar:
      // One token for each dollar sign, so $$ gives two. Whether math mode is on is not
      // remembered, and the formula itself is scanned like other text.
      kind_ = TexTokenKind::MathMode;
      ++Run;
      break;
    case Handler::Brace:
      kind_ = TexTokenKind::Brace;
      ++Run;
      break;
    case Handler::Bracket:
      kind_ = TexTokenKind::Bracket;
      ++Run;
      break;
    case Handler::Backslash: ScanControlSequence(); break;
    case Handler::Text: ScanCharacter(); break;
  }
}

// For \section{ the loop takes the eight characters up to the brace, which is Special after an 'n'
// and is left for the next token. For \{ the brace follows the backslash directly and is taken,
// giving two characters.
void TexHighlighter::ScanControlSequence() {
  kind_ = TexTokenKind::ControlSequence;
  // The backslash itself is the first continuing character, so a blank right after it ends the
  // sequence as well.
  for (;;) {
    switch (kSeqClass[static_cast<unsigned char>(Line[Run])]) {
      // Digits and control characters end the sequence untaken; the terminating zero is among
      // them, which keeps the loop inside the line.
      case SeqClass::Stopping: return;
      case SeqClass::Special:
        // Only a backslash turns a special character into a control symbol such as \{ or \%.
        if (Line[Run - 1] == '\\') ++Run;
        return;
      case SeqClass::Continuing:
        ++Run;
        // Without this test the sequence would run on through the space into the next word, as the
        // table lets spaces continue.
        if (Line[Run] == ' ') return;
        break;
    }
  }
}

// The lead byte tells how many continuation bytes to expect. For the bytes 195 169, trail is 1, n
// reaches 2 and Run moves by 2; for 195 followed by 'a', n stays 1 and the lone byte becomes a
// token by itself. A zero is no continuation byte, so a cut-off sequence cannot carry Run past the
// end.
void TexHighlighter::ScanCharacter() {
  kind_ = TexTokenKind::Text;
  const auto lead = static_cast<unsigned char>(Line[Run]);
  int trail = 0;
  if (lead >= 192 && lead <= 223) {
    trail = 1;
  } else if (lead >= 224 && lead <= 239) {
    trail = 2;
  } else if (lead >= 240 && lead <= 247) {
    trail = 3;
  }
  // A lead byte counts as a sequence only when all its continuation bytes follow.
  int n = 1;
  while (n <= trail && IsContinuation(Line[Run + n])) ++n;
  Run += n > trail ? n : 1;
}

std::unique_ptr<CustomHighlighter> CreateWindowTex() {
  auto hl = std::make_unique<TexHighlighter>();
  return hl;
}

int TexHighlighter::WalkLine(TokenReceiver* receiver) { return WalkLineOf(*this, receiver); }

}  // namespace ostrel
