// The editor control: QScintilla's editing widget over a document whose lines the highlighters
// scan through the core's TextBuffer interface. Styles come from our own tokens, computed only for
// the lines on screen and those a scan reports changed.
#pragma once

#include <Qsci/qsciscintilla.h>

#include <QFont>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/document_file.h"
#include "app/fold_levels.h"
#include "app/text_encoding.h"
#include "highlight/highlighter.h"
#include "highlight/text_buffer.h"

class QMimeData;
class QPainter;

namespace ostrel {

class HighlighterLexer;

class EditorControl : public QsciScintilla, public TextBuffer {
  Q_OBJECT

 public:
  // Margins of the gutter, left to right.
  enum Margin { kNumberMargin = 0, kChangeMargin = 1, kSeparatorMargin = 2, kFoldMargin = 3 };
  // Widget markers: the dividers, one per colour. Change marks are painted by the control: the
  // widget's markers take an allocation per marked line (seconds for a paste of a million lines).
  enum Marker { kFirstDividerMarker = 0, kLastDividerMarker = 7 };
  static constexpr int kModifiedColor = 59900;  // change marks, in the platform's colour encoding
  // Marks the keyword under the caret and its partner (begin … end).
  static constexpr int kPairIndicator = 7;
  // The indicator that marks search matches; the frame indicators stop below it.
  static constexpr int kFindIndicator = 31;
  // Most room kept behind a loaded text for the first edits (the widget keeps it twice: text and
  // styles).
  static constexpr int kMaxLoadHeadroom = 64 << 20;
  // On a line longer than this the caret does not blink (each blink repaints the whole line).
  static constexpr int kSteadyCaretLineBytes = 100000;
  // Display segments. The widget lays out a line whole at every change and paint, about a
  // microsecond per byte, so a text loaded with a line longer than kSegmentLineBytes, whose lines
  // all end alike, holds its long lines in the widget as pieces of about kSegmentBytes, each ended
  // by a soft break: a line end that exists only in the widget, "\r\n" in a text whose lines end
  // in LF and "\n" in one whose lines end in CR LF. A soft break is told by its bytes, so undo and
  // redo keep them right: typing and pasting insert the text's own line end, the program's own
  // insertions go through OwnLineEnds, and the other kind copied inside the widget (a row
  // duplicated) stays a row break. Everything that reads the text (the TextBuffer lines, Bytes, the
  // edit observer, the clipboard, the status figures) sees the logical lines; positions convert
  // both ways.
  static constexpr int kSegmentBytes = 4096;
  static constexpr int kSegmentLineBytes = 4 * kSegmentBytes;

  explicit EditorControl(QWidget* parent = nullptr);
  ~EditorControl() override;

  // --- TextBuffer
  [[nodiscard]] int LineCount() const override;
  [[nodiscard]] std::string_view Line(int line) const override;
  void HighlightChanged(int first, int count) override;

  // --- the lines as a list
  void ClearLines();
  void AddLine(std::string_view text);
  [[nodiscard]] bool IsEmpty() const;
  // The whole document as bytes, line ends included.
  [[nodiscard]] std::string Bytes() const;
  // The same bytes without a copy, valid until the text changes.
  [[nodiscard]] std::string_view BytesView() const;
  // Replaces the text by `bytes` (kept byte for byte) as one fresh, unmodified document.
  void SetBytes(std::string_view bytes);
  // Loading in pieces (document_file reads files so): the text is replaced by what is appended
  // between these calls, as one fresh, unmodified document whose new lines end in `lineEnd`.
  void BeginLoad(size_t expectedBytes);
  void AppendLoad(std::string_view bytes);
  void EndLoad(LineEnd lineEnd);
  // The encoding of the document's file: how its bytes became this text, and how saving makes
  // them again. A cleared text is UTF-8.
  [[nodiscard]] const TextEncoding& FileEncoding() const { return fileEncoding_; }
  void SetFileEncoding(const TextEncoding& encoding);

  [[nodiscard]] bool Modified() const;
  void SetModified(bool modified);
  // Told of each change of the text that is not a load, in order and in logical positions: the
  // delete of `length` bytes at `position` before it happens, the insert of `inserted` (length 0)
  // once it is in the text (at the next event, query or edit).
  using EditObserver = std::function<void(long position, long length, std::string_view inserted)>;
  void SetEditObserver(EditObserver observer) { editObserver_ = std::move(observer); }
  // Change marks of edited lines turn from "modified" to "saved".
  void MarkSaved();
  // 0 none, 1 modified, 2 saved: the change mark kept for `line`.
  [[nodiscard]] int ChangeMark(int line) const;

