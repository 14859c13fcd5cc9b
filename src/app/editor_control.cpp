#include "app/editor_control.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>
#include <Qsci/qscilexercustom.h>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <climits>
#include <cstring>

#include "app/fold_levels.h"
#include "export/exporter.h"
#include "highlight/fold_highlighter.h"

namespace ostrel {

namespace {

// Scintilla's predefined styles 32..39 are never given to a token.
constexpr int kFirstPredefinedStyle = 32;
constexpr int kFirstFrameIndicator = 8;
constexpr int kLastFrameIndicator = EditorControl::kFindIndicator - 1;

const char kTagKey = 0;   // the entry state each line was styled with
const char kMarkKey = 0;  // change marks

QAccessibleInterface* PlainEditorAccessible(const QString& /*className*/, QObject* object) {
  // QScintilla's own accessible text interface counts characters from the start of the document
  // on every edit and caret move, which makes a large file crawl; a plain widget interface does not.
  if (object != nullptr && object->isWidgetType() && object->inherits("QsciScintillaBase")) {
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::EditableText);
  }
  return nullptr;
}

int StyleForIndex(int i) {
  int s = i + 1;
  return s >= kFirstPredefinedStyle ? s + 8 : s;
}

// Adds (sign 1) or takes away (sign -1) the line ends in `bytes`, a CR LF pair as one.
template <typename Counts>
void CountLineEnds(std::string_view bytes, long sign, Counts& counts) {
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  while (p < end) {
    const char c = *p++;
    if (c == '\n') {
      counts.lf += sign;
    } else if (c == '\r') {
      if (p < end && *p == '\n') {
        counts.crlf += sign;
        ++p;
      } else {
        counts.cr += sign;
      }
    }
  }
}

// `text` copied from the widget without the soft breaks in it ("\r\n", or a lone "\n" when the
// text's own line ends are CR LF).
std::string StripSoftBreaks(std::string_view text, std::string_view softBreak) {
  std::string out;
  out.reserve(text.size());
  const bool crlfText = softBreak == "\n";
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (crlfText && c == '\n' && (i == 0 || text[i - 1] != '\r')) continue;
    if (!crlfText && c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
      continue;
    }
    out += c;
  }
  return out;
}

// `text` with every line end (LF, CR LF or CR) made `eol`.
std::string WithLineEnds(std::string_view text, std::string_view eol) {
  std::string out;
  out.reserve(text.size() + text.size() / 32);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\r' && c != '\n') {
      out += c;
      continue;
    }
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    out.append(eol);
  }
  return out;
}

long ToScintillaColor(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

bool HasFrame(const HighlighterAttributes& a) { return a.FrameColor() != clNone && a.FrameEdges() != sfeNone; }

int FrameIndicatorStyle(const HighlighterAttributes& a) {
  if (a.FrameEdges() == sfeBottom) {
    switch (a.FrameStyle()) {
      case slsSolid: return QsciScintillaBase::INDIC_PLAIN;
      case slsDashed: return QsciScintillaBase::INDIC_DASH;
      case slsDotted: return QsciScintillaBase::INDIC_DOTS;
      case slsWaved: return QsciScintillaBase::INDIC_SQUIGGLE;
    }
  }
  return a.FrameStyle() == slsSolid ? QsciScintillaBase::INDIC_BOX : QsciScintillaBase::INDIC_DOTBOX;
}

}  // namespace

// The bridge Scintilla calls when it needs styles; everything else lives in the control.
class HighlighterLexer : public QsciLexerCustom {
 public:
  explicit HighlighterLexer(EditorControl* control) : QsciLexerCustom(control), control_(control) {}
  const char* language() const override { return "Ostrel"; }
  QString description(int style) const override { return style == 0 ? QStringLiteral("Plain") : QString(); }
  int styleBitsNeeded() const override { return 8; }
  void styleText(int start, int end) override { control_->StyleNeeded(start, end); }

 private:
  EditorControl* control_;
};

// Per line: the entry state (as a tag) the line was last styled with; null means "style again".
class EditorControl::TagStorage : public LineStorage {
 public:
  void LineChanged(int line) override { SetSlot(line, nullptr); }
  void Clear() {
    for (int i = 0; i < Count(); ++i) SetSlot(i, nullptr);
  }
};

// Per line: 0 unchanged, 1 modified, 2 saved, painted beside the line by the control.
class EditorControl::MarkStorage : public LineStorage {
 public:
  void LineChanged(int line) override { SetSlot(line, StateFromInt(1)); }
  void LinesInserted(int line, int count) override {
    if (loading) return;  // a loaded text is not an edit
    for (int i = line; i < line + count; ++i) SetSlot(i, StateFromInt(1));
  }
  void Clear() {
    for (int i = 0; i < Count(); ++i) SetSlot(i, nullptr);
  }
  bool loading = false;
};

EditorControl::EditorControl(QWidget* parent) : QsciScintilla(parent) {
  static const bool installed = [] {
    QAccessible::installFactory(PlainEditorAccessible);
    return true;
  }();
  (void)installed;

  idle_ = std::make_unique<QTimer>();
  idle_->setSingleShot(true);
  idle_->setInterval(0);
  connect(idle_.get(), &QTimer::timeout, this, [this] { IdleScan(); });
  settleTimer_ = std::make_unique<QTimer>();
  settleTimer_->setSingleShot(true);
  settleTimer_->setInterval(0);
  connect(settleTimer_.get(), &QTimer::timeout, this, [this] { Settle(); });

  // Caret moves arrive while Scintilla paints; the markup follows once it is done.
  pairTimer_ = std::make_unique<QTimer>();
  pairTimer_->setSingleShot(true);
  pairTimer_->setInterval(0);
  connect(pairTimer_.get(), &QTimer::timeout, this, [this] { UpdatePairMarkup(); });
  connect(this, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
    if ((updated & (SC_UPDATE_SELECTION | SC_UPDATE_CONTENT)) != 0 && !pairTimer_->isActive()) pairTimer_->start();
    if ((updated & (SC_UPDATE_SELECTION | SC_UPDATE_CONTENT)) != 0) UpdateCaretBlink();
  });

  SetStorage(&kTagKey, std::make_unique<TagStorage>());
  SetStorage(&kMarkKey, std::make_unique<MarkStorage>());

  lexer_ = new HighlighterLexer(this);
  setLexer(lexer_);
  connect(this, &QsciScintillaBase::SCN_MODIFIED, this,
          [this](int position, int type, const char* text, int length, int, int, int, int, int, int) {
            OnModified(position, type, text, length);
          });
  connect(this, &QsciScintilla::marginClicked, this,
          [this](int margin, int line, Qt::KeyboardModifiers) { OnMarginClicked(margin, line); });
  Configure();
}

EditorControl::~EditorControl() {
  if (highlighter_ != nullptr) {
    highlighter_->RemoveChangeHandler(handlerId_);
    highlighter_->DetachFromText(*this);
  }
}

long EditorControl::Send(unsigned int msg, unsigned long w, long l) const { return SendScintilla(msg, w, l); }

void EditorControl::Configure() {
  // Only the before-events: the after-events drive QScintilla's accessibility and change glue,
  // whose cost grows with the position in the file. Folds follow level changes on their own.
  Send(SCI_SETMODEVENTMASK, SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE);
  Send(SCI_SETAUTOMATICFOLD, SC_AUTOMATICFOLD_CHANGE);
  Send(SCI_SETCODEPAGE, SC_CP_UTF8);
  // The widget lays a line out whole, about a microsecond per byte: the lines on screen keep
  // their layouts, so that a repaint without a change does not lay out a long line again (with
  // the caret line alone cached, a 13 MB line was laid out four times before the window settled).
  Send(SCI_SETLAYOUTCACHE, SC_CACHE_PAGE);
  Send(SCI_SETFONTQUALITY, SC_EFF_QUALITY_NON_ANTIALIASED);
  // An Esc in the editor belongs to the window (Exit).
  if (QsciCommand* cancel = standardCommands()->boundTo(Qt::Key_Escape)) cancel->setKey(0);
  // The font size is the window's Size up and Size down; a second, hidden zoom would only confuse.
  for (QsciCommand* command : standardCommands()->commands()) {
    const QsciCommand::Command c = command->command();
    if (c == QsciCommand::ZoomIn || c == QsciCommand::ZoomOut) {
      command->setKey(0);
      command->setAlternateKey(0);
    }
  }

  setTabWidth(2);
  setIndentationsUseTabs(false);  // tabs to spaces
  setTabIndents(true);            // smart tabs
  setBackspaceUnindents(true);
  setAutoIndent(true);
  setBraceMatching(QsciScintilla::SloppyBraceMatch);
  setUtf8(true);
  Send(SCI_SETSCROLLWIDTHTRACKING, 1);  // scroll past the end of a line
  Send(SCI_SETENDATLASTLINE, 0);
  Send(SCI_SETCARETSTICKY, SC_CARETSTICKY_OFF);
  Send(SCI_SETVISIBLEPOLICY, VISIBLE_SLOP | VISIBLE_STRICT, 3);  // caret always visible
  setWhitespaceVisibility(QsciScintilla::WsInvisible);

  QFont f(QStringLiteral("Courier New"));
  f.setPixelSize(13);
  f.setStyleHint(QFont::TypeWriter);
  f.setFixedPitch(true);
  f.setStyleStrategy(QFont::NoAntialias);
  if (!QFontDatabase::families().contains(QStringLiteral("Courier New")) || !QFontInfo(f).fixedPitch()) {
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPixelSize(13);
    fixed.setStyleStrategy(QFont::NoAntialias);
    f = fixed;
  }
  font_ = f;

  Send(SCI_INDICSETSTYLE, kPairIndicator, INDIC_STRAIGHTBOX);
  Send(SCI_INDICSETFORE, kPairIndicator, ToScintillaColor(QColor(0x80, 0x80, 0x80)));
  Send(SCI_INDICSETALPHA, kPairIndicator, 60);
  Send(SCI_INDICSETOUTLINEALPHA, kPairIndicator, 160);
  Send(SCI_INDICSETUNDER, kPairIndicator, 1);

  // Fold markers in gray boxes.
  const std::pair<int, int> folders[] = {{SC_MARKNUM_FOLDEROPEN, SC_MARK_BOXMINUS},
                                         {SC_MARKNUM_FOLDER, SC_MARK_BOXPLUS},
                                         {SC_MARKNUM_FOLDERSUB, SC_MARK_VLINE},
                                         {SC_MARKNUM_FOLDERTAIL, SC_MARK_LCORNER},
                                         {SC_MARKNUM_FOLDEREND, SC_MARK_BOXPLUSCONNECTED},
                                         {SC_MARKNUM_FOLDEROPENMID, SC_MARK_BOXMINUSCONNECTED},
                                         {SC_MARKNUM_FOLDERMIDTAIL, SC_MARK_TCORNER}};
  for (auto [number, symbol] : folders) {
    Send(SCI_MARKERDEFINE, number, symbol);
    Send(SCI_MARKERSETFORE, number, static_cast<long>(clWhite));
    Send(SCI_MARKERSETBACK, number, static_cast<long>(clGray));
  }
  ApplyMargins();
  ApplyStyles();
}

