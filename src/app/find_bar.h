// Find and Replace: a bar under the editor with a search field (plain text, whole words or a
// regular expression over the whole text, so a match may span lines), highlighting of every match
// on screen, and a replacement field.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QToolBar>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;
class QWidget;

namespace ostrel {

class EditorControl;
class ProgressBox;

// UTF-16 text of a byte range with a map between byte and UTF-16 offsets. A byte that does not
// belong to a valid UTF-8 sequence becomes one U+FFFD, so every offset maps back exactly.
class DecodedText {
 public:
  DecodedText() = default;
  explicit DecodedText(std::string_view bytes) { Assign(bytes); }
  // Decodes `bytes` afresh, reusing the memory of the previous text. `progress` is told the bytes
  // decoded every so often; when it answers false the decoding stops there and false is returned
  // (the text then holds only a part).
  bool Assign(std::string_view bytes, const std::function<bool(qint64 done, qint64 total)>& progress = {});

  [[nodiscard]] const QString& Text() const { return text_; }
  // UTF-16 offset of a byte offset (a byte inside a sequence maps to the sequence's start).
  [[nodiscard]] qsizetype ToUnit(long byte) const;
  // Byte offset of a UTF-16 offset (the second half of a surrogate pair maps past the pair).
  [[nodiscard]] long ToByte(qsizetype unit) const;
  // The same, walked from a known pair of offsets (fromUnit ↔ fromByte) when `unit` lies just past
  // it: the offsets of matches found in order cost a step each instead of a search.
  [[nodiscard]] long ToByteFrom(qsizetype unit, qsizetype fromUnit, long fromByte) const;
  // Every code point is one byte and one UTF-16 unit (ASCII, and bytes outside any sequence):
  // both kinds of offset are the same.
  [[nodiscard]] bool OneToOne() const { return byteCount_ == text_.size(); }

 private:
  struct Mark {
    qsizetype unit;
    long byte;
  };
  struct Step {
    int bytes;
    int units;
  };
  // The bytes and units of the code point at `unit`, told from the text alone.
  [[nodiscard]] Step StepAt(qsizetype unit) const;

  QString text_;
  long byteCount_ = 0;
  std::vector<Mark> marks_;         // every so many code points, for the maps
  std::vector<qsizetype> invalid_;  // units that stand for a byte outside any UTF-8 sequence
};

struct SearchOptions {
  QString pattern;
  bool caseSensitive = false;
  bool wholeWords = false;
  bool regularExpression = false;
};

// The expression for the options; `error` says what is wrong with an invalid one.
[[nodiscard]] QRegularExpression SearchExpression(const SearchOptions& options, QString* error = nullptr);

struct TextMatch {
  long start = 0;  // bytes
  long end = 0;
};

// The first match at or after byte `from` (forward), or the last one starting before `from`
// (backward), in `text` decoded from the document's bytes; none when there is none.
[[nodiscard]] std::optional<TextMatch> FindIn(const DecodedText& text, const QRegularExpression& re, long from,
                                              bool forward);

// The replacement for a match: "\0" to "\9" stand for the captures, "\n" "\t" "\\" for a line
// break, a tab and a backslash when `expand` is set (regular expressions); otherwise as written.
[[nodiscard]] QString ExpandReplacement(const QString& replacement, const QRegularExpressionMatch& match, bool expand);

class FindBar : public QToolBar {
  Q_OBJECT

 public:
  explicit FindBar(EditorControl* editor, QWidget* parent = nullptr);
  ~FindBar() override;

  void ShowFind();
  void ShowReplace();
  void CloseBar();
  // Selects the next (or previous) match from the selection, wrapping at the end; false when the
  // text holds none or the expression is invalid.
  bool FindNext(bool forward);
  // F3 and Shift+F3: the next match, or the bar when there is nothing to look for yet.
  void FindAgain(bool forward);
  // Replaces the selection when it is a match, then selects the next match.
  bool ReplaceCurrent();
  // Replaces every match as one undo step; the number replaced.
  int ReplaceAll();
  // One replacement of Replace All: bytes [start, end) by texts[replacement].
  struct Edit {
    long start;
    long end;
    int replacement;
  };

  [[nodiscard]] SearchOptions Options() const;
  [[nodiscard]] bool ReplaceShown() const;
  // Matches highlighted on screen.
  [[nodiscard]] int HighlightCount() const { return highlightCount_; }
  [[nodiscard]] QString Message() const;

  [[nodiscard]] QLineEdit* FindEdit() const { return findEdit_; }
  [[nodiscard]] QLineEdit* ReplaceEdit() const { return replaceEdit_; }
  [[nodiscard]] QCheckBox* CaseBox() const { return caseBox_; }
  [[nodiscard]] QCheckBox* WordsBox() const { return wordsBox_; }
  [[nodiscard]] QCheckBox* RegexBox() const { return regexBox_; }

 signals:
  // A note for the window's status bar.
  void status(const QString& text);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The bytes a replacement inserts, its line ends the text's own where a line end of the other kind
  // would read as a soft break.
  [[nodiscard]] QByteArray Replacement(const QString& text) const;
  void Open(bool replace);
  void PatternEdited();
  void OptionsChanged();
  void ScheduleHighlight();
  // Says that Replace All was cancelled; returns the number replaced (none).
  int ReplaceAllCancelled();
  void ApplyEdits(const std::vector<Edit>& edits, const std::vector<QByteArray>& texts, ProgressBox& progress);
  void HighlightVisible();
  void ClearHighlight();
  void SelectMatch(const TextMatch& match);
  void SetMessage(const QString& text, bool error);
  // The expression of the current options, or none (with the reason shown) when it is invalid.
  [[nodiscard]] std::optional<QRegularExpression> Expression();
  // Decoded first when stale; a decoding stopped through `progress` returns none.
  [[nodiscard]] const DecodedText& Document();
  [[nodiscard]] const DecodedText* Document(const std::function<bool(qint64 done, qint64 total)>& progress);
  [[nodiscard]] std::pair<long, long> Selection() const;

  EditorControl* editor_;
  QWidget* panel_ = nullptr;
  QLineEdit* findEdit_ = nullptr;
  QLineEdit* replaceEdit_ = nullptr;
  QCheckBox* caseBox_ = nullptr;
  QCheckBox* wordsBox_ = nullptr;
  QCheckBox* regexBox_ = nullptr;
  QToolButton* nextButton_ = nullptr;
  QToolButton* previousButton_ = nullptr;
  QToolButton* replaceButton_ = nullptr;
  QToolButton* replaceAllButton_ = nullptr;
  QToolButton* closeButton_ = nullptr;
  QLabel* replaceLabel_ = nullptr;
  QLabel* message_ = nullptr;
  QTimer* highlightTimer_ = nullptr;

  // The whole document decoded, decoded again after the text changed.
  DecodedText document_;
  bool documentStale_ = true;
  // Where typing in the search field starts looking.
  long anchor_ = 0;
  int highlightCount_ = 0;
};

}  // namespace ostrel