  // --- highlighter
  void SetHighlighter(CustomHighlighter* highlighter);
  [[nodiscard]] CustomHighlighter* Highlighter() const { return highlighter_; }
  // The Scintilla style number the control gives `attribute`; 0 (plain) for none or unknown.
  [[nodiscard]] int StyleOf(const HighlighterAttributes* attribute) const;
  // Styles the given lines now, whether on screen or not (for tests and exports).
  void StyleLines(int first, int last);

  // --- view settings
  [[nodiscard]] QFont EditorFont() const { return font_; }
  void SetEditorFont(const QFont& font);
  [[nodiscard]] int FontSize() const;  // in points
  void SetFontSize(int points);
  [[nodiscard]] bool GutterVisible() const { return gutterVisible_; }
  void SetGutterVisible(bool visible);
  [[nodiscard]] bool ShowSpecialChars() const { return showSpecialChars_; }
  void SetShowSpecialChars(bool show);
  // Styles from the light colour scheme (the one exported files use) instead of the desktop's
  // palette, for printing on white paper whatever the desktop's theme.
  void SetLightColors(bool light);

  // The line ends of the text: "LF", "CRLF", "CR" or "Mixed"; a text without any names the line
  // end new lines get. Kept up to date with every edit at a cost of the edit's size.
  [[nodiscard]] QString LineEndStyle() const;
  // The number of lines as a file has them: a final line end starts no line of its own.
  [[nodiscard]] int FileLineCount() const;

  // Brings the per-line storages up to date with the document at once (they otherwise follow at
  // the next event, paint or query) and raises `changed` for edits not yet reported.
  void Settle() const;

  // --- display segments (see kSegmentBytes)
  [[nodiscard]] bool Segmented() const { return !softBreak_.empty(); }
  // Widget lines and positions to logical ones and back. A logical position at a soft break is
  // the end of the piece before it, or with `nextPiece` the start of the piece after it.
  [[nodiscard]] int ToLogicalLine(int widgetLine) const;
  [[nodiscard]] int ToWidgetLine(int logicalLine) const;
  [[nodiscard]] long ToLogicalPosition(long widgetPosition) const;
  [[nodiscard]] long ToWidgetPosition(long logicalPosition, bool nextPiece = false) const;
  // The text between two widget positions without the soft breaks in it, and its characters.
  [[nodiscard]] std::string LogicalText(long from, long to) const;
  [[nodiscard]] long LogicalCharacters(long from, long to) const;
  // `text` with every line end made the text's own when it holds long lines in pieces (where a
  // line end of the other kind would read as a soft break): for insertions made by the program.
  [[nodiscard]] std::string OwnLineEnds(std::string_view text) const;
  // The column of a widget position in its logical line, tabs to the next stop.
  [[nodiscard]] long LogicalColumn(long widgetPosition) const;

  // Scintilla asks for styles between two byte positions.
  void StyleNeeded(int start, int end);

  // Pastes as the widget does, except that a text holding a line longer than kSegmentLineBytes goes
  // in with soft breaks in it (the widget's paste keys come here too).
  void paste() override;

  // Highlights the partner of the fold keyword under the caret (runs shortly after every caret
  // move; callable at once for tests).
  void UpdatePairMarkup();

 signals:
  // After every change of the text.
  void changed();
  // After the file encoding changed.
  void fileEncodingChanged();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  // What goes to the clipboard or a drag: the logical text, without soft breaks.
  QMimeData* toMimeData(const QByteArray& text, bool rectangular) const override;
  void wheelEvent(QWheelEvent* event) override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  class TagStorage;
  class MarkStorage;