void EditorControl::ApplyMargins() {
  const int digits = std::max(2, static_cast<int>(QString::number(Send(SCI_GETLINECOUNT)).size()));
  numberWidthDigits_ = digits;
  const QByteArray sample = "_" + QByteArray(digits, '9');
  const int numberWidth =
      gutterVisible_ ? static_cast<int>(SendScintilla(SCI_TEXTWIDTH, STYLE_LINENUMBER, sample.constData())) : 0;
  Send(SCI_SETMARGINTYPEN, kNumberMargin, SC_MARGIN_NUMBER);
  Send(SCI_SETMARGINWIDTHN, kNumberMargin, numberWidth);
  Send(SCI_SETMARGINTYPEN, kChangeMargin, SC_MARGIN_SYMBOL);
  Send(SCI_SETMARGINMASKN, kChangeMargin, 0);  // the control paints the change marks
  Send(SCI_SETMARGINWIDTHN, kChangeMargin, gutterVisible_ ? 4 : 0);
  Send(SCI_SETMARGINTYPEN, kSeparatorMargin, SC_MARGIN_FORE);
  Send(SCI_SETMARGINMASKN, kSeparatorMargin, 0);
  Send(SCI_SETMARGINWIDTHN, kSeparatorMargin, gutterVisible_ ? 1 : 0);
  Send(SCI_SETMARGINTYPEN, kFoldMargin, SC_MARGIN_SYMBOL);
  Send(SCI_SETMARGINMASKN, kFoldMargin, static_cast<long>(SC_MASK_FOLDERS));
  Send(SCI_SETMARGINWIDTHN, kFoldMargin, gutterVisible_ ? 14 : 0);
  Send(SCI_SETMARGINSENSITIVEN, kFoldMargin, 1);
  const QColor face = palette().color(QPalette::Button);
  Send(SCI_SETFOLDMARGINCOLOUR, 1, ToScintillaColor(face));
  Send(SCI_SETFOLDMARGINHICOLOUR, 1, ToScintillaColor(face));
}

QPalette EditorControl::StylePalette() const {
  if (!lightColors_) return palette();
  QPalette light = palette();
  const auto rgb = [](Color c) {
    const Color v = LightThemeColor(c);
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF));
  };
  for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    light.setColor(g, QPalette::Base, rgb(clWindow));
    light.setColor(g, QPalette::Text, rgb(clWindowText));
    light.setColor(g, QPalette::Button, rgb(clBtnFace));
    light.setColor(g, QPalette::ButtonText, rgb(clWindowText));
  }
  return light;
}

static QColor PaletteColor(const QPalette& palette, Color c, const QColor& fallback) {
  switch (c) {
    case clWindow: return palette.color(QPalette::Base);
    case clWindowText: return palette.color(QPalette::Text);
    case clBtnFace: return palette.color(QPalette::Button);
    default: break;
  }
  if (c == clNone || c == clDefault || IsSystemColor(c)) return fallback;
  return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}

void EditorControl::ApplyStyles() {
  const QPalette pal = StylePalette();
  const QColor fore = pal.color(QPalette::Text), back = pal.color(QPalette::Base);
  const QByteArray family = font_.family().toUtf8();
  const double points = font_.pointSizeF() > 0 ? font_.pointSizeF() : font_.pixelSize() * 72.0 / logicalDpiY();
  SendScintilla(SCI_STYLESETFONT, static_cast<uintptr_t>(STYLE_DEFAULT), family.constData());
  Send(SCI_STYLESETSIZEFRACTIONAL, STYLE_DEFAULT, static_cast<long>(points * 100 + 0.5));
  Send(SCI_STYLESETFORE, STYLE_DEFAULT, ToScintillaColor(fore));
  Send(SCI_STYLESETBACK, STYLE_DEFAULT, ToScintillaColor(back));
  Send(SCI_STYLESETBOLD, STYLE_DEFAULT, font_.bold());
  Send(SCI_STYLESETITALIC, STYLE_DEFAULT, font_.italic());
  Send(SCI_STYLECLEARALL);
  Send(SCI_STYLESETBACK, STYLE_LINENUMBER, ToScintillaColor(pal.color(QPalette::Button)));
  Send(SCI_STYLESETFORE, STYLE_LINENUMBER, ToScintillaColor(pal.color(QPalette::ButtonText)));
  Send(SCI_STYLESETBOLD, STYLE_BRACELIGHT, 1);
  Send(SCI_STYLESETBOLD, STYLE_BRACEBAD, 1);
  Send(SCI_SETWHITESPACEFORE, 1, ToScintillaColor(PaletteColor(pal, clSilver, fore)));

  styleOf_.clear();
  for (auto& [indicator, attribute] : indicators_) {
    (void)attribute;
    Send(SCI_SETINDICATORCURRENT, indicator);
    Send(SCI_INDICATORCLEARRANGE, 0, Send(SCI_GETLENGTH));
  }
  indicators_.clear();
  if (highlighter_ == nullptr) return;
  int nextIndicator = kFirstFrameIndicator;
  firstOverlayStyle_ = 0;
  for (int i = 0; i < highlighter_->AttributeCount(); ++i) {
    const HighlighterAttributes* a = highlighter_->AttributeAt(i);
    const int s = StyleForIndex(i);
    if (s > 255) break;
    firstOverlayStyle_ = StyleForIndex(i + 1);
    styleOf_.emplace_back(a, s);
    DefineStyle(s, a->Foreground(), a->Background(), a->Style());
    // Scintilla has no strike-out style and no frames: both are indicators over the token.
    if (HasFrame(*a) && nextIndicator <= kLastFrameIndicator) {
      Send(SCI_INDICSETSTYLE, nextIndicator, FrameIndicatorStyle(*a));
      Send(SCI_INDICSETFORE, nextIndicator, ToScintillaColor(PaletteColor(pal, a->FrameColor(), fore)));
      Send(SCI_INDICSETUNDER, nextIndicator, 0);
      indicators_.emplace_back(nextIndicator++, a);
    }
    if (a->Style().Has(fsStrikeOut) && nextIndicator <= kLastFrameIndicator) {
      Send(SCI_INDICSETSTYLE, nextIndicator, INDIC_STRIKE);
      Send(SCI_INDICSETFORE, nextIndicator, ToScintillaColor(PaletteColor(pal, a->Foreground(), fore)));
      indicators_.emplace_back(nextIndicator++, a);
    }
  }
  std::sort(styleOf_.begin(), styleOf_.end());
  // Overlaid looks already on screen keep their numbers.
  for (const OverlayLook& look : overlays_) {
    DefineStyle(look.number, look.foreground, look.background, FontStyles::FromBits(look.style));
  }
}

void EditorControl::DefineStyle(int s, Color foreground, Color background, FontStyles style) {
  const QPalette pal = StylePalette();
  const QColor fore = pal.color(QPalette::Text), back = pal.color(QPalette::Base);
  Send(SCI_STYLESETFORE, s, ToScintillaColor(PaletteColor(pal, foreground, fore)));
  Send(SCI_STYLESETBACK, s, ToScintillaColor(PaletteColor(pal, background, back)));
  Send(SCI_STYLESETBOLD, s, style.Has(fsBold) || font_.bold());
  Send(SCI_STYLESETITALIC, s, style.Has(fsItalic) || font_.italic());
  Send(SCI_STYLESETUNDERLINE, s, style.Has(fsUnderline));
  Send(SCI_STYLESETEOLFILLED, s, 1);
}

int EditorControl::TokenStyle(const HighlighterAttributes* attribute) {
  if (attribute == nullptr) return 0;
  auto it = std::lower_bound(styleOf_.begin(), styleOf_.end(), std::make_pair(attribute, 0));
  if (it != styleOf_.end() && it->first == attribute) return it->second;
  const Color fg = attribute->Foreground(), bg = attribute->Background();
  const std::uint8_t st = attribute->Style().Bits();
  for (const OverlayLook& look : overlays_) {
    if (look.foreground == fg && look.background == bg && look.style == st) return look.number;
  }
  if (firstOverlayStyle_ <= 0) return 0;
  int number = overlays_.empty() ? firstOverlayStyle_ : overlays_.back().number + 1;
  if (number >= kFirstPredefinedStyle && number < kFirstPredefinedStyle + 8) number = kFirstPredefinedStyle + 8;
  if (number > 255) return 0;  // more looks than styles: the rest shows plain
  overlays_.push_back({fg, bg, st, number});
  DefineStyle(number, fg, bg, attribute->Style());
  return number;
}

int EditorControl::StyleOf(const HighlighterAttributes* attribute) const {
  if (attribute == nullptr) return 0;
  auto it = std::lower_bound(styleOf_.begin(), styleOf_.end(), std::make_pair(attribute, 0));
  return it != styleOf_.end() && it->first == attribute ? it->second : 0;
}

// --- the document as lines

int EditorControl::LineCount() const {
  SettleNow();
  return static_cast<int>(Send(SCI_GETLINECOUNT)) - static_cast<int>(softLines_.size());
}

std::string_view EditorControl::Line(int line) const {
  SettleNow();
  const int first = ToWidgetLine(line);
  const int last = LastWidgetLine(line);
  const long start = Send(SCI_POSITIONFROMLINE, static_cast<unsigned long>(first));
  const long end = Send(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(last));
  if (start < 0 || end <= start) return {};
  if (last != first) {
    // A line held in pieces is joined once and kept until the text changes.
    if (joinedLine_ != line) {
      joined_ = LogicalText(start, end);
      joinedLine_ = line;
    }
    return joined_;
  }
  const auto* p =
      reinterpret_cast<const char*>(Send(SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), end - start));
  return p != nullptr ? std::string_view(p, static_cast<size_t>(end - start)) : std::string_view();
}

void EditorControl::ClearLines() {
  SetBytes({});
  SetFileEncoding({});
}