  void Configure();
  void ApplyStyles();
  void ApplyMargins();
  void OnModified(int position, int type, const char* text, int length);
  void FollowSoftBreaks(int line, int added, long position, long inserted);
  void SplitLongLinesAfterLoad();
  [[nodiscard]] int SoftBefore(int widgetLine) const;
  [[nodiscard]] int LastWidgetLine(int logicalLine) const;
  [[nodiscard]] long LogicalLineLength(int logicalLine) const;
  void PaintLineNumbers(QPainter& painter, long first, long onScreen, int height);
  void SettleNow() const;
  void ScanUpTo(int line);
  void IdleScan();
  void StyleRange(int first, int last);
  void StyleWholeLines(int first, int last);
  void StylePieces(int line);
  void WriteStyles(long position, const std::string& styles, const std::vector<int>& frames);
  void FillLineStyles(int line, std::string& styles, int offset, std::vector<int>& frames);
  // The styles of the tokens of `line` between byte offsets `from` and `to`, written into `styles`
  // from `at` on, and the frames they carry (offsets in `styles`). The tokens before `from` are
  // walked unstyled and the walk stops at `to`; bytes no token covers are left as they are (the
  // rest of a line behind a NUL byte, plain).
  void TokenStyles(int line, long from, long to, std::string& styles, long at, std::vector<int>& frames);
  // The style of a token's attribute; one outside the highlighter's list (a modifier laid over an
  // attribute) gets a style of its own per look.
  int TokenStyle(const HighlighterAttributes* attribute);
  void DefineStyle(int style, Color foreground, Color background, FontStyles fontStyle);
  [[nodiscard]] std::intptr_t EntryTag(int line) const;
  void UpdateFoldLevels(int first, int last);
  void UpdateDivider(int line);
  void UpdateChangeMarkers();
  void UpdateCaretBlink();
  void OnHighlighterChanged();
  void OnMarginClicked(int margin, int widgetLine);
  void ResetStoragesAfterLoad(int oldCount);
  long Send(unsigned int msg, unsigned long w = 0, long l = 0) const;
  [[nodiscard]] int VisibleFirst() const;
  [[nodiscard]] int VisibleLast() const;

  HighlighterLexer* lexer_ = nullptr;
  CustomHighlighter* highlighter_ = nullptr;
  int handlerId_ = 0;
  std::unique_ptr<FoldLevels> folds_;
  std::vector<std::pair<const HighlighterAttributes*, int>> styleOf_;  // sorted by pointer
  std::vector<std::pair<int, const HighlighterAttributes*>> indicators_;
  // Looks of overlaid attributes (foreground, background, font style) and the style each was given.
  struct OverlayLook {
    Color foreground, background;
    std::uint8_t style;
    int number;
  };
  std::vector<OverlayLook> overlays_;
  int firstOverlayStyle_ = 0;
  std::vector<Color> dividerColors_;  // colour of divider marker kFirstDividerMarker + i
  std::unique_ptr<QTimer> idle_;

  // Edit in progress: Scintilla reports before it changes the text; the storages follow when the
  // next event arrives or someone looks.
  struct Pending {
    bool active = false;
    bool insert = false;
    int line = 0;  // logical
    int widgetLine = 0;
    long position = 0;  // in the widget
    long logicalPosition = 0;
    long length = 0;
    int countBefore = 0;    // widget lines
    int countAtInsert = 0;  // widget lines when the insert began (after a delete it replaces)
  };
  mutable Pending pending_;
  mutable bool changeUnreported_ = false;
  std::unique_ptr<QTimer> settleTimer_;
  std::unique_ptr<QTimer> pairTimer_;
  bool pairMarked_ = false;  // the pair indicator is on somewhere
  bool loading_ = false;
  EditObserver editObserver_;
  int loadOldCount_ = 0;
  bool forceStyling_ = false;
  bool markersUsed_ = false;  // some widget marker was ever added
  long caretPeriod_ = -1;     // the blink period the widget was given (-1: not read yet)

  // Display segments: the soft break ("" when the text has none) and the widget lines that end in
  // one, ascending; the logical line joined from pieces that Line() returned last, and the whole
  // text without soft breaks as BytesView() returned it last.
  std::string softBreak_;
  std::vector<int> softLines_;
  mutable std::string joined_;
  mutable int joinedLine_ = -1;
  mutable std::string logicalBytes_;
  mutable bool logicalBytesValid_ = false;
  // The pieces of one line styled last (widget lines), with the entry state they were styled from.
  struct StyledPieces {
    int line = -1;
    std::intptr_t entry = 0;
    int from = 0, to = -1;
  };
  StyledPieces styledPieces_;

  TextEncoding fileEncoding_;
  QFont font_;
  bool gutterVisible_ = true;
  bool showSpecialChars_ = false;
  int numberWidthDigits_ = 0;
  bool lightColors_ = false;

  // Line ends in the text by kind; a CR LF pair counts once, as crlf.
  struct LineEndCounts {
    long lf = 0, crlf = 0, cr = 0;
  };
  LineEndCounts lineEnds_;
  bool lineEndsStale_ = false;  // the counts are lost: count the whole text again when asked
  // An insertion whose bytes are counted once they are in the text.
  struct InsertCount {
    bool active = false;
    long position = 0;
    long length = 0;
  };
  mutable InsertCount insertCount_;
  void FinishLineEndCount() const;
  void NoteForeignLineEnds() const;
  mutable bool foreignLineEnds_ = false;  // a line end of another kind was in the text since it was loaded
  void CountLineEndsOfEdit(int position, int type, int length);
  [[nodiscard]] QPalette StylePalette() const;
};

}  // namespace ostrel