void EditorControl::AddLine(std::string_view text) {
  std::string bytes;
  const long length = Send(SCI_GETLENGTH);
  if (length > 0) {
    const char last = static_cast<char>(Send(SCI_GETCHARAT, static_cast<unsigned long>(length - 1)));
    if (last != '\n' && last != '\r')
      bytes = Send(SCI_GETEOLMODE) == SC_EOL_CRLF ? "\r\n" : (Send(SCI_GETEOLMODE) == SC_EOL_CR ? "\r" : "\n");
  }
  bytes.append(text);
  SendScintilla(SCI_APPENDTEXT, static_cast<uintptr_t>(bytes.size()), bytes.data());
}

bool EditorControl::IsEmpty() const { return Send(SCI_GETLENGTH) == 0; }

std::string EditorControl::Bytes() const {
  if (Segmented()) return std::string(BytesView());
  const long length = Send(SCI_GETLENGTH);
  const auto* p = reinterpret_cast<const char*>(Send(SCI_GETCHARACTERPOINTER));
  return p != nullptr ? std::string(p, static_cast<size_t>(length)) : std::string();
}

std::string_view EditorControl::BytesView() const {
  SettleNow();
  const long length = Send(SCI_GETLENGTH);
  if (Segmented()) {
    if (!logicalBytesValid_) {
      logicalBytes_ = LogicalText(0, length);
      logicalBytesValid_ = true;
    }
    return logicalBytes_;
  }
  const auto* p = reinterpret_cast<const char*>(Send(SCI_GETCHARACTERPOINTER));
  return p != nullptr ? std::string_view(p, static_cast<size_t>(length)) : std::string_view();
}

void EditorControl::SetBytes(std::string_view bytes) {
  LineEndDetector lineEnd;
  lineEnd.Feed(bytes);
  BeginLoad(bytes.size());
  AppendLoad(bytes);
  EndLoad(lineEnd.Result());
}

void EditorControl::BeginLoad(size_t expectedBytes) {
  SettleNow();
  loadOldCount_ = LineCount();
  loading_ = true;
  softBreak_.clear();
  softLines_.clear();
  styledPieces_ = {};
  joinedLine_ = -1;
  logicalBytesValid_ = false;
  logicalBytes_ = std::string();
  Send(SCI_SETUNDOCOLLECTION, 0);
  Send(SCI_CLEARALL);
  // Markers left on the one line that remains; removed now, while that costs nothing.
  if (markersUsed_) Send(SCI_MARKERDELETEALL, static_cast<unsigned long>(-1));
  // Headroom, or the first few edits after loading move the whole buffer; capped, as the widget
  // keeps it for the styles too and a huge text has to fit the memory.
  Send(SCI_ALLOCATE, expectedBytes + std::min<size_t>(expectedBytes / 8, kMaxLoadHeadroom) + 1);
}

void EditorControl::AppendLoad(std::string_view bytes) {
  if (bytes.empty()) return;
  SendScintilla(SCI_APPENDTEXT, static_cast<uintptr_t>(bytes.size()), bytes.data());
}

void EditorControl::EndLoad(LineEnd lineEnd) {
  lineEnds_ = {};
  lineEndsStale_ = false;
  insertCount_.active = false;
  CountLineEnds(BytesView(), 1, lineEnds_);
  foreignLineEnds_ = false;
  SplitLongLinesAfterLoad();
  Send(SCI_EMPTYUNDOBUFFER);
  Send(SCI_SETUNDOCOLLECTION, 1);
  Send(SCI_SETSAVEPOINT);
  loading_ = false;
  // New lines take the line end the text uses.
  Send(SCI_SETEOLMODE, lineEnd == LineEnd::CRLF ? SC_EOL_CRLF : (lineEnd == LineEnd::CR ? SC_EOL_CR : SC_EOL_LF));
  NoteForeignLineEnds();
  ResetStoragesAfterLoad(loadOldCount_);
  // Caret and view to the start without making the caret visible the widget's way, which lays out
  // the whole first line (seconds for a line of megabytes) before the window can show.
  Send(SCI_SETEMPTYSELECTION, 0);
  Send(SCI_SETFIRSTVISIBLELINE, 0);
  Send(SCI_SETXOFFSET, 0);
  // A loaded text is not an edit: no change is reported for it.
  changeUnreported_ = false;
}

void EditorControl::SetFileEncoding(const TextEncoding& encoding) {
  if (encoding == fileEncoding_) return;
  fileEncoding_ = encoding;
  emit fileEncodingChanged();
}

void EditorControl::ResetStoragesAfterLoad(int oldCount) {
  auto* marks = static_cast<MarkStorage*>(Storage(&kMarkKey));
  NotifyLinesDeleted(0, oldCount);
  // Cleared while they hold no lines: clearing walks every line.
  marks->Clear();
  static_cast<TagStorage*>(Storage(&kTagKey))->Clear();
  marks->loading = true;
  NotifyLinesInserted(0, LineCount());
  marks->loading = false;
  if (numberWidthDigits_ != std::max(2, static_cast<int>(QString::number(Send(SCI_GETLINECOUNT)).size())))
    ApplyMargins();
  if (highlighter_ != nullptr) {
    Send(SCI_STARTSTYLING, 0);
    if (!idle_->isActive()) idle_->start();
  }
}

bool EditorControl::Modified() const { return Send(SCI_GETMODIFY) != 0; }

void EditorControl::SetModified(bool modified) {
  if (!modified) Send(SCI_SETSAVEPOINT);
}

int EditorControl::ChangeMark(int line) const {
  SettleNow();
  const LineStorage* marks = Storage(&kMarkKey);
  return line >= 0 && line < marks->Count() ? static_cast<int>(StateToInt(marks->Slot(line))) : 0;
}

void EditorControl::MarkSaved() {
  SettleNow();
  LineStorage* marks = Storage(&kMarkKey);
  for (int i = 0; i < marks->Count(); ++i) {
    if (StateToInt(marks->Slot(i)) == 1) marks->SetSlot(i, StateFromInt(2));
  }
  viewport()->update();
}

void EditorControl::UpdateCaretBlink() {
  // Every blink repaints the caret's line, and the widget checks a cached layout byte by byte
  // (about 90 ms for a 2 MB line): on a long line the caret stays on instead.
  const long line = Send(SCI_LINEFROMPOSITION, static_cast<unsigned long>(Send(SCI_GETCURRENTPOS)));
  const bool longLine = Send(SCI_LINELENGTH, static_cast<unsigned long>(line)) > kSteadyCaretLineBytes;
  if (caretPeriod_ < 0) caretPeriod_ = Send(SCI_GETCARETPERIOD);
  const long want = longLine ? 0 : caretPeriod_;
  if (Send(SCI_GETCARETPERIOD) != want) Send(SCI_SETCARETPERIOD, static_cast<unsigned long>(want));
}

void EditorControl::paintEvent(QPaintEvent* event) {
  SettleNow();
  QsciScintilla::paintEvent(event);
  if (!gutterVisible_) return;
  // The marks of the lines on screen, drawn where the widget would draw its markers.
  const int x = static_cast<int>(Send(SCI_GETMARGINWIDTHN, kNumberMargin));
  const int width = static_cast<int>(Send(SCI_GETMARGINWIDTHN, kChangeMargin));
  if (width <= 0) return;
  const LineStorage* marks = Storage(&kMarkKey);
  const long first = Send(SCI_GETFIRSTVISIBLELINE);
  const long onScreen = Send(SCI_LINESONSCREEN) + 1;
  const int height = static_cast<int>(Send(SCI_TEXTHEIGHT, 0));
  const QColor modified(kModifiedColor & 0xFF, (kModifiedColor >> 8) & 0xFF, (kModifiedColor >> 16) & 0xFF);
  const QColor saved(clGreen & 0xFF, (clGreen >> 8) & 0xFF, (clGreen >> 16) & 0xFF);
  QPainter painter(viewport());
  if (Segmented()) PaintLineNumbers(painter, first, onScreen, height);
  for (long v = 0; v <= onScreen; ++v) {
    const long widgetLine = Send(SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(first + v));
    if (widgetLine < 0 || widgetLine >= Send(SCI_GETLINECOUNT)) break;
    const int line = ToLogicalLine(static_cast<int>(widgetLine));
    if (line >= marks->Count()) break;
    const auto mark = StateToInt(marks->Slot(line));
    if (mark == 1 || mark == 2) {
      painter.fillRect(x, static_cast<int>(v) * height, width, height, mark == 1 ? modified : saved);
    }
  }
}

void EditorControl::PaintLineNumbers(QPainter& painter, long first, long onScreen, int height) {
  // The widget numbers its own lines; a text in pieces shows the number of each line beside its
  // first piece instead.
  const int width = static_cast<int>(Send(SCI_GETMARGINWIDTHN, kNumberMargin));
  if (width <= 0) return;
  const auto color = [this](unsigned int message) {
    const long c = Send(message, STYLE_LINENUMBER);
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
  };
  const QColor back = color(SCI_STYLEGETBACK), fore = color(SCI_STYLEGETFORE);
  painter.setFont(font_);
  const long lines = Send(SCI_GETLINECOUNT);
  for (long v = 0; v <= onScreen; ++v) {
    const QRect row(0, static_cast<int>(v) * height, width, height);
    painter.fillRect(row, back);
    const long widgetLine = Send(SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(first + v));
    if (widgetLine < 0 || widgetLine >= lines) continue;
    const int line = ToLogicalLine(static_cast<int>(widgetLine));
    if (ToWidgetLine(line) != widgetLine) continue;
    painter.setPen(fore);
    painter.drawText(row.adjusted(0, 0, -3, 0), Qt::AlignRight | Qt::AlignVCenter, QString::number(line + 1));
  }
}

void EditorControl::UpdateChangeMarkers() {
  // Painted with the screen; the widget redraws only the text of an edited line.
  const int x = static_cast<int>(Send(SCI_GETMARGINWIDTHN, kNumberMargin));
  viewport()->update(x, 0, static_cast<int>(Send(SCI_GETMARGINWIDTHN, kChangeMargin)), viewport()->height());
}

// --- keeping the storages in step

void EditorControl::OnModified(int position, int type, const char* /*text*/, int length) {
  if (loading_) return;
  if ((type & (SC_MOD_BEFOREINSERT | SC_MOD_BEFOREDELETE)) == 0) return;
  const bool insert = (type & SC_MOD_BEFOREINSERT) != 0;
  if (insert && !Segmented() && pending_.active && !pending_.insert && pending_.position == position) {
    // A replacement (a delete, then an insert where it was) settles once, as one change of its
    // lines: each settle moves the per-line storages behind the edit, and Replace All makes a
    // replacement per run of lines holding matches (a million runs in a file of ten million lines).
    CountLineEndsOfEdit(position, type, length);
    pending_.insert = true;
    pending_.length = length;
    pending_.countAtInsert = static_cast<int>(Send(SCI_GETLINECOUNT));
    return;
  }
  SettleNow();
  const long at = ToLogicalPosition(position);
  // An insertion is handed over once its bytes are in the text (the widget shows them to no one
  // before), at the next event, query or edit.
  if (editObserver_ && !insert) editObserver_(at, ToLogicalPosition(position + length) - at, {});
  const int widgetLine = static_cast<int>(Send(SCI_LINEFROMPOSITION, static_cast<unsigned long>(position)));
  const int line = ToLogicalLine(widgetLine);
  // After every query: a query settles, which would count an insertion not yet in the text.
  CountLineEndsOfEdit(position, type, length);
  joinedLine_ = -1;
  logicalBytesValid_ = false;
  styledPieces_ = {};
  pending_.active = true;
  pending_.insert = insert;
  pending_.line = line;
  pending_.widgetLine = widgetLine;
  pending_.position = position;
  pending_.logicalPosition = at;
  pending_.length = length;
  pending_.countBefore = static_cast<int>(Send(SCI_GETLINECOUNT));
  pending_.countAtInsert = pending_.countBefore;
  changeUnreported_ = true;
  if (!settleTimer_->isActive()) settleTimer_->start();
}

// --- display segments

int EditorControl::SoftBefore(int widgetLine) const {
  return static_cast<int>(std::lower_bound(softLines_.begin(), softLines_.end(), widgetLine) - softLines_.begin());
}

int EditorControl::ToLogicalLine(int widgetLine) const {
  SettleNow();
  return widgetLine - SoftBefore(widgetLine);
}

int EditorControl::ToWidgetLine(int logicalLine) const {
  SettleNow();
  // Soft break i ends a piece of logical line softLines_[i] - i, which never decreases with i.
  const auto it = std::partition_point(softLines_.begin(), softLines_.end(), [&](const int& soft) {
    return soft - static_cast<int>(&soft - softLines_.data()) < logicalLine;
  });
  return logicalLine + static_cast<int>(it - softLines_.begin());
}

int EditorControl::LastWidgetLine(int logicalLine) const {
  if (softLines_.empty()) return logicalLine;
  return ToWidgetLine(logicalLine + 1) - 1;
}

long EditorControl::LogicalLineLength(int logicalLine) const {
  const int first = ToWidgetLine(logicalLine), last = LastWidgetLine(logicalLine);
  return Send(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(last)) -
         Send(SCI_POSITIONFROMLINE, static_cast<unsigned long>(first)) -
         static_cast<long>(softBreak_.size()) * (last - first);
}

long EditorControl::ToLogicalPosition(long widgetPosition) const {
  SettleNow();
  if (softLines_.empty()) return widgetPosition;
  const int line = static_cast<int>(Send(SCI_LINEFROMPOSITION, static_cast<unsigned long>(widgetPosition)));
  long p = widgetPosition;
  // Inside a soft break: the end of the piece before it.
  if (std::binary_search(softLines_.begin(), softLines_.end(), line))
    p = std::min(p, Send(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line)));
  return p - static_cast<long>(softBreak_.size()) * SoftBefore(line);
}

long EditorControl::ToWidgetPosition(long logicalPosition, bool nextPiece) const {
  SettleNow();
  if (softLines_.empty()) return logicalPosition;
  const long width = static_cast<long>(softBreak_.size());
  // Soft break i stands at logical position (its widget position) - width * i, which never
  // decreases with i.
  size_t lo = 0, hi = softLines_.size();
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    const long at =
        Send(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(softLines_[mid])) - width * static_cast<long>(mid);
    if (at < logicalPosition || (nextPiece && at == logicalPosition)) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return logicalPosition + width * static_cast<long>(lo);
}

std::string EditorControl::LogicalText(long from, long to) const {
  SettleNow();
  if (to <= from) return {};
  const auto* p = reinterpret_cast<const char*>(Send(SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), to - from));
  if (p == nullptr) return {};
  const std::string_view text(p, static_cast<size_t>(to - from));
  if (softLines_.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  const long width = static_cast<long>(softBreak_.size());
  long at = from;
  const int firstLine = static_cast<int>(Send(SCI_LINEFROMPOSITION, static_cast<unsigned long>(from)));
  for (size_t i = static_cast<size_t>(SoftBefore(firstLine)); i < softLines_.size(); ++i) {
    const long brk = Send(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(softLines_[i]));
    if (brk >= to) break;
    if (brk + width <= at) continue;
    if (brk > at) out.append(text.substr(static_cast<size_t>(at - from), static_cast<size_t>(brk - at)));
    at = std::min(brk + width, to);
  }
  if (at < to) out.append(text.substr(static_cast<size_t>(at - from)));
  return out;
}

std::string EditorControl::OwnLineEnds(std::string_view text) const {
  if (!Segmented()) return std::string(text);
  return WithLineEnds(text, softBreak_ == "\n" ? "\r\n" : "\n");
}

long EditorControl::LogicalCharacters(long from, long to) const {
  SettleNow();
  const long chars = Send(SCI_COUNTCHARACTERS, static_cast<unsigned long>(from), to);
  if (softLines_.empty()) return chars;
  const int a = static_cast<int>(Send(SCI_LINEFROMPOSITION, static_cast<unsigned long>(from)));
  const int b = static_cast<int>(Send(SCI_LINEFROMPOSITION, static_cast<unsigned long>(to)));
  return chars - static_cast<long>(softBreak_.size()) * (SoftBefore(b) - SoftBefore(a));
}

long EditorControl::LogicalColumn(long widgetPosition) const {
  SettleNow();
  const int line = static_cast<int>(Send(SCI_LINEFROMPOSITION, static_cast<unsigned long>(widgetPosition)));
  const int first = ToWidgetLine(ToLogicalLine(line));
  if (first == line) return Send(SCI_GETCOLUMN, static_cast<unsigned long>(widgetPosition));
  // Counted here, piece by piece, as the widget counts (a character a column, a tab to the next
  // stop): its own count walks a character at a time, a fifth of a second for 13 MB.
  const long tab = std::max(1L, Send(SCI_GETTABWIDTH));
  long column = 0;
  for (int w = first; w <= line; ++w) {
    const long start = Send(SCI_POSITIONFROMLINE, static_cast<unsigned long>(w));
    const long end = w == line ? widgetPosition : Send(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(w));
    const auto* p =
        reinterpret_cast<const char*>(Send(SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), end - start));
    if (p == nullptr) continue;
    for (long i = 0; i < end - start; ++i) {
      const auto c = static_cast<unsigned char>(p[i]);
      if (c == '\t') {
        column = (column / tab + 1) * tab;
      } else if ((c & 0xC0) != 0x80) {
        ++column;
      }
    }
  }
  return column;
}

void EditorControl::SplitLongLinesAfterLoad() {
  // Only a text whose lines all end alike can tell soft breaks from its own line ends.
  const bool lf = lineEnds_.crlf == 0 && lineEnds_.cr == 0;
  const bool crlf = lineEnds_.lf == 0 && lineEnds_.cr == 0 && lineEnds_.crlf > 0;
  if (!lf && !crlf) return;
  const long length = Send(SCI_GETLENGTH);
  const auto* text = reinterpret_cast<const char*>(Send(SCI_GETCHARACTERPOINTER));
  if (text == nullptr) return;
  // Where the pieces of the long lines end, found by looking back from a long line's length for
  // a line end, so that a text of short lines costs a look per kSegmentLineBytes.
  std::vector<long> cuts;
  long start = 0;
  while (start + kSegmentLineBytes < length) {
    if (const void* nl = memrchr(text + start, '\n', kSegmentLineBytes + 1)) {
      start = static_cast<const char*>(nl) - text + 1;
      continue;
    }
    const auto* e = static_cast<const char*>(
        std::memchr(text + start + kSegmentLineBytes, '\n', static_cast<size_t>(length - start - kSegmentLineBytes)));
    const long end = e != nullptr ? e - text : length;
    const long stop = crlf && e != nullptr ? end - 1 : end;  // before the CR of a CR LF
    for (long c = start + kSegmentBytes; c < stop; c += kSegmentBytes) {
      long cut = c;
      while (cut > start && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
      cuts.push_back(cut);
    }
    start = end + 1;
  }
  if (cuts.empty()) return;
  softBreak_ = lf ? "\r\n" : "\n";
  softLines_.resize(cuts.size());
  for (size_t i = 0; i < cuts.size(); ++i) {
    softLines_[i] =
        static_cast<int>(Send(SCI_LINEFROMPOSITION, static_cast<unsigned long>(cuts[i]))) + static_cast<int>(i);
  }
  // From the back, so that the offsets before each break stay where they were.
  for (size_t i = cuts.size(); i-- > 0;) {
    SendScintilla(SCI_INSERTTEXT, static_cast<uintptr_t>(cuts[i]), softBreak_.c_str());
  }
  // The counts of line ends are the widget's, soft breaks included.
  (lf ? lineEnds_.crlf : lineEnds_.lf) += static_cast<long>(cuts.size());
}

namespace {

// `text` (its line ends all `eol`) with soft breaks cut into its lines that, with `lead` bytes
// before the first and `trail` after the last, pass two pieces: pieces of kSegmentBytes, never
// inside a character, none empty.
std::string CutIntoPieces(std::string_view text, std::string_view eol, std::string_view softBreak, long lead,
                          long trail) {
  constexpr long kPiece = EditorControl::kSegmentBytes;
  std::string out;
  out.reserve(text.size() + text.size() / kPiece * softBreak.size() + 8);
  size_t begin = 0;
  while (true) {
    const size_t end = text.find(eol, begin);
    const std::string_view line =
        text.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin);
    const long before = begin == 0 ? lead : 0;
    const long after = end == std::string_view::npos ? trail : 0;
    if (before + static_cast<long>(line.size()) + after > 2 * kPiece) {
      size_t at = 0;
      long carried = before;
      while (true) {
        size_t cut = at + static_cast<size_t>(std::max(0L, kPiece - carried));
        if (cut >= line.size()) {
          const long rest = carried + static_cast<long>(line.size() - at) + after;
          if (rest <= 2 * kPiece || (line.size() == at && carried == 0)) break;
          cut = line.size();
        }
        while (cut > at && cut < line.size() && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        out.append(line.substr(at, cut - at));
        out.append(softBreak);
        at = cut;
        carried = 0;
        if (cut == line.size()) break;
      }
      out.append(line.substr(at));
    } else {
      out.append(line);
    }
    if (end == std::string_view::npos) break;
    out.append(eol);
    begin = end + eol.size();
  }
  return out;
}

// Whether `text` holds a run of more than `limit` bytes without a line end.
bool HasLongRun(std::string_view text, size_t limit) {
  size_t run = 0;
  for (const char c : text) {
    run = c == '\n' || c == '\r' ? 0 : run + 1;
    if (run > limit) return true;
  }
  return false;
}

}  // namespace

void EditorControl::paste() {
  // As the widget pastes (every line end made the text's own), except that a text holding a line
  // longer than kSegmentLineBytes goes in with its soft breaks already in it, in the same undo
  // step: a line of megabytes in one row would make every later key lay it out. A text whose lines
  // all end alike starts holding pieces then.
  SettleNow();
  (void)LineEndStyle();  // the counts of line ends, taken again if they were lost
  const QMimeData* data = QApplication::clipboard()->mimeData();
  if (data == nullptr || Send(SCI_GETSELECTIONS) != 1 || Send(SCI_GETREADONLY) != 0 || !canInsertFromMimeData(data)) {
    QsciScintilla::paste();
    return;
  }
  bool rectangular = false;
  const QByteArray bytes = fromMimeData(data, rectangular);
  if (rectangular || bytes.isEmpty()) {
    QsciScintilla::paste();
    return;
  }
  const long eolMode = Send(SCI_GETEOLMODE);
  const std::string_view eol = eolMode == SC_EOL_CRLF ? "\r\n" : eolMode == SC_EOL_CR ? "\r" : "\n";
  std::string text = WithLineEnds(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), eol);
  const bool canHoldPieces =
      Segmented() ||
      (!foreignLineEnds_ && (eolMode == SC_EOL_LF || eolMode == SC_EOL_CRLF) &&
       (eolMode == SC_EOL_LF ? lineEnds_.crlf == 0 && lineEnds_.cr == 0 : lineEnds_.lf == 0 && lineEnds_.cr == 0));
  const long from = Send(SCI_GETSELECTIONSTART), to = Send(SCI_GETSELECTIONEND);
  if (canHoldPieces && HasLongRun(text, kSegmentLineBytes)) {
    if (!Segmented()) softBreak_ = eolMode == SC_EOL_CRLF ? "\n" : "\r\n";
    const auto lineOf = [this](long position) {
      return static_cast<unsigned long>(Send(SCI_LINEFROMPOSITION, static_cast<unsigned long>(position)));
    };
    const long lead = from - Send(SCI_POSITIONFROMLINE, lineOf(from));
    const long trail = Send(SCI_GETLINEENDPOSITION, lineOf(to)) - to;
    text = CutIntoPieces(text, eol, softBreak_, lead, trail);
  }
  Send(SCI_BEGINUNDOACTION);
  Send(SCI_SETTARGETRANGE, static_cast<unsigned long>(from), to);
  SendScintilla(SCI_REPLACETARGET, static_cast<uintptr_t>(text.size()), text.data());
  Send(SCI_ENDUNDOACTION);
  Send(SCI_GOTOPOS, static_cast<unsigned long>(from + static_cast<long>(text.size())));
}

QMimeData* EditorControl::toMimeData(const QByteArray& text, bool rectangular) const {
  if (!Segmented()) return QsciScintilla::toMimeData(text, rectangular);
  const std::string logical =
      StripSoftBreaks(std::string_view(text.constData(), static_cast<size_t>(text.size())), softBreak_);
  return QsciScintilla::toMimeData(QByteArray(logical.data(), static_cast<qsizetype>(logical.size())), rectangular);
}

// Only the edited bytes and one byte on each side can change what the line ends are: the counts
// are taken away over that window before the edit and added over it after (an insertion's bytes
// once they are in the text). A line end cut by the window's edge is miscounted the same way both
// times, so the difference is right.
void EditorControl::CountLineEndsOfEdit(int position, int type, int length) {
  if (lineEndsStale_ || length <= 0) return;
  const long docLength = Send(SCI_GETLENGTH);
  const auto charAt = [this, docLength](long pos) -> std::string {
    if (pos < 0 || pos >= docLength) return {};
    return std::string(1, static_cast<char>(Send(SCI_GETCHARAT, static_cast<unsigned long>(pos))));
  };
  const long start = position;
  if ((type & SC_MOD_BEFOREINSERT) != 0) {
    // The inserted bytes are counted once they stand in the text (see FinishLineEndCount).
    CountLineEnds(charAt(start - 1) + charAt(start), -1, lineEnds_);
    insertCount_ = {true, start, length};
  } else {
    const long from = std::max(0L, start - 1), to = std::min(docLength, start + length + 1);
    const auto* p =
        reinterpret_cast<const char*>(Send(SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), to - from));
    if (p == nullptr) {
      lineEndsStale_ = true;
      return;
    }
    CountLineEnds(std::string_view(p, static_cast<size_t>(to - from)), -1, lineEnds_);
    CountLineEnds(charAt(start - 1) + charAt(start + length), 1, lineEnds_);
  }
}

void EditorControl::FinishLineEndCount() const {
  if (!insertCount_.active) return;
  insertCount_.active = false;
  auto* self = const_cast<EditorControl*>(this);
  const long docLength = Send(SCI_GETLENGTH);
  const long from = std::max(0L, insertCount_.position - 1);
  const long to = std::min(docLength, insertCount_.position + insertCount_.length + 1);
  const auto* p =
      to > from ? reinterpret_cast<const char*>(Send(SCI_GETRANGEPOINTER, static_cast<unsigned long>(from), to - from))
                : nullptr;
  if (p == nullptr) {
    self->lineEndsStale_ = to > from;
    return;
  }
  CountLineEnds(std::string_view(p, static_cast<size_t>(to - from)), 1, self->lineEnds_);
  NoteForeignLineEnds();
}

// Once a text not held in pieces has had a line end of another kind than its own, even for a
// moment, undo may bring it back: it never starts holding pieces, which would read such a line end
// as a soft break.
void EditorControl::NoteForeignLineEnds() const {
  if (Segmented() || foreignLineEnds_) return;
  const long mode = Send(SCI_GETEOLMODE);
  if (mode == SC_EOL_LF ? lineEnds_.crlf > 0 || lineEnds_.cr > 0
                        : mode != SC_EOL_CRLF || lineEnds_.lf > 0 || lineEnds_.cr > 0) {
    foreignLineEnds_ = true;
  }
}

QString EditorControl::LineEndStyle() const {
  FinishLineEndCount();
  if (lineEndsStale_) {
    auto* self = const_cast<EditorControl*>(this);
    self->lineEnds_ = {};
    const auto* text = reinterpret_cast<const char*>(Send(SCI_GETCHARACTERPOINTER));
    if (text != nullptr)
      CountLineEnds(std::string_view(text, static_cast<size_t>(Send(SCI_GETLENGTH))), 1, self->lineEnds_);
    self->lineEndsStale_ = false;
    NoteForeignLineEnds();
  }
  LineEndCounts counts = lineEnds_;  // without the soft breaks, which the widget counts as line ends
  (softBreak_ == "\n" ? counts.lf : counts.crlf) -= static_cast<long>(softLines_.size());
  const int kinds = (counts.lf > 0) + (counts.crlf > 0) + (counts.cr > 0);
  if (kinds > 1) return QStringLiteral("Mixed");
  if (counts.crlf > 0) return QStringLiteral("CRLF");
  if (counts.cr > 0) return QStringLiteral("CR");
  if (counts.lf > 0) return QStringLiteral("LF");
  const long mode = Send(SCI_GETEOLMODE);
  return mode == SC_EOL_CRLF ? QStringLiteral("CRLF") : mode == SC_EOL_CR ? QStringLiteral("CR") : QStringLiteral("LF");
}

int EditorControl::FileLineCount() const {
  const long length = Send(SCI_GETLENGTH);
  const int count = static_cast<int>(Send(SCI_GETLINECOUNT)) - static_cast<int>(softLines_.size());
  if (count <= 1 || length == 0) return count;
  const char last = static_cast<char>(Send(SCI_GETCHARAT, static_cast<unsigned long>(length - 1)));
  return last == '\n' || last == '\r' ? count - 1 : count;
}

void EditorControl::SettleNow() const {
  FinishLineEndCount();
  if (!pending_.active) return;
  auto* self = const_cast<EditorControl*>(this);
  pending_.active = false;
  const Pending edit = pending_;
  const int now = static_cast<int>(Send(SCI_GETLINECOUNT));
  const int widgetDiff = now - edit.countBefore;  // lines the edit added (below 0: removed)
  const int softBefore = static_cast<int>(softLines_.size());
  if (Segmented()) self->FollowSoftBreaks(edit.widgetLine, widgetDiff, edit.position, edit.insert ? edit.length : 0);
  const int diff = widgetDiff - (static_cast<int>(softLines_.size()) - softBefore);
  if (diff > 0) self->NotifyLinesInserted(edit.line + 1, diff);
  if (diff < 0) self->NotifyLinesDeleted(edit.line + 1, -diff);
  self->NotifyLineChanged(edit.line);
  // The lines a replacement of several lines wrote over, past its first.
  if (edit.insert && edit.countAtInsert < edit.countBefore) {
    for (int l = edit.line + 1, last = edit.line + (now - edit.countAtInsert); l <= last; ++l)
      self->NotifyLineChanged(l);
  }
  self->UpdateChangeMarkers();
  if (widgetDiff != 0 && numberWidthDigits_ != std::max(2, static_cast<int>(QString::number(now).size())))
    self->ApplyMargins();
  if (highlighter_ != nullptr && !idle_->isActive()) idle_->start();
  if (edit.insert && editObserver_ && edit.length > 0) {
    if (Segmented()) {
      editObserver_(edit.logicalPosition, 0, LogicalText(edit.position, edit.position + edit.length));
    } else if (const auto* p = reinterpret_cast<const char*>(
                   Send(SCI_GETRANGEPOINTER, static_cast<unsigned long>(edit.position), edit.length))) {
      // Read in place: no soft break to take out.
      editObserver_(edit.logicalPosition, 0, std::string_view(p, static_cast<size_t>(edit.length)));
    }
  }
}

// The soft breaks after an edit at widget line `line` that added `added` lines (below 0: removed
// them): the lines after the edit keep theirs, moved; the lines it touched are told by content,
// those ended inside an insertion of `inserted` widget bytes at `position` by its bytes.
void EditorControl::FollowSoftBreaks(int line, int added, long position, long inserted) {
  auto from = std::upper_bound(softLines_.begin(), softLines_.end(), line);
  if (added < 0) {
    // The lines joined into `line` went with their breaks.
    const auto to = std::upper_bound(from, softLines_.end(), line - added);
    from = softLines_.erase(from, to);
  }
  for (auto it = from; it != softLines_.end(); ++it) *it += added;
  if (added > 1 && inserted > 0) {
    const auto* p =
        reinterpret_cast<const char*>(Send(SCI_GETRANGEPOINTER, static_cast<unsigned long>(position), inserted));
    std::vector<int> found;
    int ends = 0;
    for (long i = 0; p != nullptr && i < inserted && ends < added; ++i) {
      if (p[i] != '\r' && p[i] != '\n') continue;
      const long width = p[i] == '\r' && i + 1 < inserted && p[i + 1] == '\n' ? 2 : 1;
      if (ends > 0 && std::string_view(p + i, static_cast<size_t>(width)) == softBreak_) found.push_back(line + ends);
      ++ends;
      i += width - 1;
    }
    softLines_.insert(std::upper_bound(softLines_.begin(), softLines_.end(), line), found.begin(), found.end());
  }
  const long lines = Send(SCI_GETLINECOUNT);
  const int after = line + std::max(added, 0);
  for (const int w : {line - 1, line, after, after + 1}) {
    if (w < 0 || w >= lines) continue;
    bool soft = false;  // the last line has no line end
    if (w + 1 < lines) {
      const long end = Send(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(w));
      const long next = Send(SCI_POSITIONFROMLINE, static_cast<unsigned long>(w + 1));
      const auto* p =
          reinterpret_cast<const char*>(Send(SCI_GETRANGEPOINTER, static_cast<unsigned long>(end), next - end));
      soft = p != nullptr && std::string_view(p, static_cast<size_t>(next - end)) == softBreak_;
    }
    const auto it = std::lower_bound(softLines_.begin(), softLines_.end(), w);
    const bool listed = it != softLines_.end() && *it == w;
    if (soft && !listed) softLines_.insert(it, w);
    if (!soft && listed) softLines_.erase(it);
  }
}

void EditorControl::Settle() const {
  SettleNow();
  if (changeUnreported_) {
    changeUnreported_ = false;
    emit const_cast<EditorControl*>(this)->changed();
  }
}

// --- highlighter

void EditorControl::SetHighlighter(CustomHighlighter* highlighter) {
  if (highlighter == highlighter_) return;
  SettleNow();
  if (highlighter_ != nullptr) {
    highlighter_->RemoveChangeHandler(handlerId_);
    highlighter_->DetachFromText(*this);
  }
  highlighter_ = highlighter;
  overlays_.clear();
  folds_ = FoldLevelsFor(highlighter);
  static_cast<TagStorage*>(Storage(&kTagKey))->Clear();
  styledPieces_ = {};
  if (highlighter_ != nullptr) {
    handlerId_ = highlighter_->AddChangeHandler([this](CustomHighlighter*) { OnHighlighterChanged(); });
    highlighter_->AttachToText(*this);
    highlighter_->SetCurrentText(this);
    QByteArray words;
    const CharSet chars = highlighter_->WordCharacters();
    for (int c = 33; c < 256; ++c) {
      if (chars.test(static_cast<size_t>(c))) words.append(static_cast<char>(c));
    }
    SendScintilla(SCI_SETWORDCHARS, static_cast<uintptr_t>(0), words.constData());
  } else {
    Send(SCI_SETCHARSDEFAULT);
  }
  ApplyStyles();
  Send(SCI_CLEARDOCUMENTSTYLE);
  if (folds_ == nullptr) {
    // Without folds every line is at the base level.
    for (long line = 0, n = Send(SCI_GETLINECOUNT); line < n; ++line) {
      if (Send(SCI_GETFOLDLEVEL, static_cast<unsigned long>(line)) != SC_FOLDLEVELBASE) {
        Send(SCI_SETFOLDLEVEL, static_cast<unsigned long>(line), SC_FOLDLEVELBASE);
      }
    }
    Send(SCI_FOLDALL, SC_FOLDACTION_EXPAND);
  }
  Send(SCI_STARTSTYLING, 0);
  if (highlighter_ != nullptr) ScanUpTo(VisibleLast());
  viewport()->update();
}

void EditorControl::OnHighlighterChanged() {
  if (highlighter_ == nullptr) return;
  if (highlighter_->RescanOnChange()) {
    // Tokenisation changed: every state is pending again, scanned as far as the screen needs.
    SettleNow();
    highlighter_->SetCurrentText(this);
    highlighter_->InvalidateAllLines();
  }
  ApplyStyles();
  static_cast<TagStorage*>(Storage(&kTagKey))->Clear();
  styledPieces_ = {};
  Send(SCI_STARTSTYLING, 0);
  viewport()->update();
}

void EditorControl::HighlightChanged(int first, int count) {
  if (first < 0) {
    count += first;
    first = 0;
  }
  if (count <= 0) return;
  const long pos = Send(SCI_POSITIONFROMLINE, static_cast<unsigned long>(ToWidgetLine(first)));
  if (pos >= 0 && pos < Send(SCI_GETENDSTYLED)) Send(SCI_STARTSTYLING, static_cast<unsigned long>(pos));
  if (first <= VisibleLast() && first + count - 1 >= VisibleFirst()) viewport()->update();
}

void EditorControl::ScanUpTo(int line) {
  if (highlighter_ == nullptr) return;
  SettleNow();
  highlighter_->SetCurrentText(this);
  int pending = highlighter_->FirstPendingLine();
  // Bounded slices even for a small edit: a keystroke that opens a comment or breaks a block
  // changes the states of every later line, and only the lines up to `line` are needed now.
  while (pending >= 0 && pending <= line) {
    highlighter_->ScanInvalidLinesStep();
    pending = highlighter_->FirstPendingLine();
  }
  if (pending >= 0 && !idle_->isActive()) idle_->start();
}

void EditorControl::IdleScan() {
  if (highlighter_ == nullptr) return;
  try {
    SettleNow();
    highlighter_->SetCurrentText(this);
    if (highlighter_->FirstPendingLine() >= 0 && highlighter_->ScanInvalidLinesStep()) idle_->start();
  } catch (const std::exception&) {
    // A scanner that fails leaves its lines pending; they show as plain text.
  }
}

std::intptr_t EditorControl::EntryTag(int line) const {
  if (line == 0) return 1;
  return StateToInt(highlighter_->CurrentRanges()->Slot(line - 1)) + 2;
}

int EditorControl::VisibleFirst() const {
  return ToLogicalLine(
      static_cast<int>(Send(SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(Send(SCI_GETFIRSTVISIBLELINE)))));
}

int EditorControl::VisibleLast() const {
  const long lastVisible = Send(SCI_GETFIRSTVISIBLELINE) + Send(SCI_LINESONSCREEN) + 1;
  const long line =
      std::min(Send(SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(lastVisible)), Send(SCI_GETLINECOUNT) - 1);
  return ToLogicalLine(static_cast<int>(line));
}

void EditorControl::StyleNeeded(int start, int end) {
  SettleNow();
  if (highlighter_ == nullptr) {
    Send(SCI_STARTSTYLING, static_cast<unsigned long>(std::max(end, static_cast<int>(Send(SCI_GETENDSTYLED)))));
    return;
  }
  try {
    const int n = LineCount();
    const int reqFirst = ToLogicalLine(static_cast<int>(Send(SCI_LINEFROMPOSITION, static_cast<unsigned long>(start))));
    const int reqLast = ToLogicalLine(static_cast<int>(Send(SCI_LINEFROMPOSITION, static_cast<unsigned long>(end))));
    int lo = reqFirst, hi = reqLast;
    if (!forceStyling_) {
      // Only what is on screen; the end goes to the last visible line because a changed end
      // state at the last requested line may not be seen by Scintilla's own check.
      lo = std::max(reqFirst, VisibleFirst());
      hi = VisibleLast();
    }
    hi = std::min(hi, n - 1);
    // Styling a line needs the states before it. The end state of the last line on screen is
    // scanned too, unless that line is held in pieces and its end is not on screen: then the
    // idle scan finds it, and a key at the start of a line of megabytes does not wait for a scan
    // of all of it.
    const bool endOffScreen = !forceStyling_ && hi >= reqFirst && ToWidgetLine(hi) != LastWidgetLine(hi);
    ScanUpTo(endOffScreen ? hi - 1 : std::max(hi, reqFirst));
    highlighter_->SetCurrentText(this);
    if (lo <= hi) StyleRange(lo, hi);
    if (folds_ != nullptr && lo <= hi) UpdateFoldLevels(lo, hi);
    // Like fold levels, a divider depends on the lines around it too, so it is checked for every
    // line asked for, not only those restyled.
    for (int line = lo; line <= hi; ++line) UpdateDivider(line);
    // Everything before the first line still to style counts as styled for Scintilla.
    const LineStorage* tags = Storage(&kTagKey);
    const int last = std::max(hi, reqFirst - 1);
    int line = reqFirst;
    while (line <= last && StateToInt(tags->Slot(line)) == EntryTag(line)) ++line;
    const long mark =
        line >= n ? Send(SCI_GETLENGTH) : Send(SCI_POSITIONFROMLINE, static_cast<unsigned long>(ToWidgetLine(line)));
    Send(SCI_STARTSTYLING, static_cast<unsigned long>(mark));
  } catch (const std::exception&) {
    Send(SCI_STARTSTYLING, static_cast<unsigned long>(end));
  }
}

void EditorControl::StyleLines(int first, int last) {
  forceStyling_ = true;
  const int n = LineCount();
  first = std::clamp(first, 0, n - 1);
  last = std::clamp(last, 0, n - 1);
  const long p0 = Send(SCI_POSITIONFROMLINE, static_cast<unsigned long>(ToWidgetLine(first)));
  const long p1 = last + 1 >= n ? Send(SCI_GETLENGTH)
                                : Send(SCI_POSITIONFROMLINE, static_cast<unsigned long>(ToWidgetLine(last + 1)));
  if (highlighter_ != nullptr) {
    Send(SCI_STARTSTYLING, static_cast<unsigned long>(std::min(p0, Send(SCI_GETENDSTYLED))));
    Send(SCI_COLOURISE, static_cast<unsigned long>(p0), p1);
  }
  forceStyling_ = false;
}

void EditorControl::StyleRange(int first, int last) {
  LineStorage* tags = Storage(&kTagKey);
  int a = first;
  while (a <= last && StateToInt(tags->Slot(a)) == EntryTag(a)) ++a;
  if (a > last) return;
  int b = last;
  while (b > a && StateToInt(tags->Slot(b)) == EntryTag(b)) --b;
  // Runs of lines held whole are styled in one go; a line held in pieces, piece by piece.
  for (int line = a; line <= b;) {
    if (ToWidgetLine(line) != LastWidgetLine(line)) {
      StylePieces(line);
      ++line;
      continue;
    }
    int end = line;
    while (end < b && ToWidgetLine(end + 1) == LastWidgetLine(end + 1)) ++end;
    StyleWholeLines(line, end);
    line = end + 1;
  }
}

void EditorControl::StyleWholeLines(int a, int b) {
  LineStorage* tags = Storage(&kTagKey);
  const int n = LineCount();
  const long p0 = Send(SCI_POSITIONFROMLINE, static_cast<unsigned long>(ToWidgetLine(a)));
  const long p1 =
      b + 1 >= n ? Send(SCI_GETLENGTH) : Send(SCI_POSITIONFROMLINE, static_cast<unsigned long>(ToWidgetLine(b + 1)));
  std::string styles(static_cast<size_t>(p1 - p0), '\0');
  std::vector<int> frames;  // indicator, position, length
  for (int line = a; line <= b; ++line) {
    const long offset = Send(SCI_POSITIONFROMLINE, static_cast<unsigned long>(ToWidgetLine(line))) - p0;
    FillLineStyles(line, styles, static_cast<int>(offset), frames);
    tags->SetSlot(line, StateFromInt(EntryTag(line)));
  }
  WriteStyles(p0, styles, frames);
}

void EditorControl::WriteStyles(long p0, const std::string& styles, const std::vector<int>& frames) {
  Send(SCI_STARTSTYLING, static_cast<unsigned long>(p0));
  SendScintilla(SCI_SETSTYLINGEX, static_cast<uintptr_t>(styles.size()), styles.data());
  for (auto& [indicator, attribute] : indicators_) {
    (void)attribute;
    Send(SCI_SETINDICATORCURRENT, indicator);
    Send(SCI_INDICATORCLEARRANGE, static_cast<unsigned long>(p0), static_cast<long>(styles.size()));
  }
  for (size_t i = 0; i + 2 < frames.size(); i += 3) {
    Send(SCI_SETINDICATORCURRENT, frames[i]);
    Send(SCI_INDICATORFILLRANGE, static_cast<unsigned long>(p0 + frames[i + 1]), frames[i + 2]);
  }
}

// A line held in pieces is styled where it shows (with two pieces around), or whole when styling
// is forced: the tokens before that part are walked without being styled, and the walk stops
// after it, so that a key on a line of megabytes costs what is on screen plus the scan to it.
void EditorControl::StylePieces(int line) {
  const int first = ToWidgetLine(line), last = LastWidgetLine(line);
  int from = first, to = last;
  if (!forceStyling_) {
    const long top = Send(SCI_GETFIRSTVISIBLELINE);
    from = std::max(first, static_cast<int>(Send(SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(top))) - 2);
    to = std::min(last, static_cast<int>(Send(SCI_DOCLINEFROMVISIBLE,
                                              static_cast<unsigned long>(top + Send(SCI_LINESONSCREEN) + 1))) +
                            2);
    if (from > to) return;
  }
  const std::intptr_t entry = EntryTag(line);
  if (styledPieces_.line == line && styledPieces_.entry == entry && styledPieces_.from <= from &&
      to <= styledPieces_.to) {
    return;
  }
  const long lineStart = Send(SCI_POSITIONFROMLINE, static_cast<unsigned long>(first));
  const long widgetFrom = Send(SCI_POSITIONFROMLINE, static_cast<unsigned long>(from));
  const long widgetTo = to + 1 < Send(SCI_GETLINECOUNT) ? Send(SCI_POSITIONFROMLINE, static_cast<unsigned long>(to + 1))
                                                        : Send(SCI_GETLENGTH);
  // The part's logical offsets in the line.
  const long logicalFrom = ToLogicalPosition(widgetFrom) - ToLogicalPosition(lineStart);
  const long logicalTo =
      ToLogicalPosition(Send(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(to))) - ToLogicalPosition(lineStart);
  std::string part(static_cast<size_t>(logicalTo - logicalFrom), '\0');
  std::vector<int> frames;  // indicator, logical offset in the part, length
  TokenStyles(line, logicalFrom, logicalTo, part, 0, frames);
  // Spread over the pieces: their soft breaks, and the line end after the last, take the style
  // that fills the area behind the line.
  const char eolStyle = static_cast<char>(StyleOf(highlighter_->LineEndAttribute()));
  std::string styles(static_cast<size_t>(widgetTo - widgetFrom), eolStyle);
  std::vector<std::pair<long, long>> pieces;  // offset in the part, offset in `styles`
  long at = 0;
  for (int w = from; w <= to; ++w) {
    const long start = Send(SCI_POSITIONFROMLINE, static_cast<unsigned long>(w)) - widgetFrom;
    const long length = Send(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(w)) - widgetFrom - start;
    pieces.emplace_back(at, start);
    std::copy(part.begin() + at, part.begin() + at + length, styles.begin() + start);
    at += length;
  }
  for (size_t i = 0; i + 2 < frames.size(); i += 3) {
    const auto piece =
        std::prev(std::upper_bound(pieces.begin(), pieces.end(), std::make_pair(long{frames[i + 1]}, LONG_MAX)));
    frames[i + 1] = static_cast<int>(piece->second + frames[i + 1] - piece->first);
  }
  WriteStyles(widgetFrom, styles, frames);
  if (styledPieces_.line == line && styledPieces_.entry == entry && from <= styledPieces_.to + 1 &&
      styledPieces_.from <= to + 1) {
    styledPieces_.from = std::min(from, styledPieces_.from);
    styledPieces_.to = std::max(to, styledPieces_.to);
  } else {
    styledPieces_ = {line, entry, from, to};
  }
  if (styledPieces_.from == first && styledPieces_.to == last) Storage(&kTagKey)->SetSlot(line, StateFromInt(entry));
}

void EditorControl::TokenStyles(int line, long from, long to, std::string& styles, long at,
                                std::vector<int>& frames) {
  highlighter_->StartAtLine(line);
  const HighlighterAttributes* lastAttribute = nullptr;
  char lastStyle = 0;
  while (!highlighter_->AtLineEnd()) {
    const long start = highlighter_->TokenStart();
    if (start >= to) break;
    const long end = start + static_cast<long>(highlighter_->TokenSpan().size());
    if (end > from) {
      const HighlighterAttributes* attribute = highlighter_->TokenAttribute();
      if (attribute != lastAttribute || lastAttribute == nullptr) {
        lastStyle = static_cast<char>(TokenStyle(attribute));
        lastAttribute = attribute;
      }
      const long a = at + std::max(start, from) - from, b = at + std::min(end, to) - from;
      std::fill(styles.begin() + a, styles.begin() + b, lastStyle);
      if (!indicators_.empty() && attribute != nullptr && b > a) {
        for (auto& [indicator, framed] : indicators_) {
          if (framed == attribute) frames.insert(frames.end(), {indicator, static_cast<int>(a), static_cast<int>(b - a)});
        }
      }
    }
    highlighter_->NextToken();
  }
}

void EditorControl::FillLineStyles(int line, std::string& styles, int offset, std::vector<int>& frames) {
  const int lineLength = static_cast<int>(Line(line).size());
  TokenStyles(line, 0, lineLength, styles, offset, frames);
  // The line end carries the style that fills the area behind the line.
  const int eolStyle = StyleOf(highlighter_->LineEndAttribute());
  const size_t eolFrom = static_cast<size_t>(offset + lineLength);
  const long next = line + 1 < LineCount()
                        ? Send(SCI_POSITIONFROMLINE, static_cast<unsigned long>(ToWidgetLine(line + 1))) -
                              Send(SCI_POSITIONFROMLINE, static_cast<unsigned long>(ToWidgetLine(line)))
                        : lineLength;
  const size_t eolTo = std::min(styles.size(), static_cast<size_t>(offset + next));
  for (size_t i = eolFrom; i < eolTo; ++i) styles[i] = static_cast<char>(eolStyle);
}

void EditorControl::UpdateDivider(int line) {
  // Divider lines are underline markers, one per colour, in no margin's mask so that they are
  // drawn across the text.
  constexpr long kDividerMask = ((1L << (kLastDividerMarker + 1)) - 1) & ~((1L << kFirstDividerMarker) - 1);
  const Color color = highlighter_->DividerSetting(line).color;
  int want = -1;
  if (color != clNone) {
    const auto it = std::find(dividerColors_.begin(), dividerColors_.end(), color);
    if (it != dividerColors_.end()) {
      want = kFirstDividerMarker + static_cast<int>(it - dividerColors_.begin());
    } else if (kFirstDividerMarker + static_cast<int>(dividerColors_.size()) <= kLastDividerMarker) {
      want = kFirstDividerMarker + static_cast<int>(dividerColors_.size());
      dividerColors_.push_back(color);
      Send(SCI_MARKERDEFINE, want, SC_MARK_UNDERLINE);
      const QPalette pal = StylePalette();
      Send(SCI_MARKERSETBACK, want, ToScintillaColor(PaletteColor(pal, color, pal.color(QPalette::Text))));
    } else {
      want = kLastDividerMarker;
    }
  }
  // Drawn under the line's last piece.
  const auto l = static_cast<unsigned long>(LastWidgetLine(line));
  const long have = Send(SCI_MARKERGET, l) & kDividerMask;
  if (have == (want < 0 ? 0 : 1L << want)) return;
  for (int m = kFirstDividerMarker; m <= kLastDividerMarker; ++m) {
    if (have & (1L << m)) Send(SCI_MARKERDELETE, l, m);
  }
  if (want >= 0) {
    markersUsed_ = true;
    Send(SCI_MARKERADD, l, want);
  }
}

void EditorControl::UpdateFoldLevels(int first, int last) {
  for (int line = first; line <= last; ++line) {
    const int level =
        ScintillaFoldLevel(folds_->FoldEndLevel(line - 1), folds_->FoldMinLevel(line), folds_->FoldEndLevel(line));
    // The pieces of a line before its last are at its level; the last one heads its fold, so that
    // folding hides what follows the line and nothing of it.
    const int lastPiece = LastWidgetLine(line);
    for (int w = ToWidgetLine(line); w <= lastPiece; ++w) {
      const int want = w == lastPiece ? level : level & SC_FOLDLEVELNUMBERMASK;
      const auto l = static_cast<unsigned long>(w);
      if ((Send(SCI_GETFOLDLEVEL, l) & (SC_FOLDLEVELNUMBERMASK | SC_FOLDLEVELHEADERFLAG)) != want)
        Send(SCI_SETFOLDLEVEL, l, want);
    }
  }
}

void EditorControl::OnMarginClicked(int margin, int widgetLine) {
  if (margin != kFoldMargin || folds_ == nullptr) return;
  const int line = ToLogicalLine(widgetLine);
  // Levels below the screen are set lazily: make those of the fold current before toggling it.
  const int n = LineCount();
  ScanUpTo(line + 1);
  const int head =
      ScintillaFoldLevel(folds_->FoldEndLevel(line - 1), folds_->FoldMinLevel(line), folds_->FoldEndLevel(line));
  if ((head & SC_FOLDLEVELHEADERFLAG) == 0) return;
  int last = line + 1;
  while (last < n) {
    ScanUpTo(last + 1);
    UpdateFoldLevels(last, last);
    if ((Send(SCI_GETFOLDLEVEL, static_cast<unsigned long>(ToWidgetLine(last))) & SC_FOLDLEVELNUMBERMASK) <=
        (head & SC_FOLDLEVELNUMBERMASK))
      break;
    ++last;
  }
  UpdateFoldLevels(line, line);
  Send(SCI_TOGGLEFOLD, static_cast<unsigned long>(LastWidgetLine(line)));
}

// --- keyword-pair markup

namespace {

// Lines searched each way for a partner; a block longer than this shows no partner.
constexpr int kPairSearchLines = 3000;
// The bytes of the lines whose fold nodes one markup may collect (each such line is scanned
// again): past them it gives up and marks nothing, so that a caret move on a line of megabytes or
// beside thousands of long lines stays quick.
constexpr long kPairSearchBytes = long{2} << 20;

bool IsOpener(const FoldNodeInfo& node) { return node.Actions.Has(FaOpensFold) || node.Actions.Has(FaPairOpener); }

// The markup nodes of a line, in one pass over its nodes.
std::vector<FoldNodeInfo> MarkupNodes(CustomFoldHighlighter& folds, int line) {
  std::vector<FoldNodeInfo> nodes;
  const std::shared_ptr<FoldNodeInfoList> list = folds.FoldNodeList(line);
  if (!list->Valid()) return nodes;
  for (const FoldNodeInfo& node : list->Nodes()) {
    if (!node.Actions.Has(FaMarkup)) continue;
    nodes.push_back(node);
    nodes.back().IndexInFilter = static_cast<std::int32_t>(nodes.size() - 1);
  }
  return nodes;
}

}  // namespace

void EditorControl::UpdatePairMarkup() {
  if (pairMarked_) {
    Send(SCI_SETINDICATORCURRENT, kPairIndicator);
    // Edits since may have moved the marks: clear them everywhere (cheap for a run-length set).
    Send(SCI_INDICATORCLEARRANGE, 0, Send(SCI_GETLENGTH));
    pairMarked_ = false;
  }
  auto* folds = dynamic_cast<CustomFoldHighlighter*>(highlighter_);
  if (folds == nullptr) return;
  try {
    const long caret = Send(SCI_GETCURRENTPOS);
    const int line = ToLogicalLine(static_cast<int>(Send(SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret))));
    const int n = LineCount();
    const auto lineStart = [&](int l) {
      return ToLogicalPosition(Send(SCI_POSITIONFROMLINE, static_cast<unsigned long>(ToWidgetLine(l))));
    };
    const int column = static_cast<int>(ToLogicalPosition(caret) - lineStart(line));
    long budget = kPairSearchBytes;
    // Collecting a line's nodes scans it again: false when that would pass the budget.
    const auto affordable = [&](int l) {
      budget -= LogicalLineLength(l);
      return budget >= 0;
    };
    if (!affordable(line)) return;
    ScanUpTo(std::min(n - 1, line + kPairSearchLines));
    folds->SetCurrentText(this);
    const std::vector<FoldNodeInfo> here = MarkupNodes(*folds, line);
    const auto at = std::find_if(here.begin(), here.end(), [&](const FoldNodeInfo& node) {
      return node.EndColumn > 0 && node.StartColumn <= column && column <= node.EndColumn;
    });
    if (at == here.end()) return;
    const FoldNodeInfo node = *at;
    const FoldFilter nest{node.Group, 1};
    std::optional<FoldNodeInfo> partner;
    if (IsOpener(node)) {
      // The first closer after it that brings the nest level back to where the opener started.
      const auto matches = [&](const FoldNodeInfo& c) {
        return !IsOpener(c) && c.Group == node.Group && c.NestLevelBefore == node.NestLevelAfter;
      };
      for (auto it = at + 1; it != here.end() && !partner; ++it) {
        if (matches(*it)) partner = *it;
      }
      for (int l = line + 1; !partner && l < n && l <= line + kPairSearchLines; ++l) {
        // A line that never drops below the opener's level cannot hold its closer.
        if (folds->FoldMinLevel(l, nest) >= node.NestLevelAfter) continue;
        if (!affordable(l)) return;
        for (const FoldNodeInfo& c : MarkupNodes(*folds, l)) {
          if (matches(c)) {
            partner = c;
            break;
          }
        }
      }
    } else {
      // The last opener before it that raised the nest level to where the closer started.
      const auto matches = [&](const FoldNodeInfo& o) {
        return IsOpener(o) && o.Group == node.Group && o.NestLevelAfter == node.NestLevelBefore;
      };
      for (auto it = std::make_reverse_iterator(at); it != here.rend() && !partner; ++it) {
        if (matches(*it)) partner = *it;
      }
      for (int l = line - 1; !partner && l >= 0 && l >= line - kPairSearchLines; --l) {
        // A line that never drops below the closer's level cannot hold its opener.
        if (folds->FoldMinLevel(l, nest) >= node.NestLevelBefore) continue;
        if (!affordable(l)) return;
        const std::vector<FoldNodeInfo> nodes = MarkupNodes(*folds, l);
        for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
          if (matches(*it)) {
            partner = *it;
            break;
          }
        }
      }
    }
    if (!partner || partner->EndColumn <= 0 || partner->Actions.Has(FaLastLineClose)) return;
    const auto mark = [&](const FoldNodeInfo& k) {
      const long start = lineStart(k.Line);
      const long from = ToWidgetPosition(start + k.StartColumn, true);
      Send(SCI_INDICATORFILLRANGE, static_cast<unsigned long>(from), ToWidgetPosition(start + k.EndColumn) - from);
    };
    Send(SCI_SETINDICATORCURRENT, kPairIndicator);
    mark(node);
    mark(*partner);
    pairMarked_ = true;
  } catch (const std::exception&) {
    // No markup from a scanner that fails.
  }
}

// --- view settings

void EditorControl::SetEditorFont(const QFont& font) {
  font_ = font;
  ApplyStyles();
  ApplyMargins();
  viewport()->update();
}

int EditorControl::FontSize() const {
  if (font_.pointSizeF() > 0) return qRound(font_.pointSizeF());
  return qRound(font_.pixelSize() * 72.0 / logicalDpiY());
}

void EditorControl::SetFontSize(int points) {
  if (points == FontSize() && font_.pointSizeF() > 0) return;
  QFont f = font_;
  f.setPointSize(points);
  SetEditorFont(f);
}

void EditorControl::SetGutterVisible(bool visible) {
  if (visible == gutterVisible_) return;
  gutterVisible_ = visible;
  ApplyMargins();
}

void EditorControl::SetLightColors(bool light) {
  if (light == lightColors_) return;
  lightColors_ = light;
  ApplyStyles();
  ApplyMargins();
}

void EditorControl::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers held = event->modifiers();
  // Home and End on a line held in pieces go to the line's ends, not the piece's: Home to the
  // line's first non-blank character, or to its start when the caret stands there (as the
  // widget's Home), End to its end. Shift extends the selection.
  if ((event->key() == Qt::Key_Home || event->key() == Qt::Key_End) && Segmented() &&
      (held & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0) {
    const long caret = Send(SCI_GETCURRENTPOS);
    const int line = ToLogicalLine(static_cast<int>(Send(SCI_LINEFROMPOSITION, static_cast<unsigned long>(caret))));
    const int first = ToWidgetLine(line), last = LastWidgetLine(line);
    if (first != last) {
      long target = Send(SCI_GETLINEENDPOSITION, static_cast<unsigned long>(last));
      if (event->key() == Qt::Key_Home) {
        const long indent = Send(SCI_GETLINEINDENTPOSITION, static_cast<unsigned long>(first));
        target = caret == indent ? Send(SCI_POSITIONFROMLINE, static_cast<unsigned long>(first)) : indent;
      }
      if ((held & Qt::ShiftModifier) != 0) {
        Send(SCI_SETCURRENTPOS, static_cast<unsigned long>(target));
      } else {
        Send(SCI_SETEMPTYSELECTION, static_cast<unsigned long>(target));
      }
      Send(SCI_SCROLLCARET);
      Send(SCI_CHOOSECARETX);
      event->accept();
      return;
    }
  }
  // The widget's paste keys paste the control's way (a line of megabytes goes in as pieces).
  const int combination =
      event->key() |
      static_cast<int>(held & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  if (const QsciCommand* command = standardCommands()->boundTo(combination);
      command != nullptr && command->command() == QsciCommand::Paste) {
    paste();
    event->accept();
    return;
  }
  // Ctrl or Alt with a character is a command or nothing, never text: a key that no editing
  // command takes goes on to the window (menus, shortcuts) instead of being typed.
  if ((held & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0 && !event->text().isEmpty() &&
      event->text().at(0).isPrint()) {
    const int key = event->key() | static_cast<int>(held & (Qt::ShiftModifier | Qt::ControlModifier |
                                                             Qt::AltModifier | Qt::MetaModifier));
    if (standardCommands()->boundTo(key) == nullptr) {
      event->ignore();
      return;
    }
  }
  QsciScintilla::keyPressEvent(event);
}

void EditorControl::wheelEvent(QWheelEvent* event) {
  // Ctrl with the wheel changes the font size in the window's own steps, within its limits.
  if ((event->modifiers() & Qt::ControlModifier) != 0) {
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0) SetFontSize(std::clamp(FontSize() + steps, 3, 100));
    event->accept();
    return;
  }
  QsciScintilla::wheelEvent(event);
}

void EditorControl::SetShowSpecialChars(bool show) {
  showSpecialChars_ = show;
  Send(SCI_SETVIEWWS, show ? SCWS_VISIBLEALWAYS : SCWS_INVISIBLE);
}

}  // namespace ostrel
