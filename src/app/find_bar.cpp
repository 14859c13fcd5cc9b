#include "app/find_bar.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <limits>

#include "app/editor_control.h"
#include "app/progress_box.h"
#include "app/translate.h"

namespace ostrel {

namespace {

constexpr int kMarkEvery = 128;  // code points between two marks of the offset map
constexpr int kMostHighlights = 5000;

// Length of the valid UTF-8 sequence at `p` and its code point; 0 when the byte starts none.
int Sequence(const unsigned char* p, const unsigned char* end, char32_t* cp) {
  const unsigned char b = *p;
  if (b < 0x80) {
    *cp = b;
    return 1;
  }
  int len = 0;
  char32_t value = 0;
  char32_t least = 0;
  if (b >= 0xC2 && b <= 0xDF) {
    len = 2, value = b & 0x1F, least = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    len = 3, value = b & 0x0F, least = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    len = 4, value = b & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  if (end - p < len) return 0;
  for (int i = 1; i < len; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    value = (value << 6) | (p[i] & 0x3F);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  *cp = value;
  return len;
}

// One step of the decoder: bytes taken and the code point (U+FFFD for a stray byte).
struct Decoded {
  int bytes;
  char32_t cp;
  bool valid;
};

Decoded Next(const unsigned char* p, const unsigned char* end) {
  char32_t cp = 0;
  const int len = Sequence(p, end, &cp);
  if (len == 0) return {1, 0xFFFD, false};
  return {len, cp, true};
}

}  // namespace

bool DecodedText::Assign(std::string_view bytes, const std::function<bool(qint64 done, qint64 total)>& progress) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto n = static_cast<long>(bytes.size());
  byteCount_ = n;
  marks_.clear();
  invalid_.clear();
  text_.resize(static_cast<qsizetype>(n));
  char16_t* out = reinterpret_cast<char16_t*>(text_.data());
  qsizetype unit = 0;
  long byte = 0;
  marks_.reserve(static_cast<size_t>(n / kMarkEvery + 1));
  while (byte < n) {
    // Every 8192 marks: about a megabyte.
    if (progress && (marks_.size() & 0x1FFF) == 0x1FFF && !progress(byte, n)) {
      text_.truncate(unit);
      return false;
    }
    marks_.push_back({unit, byte});
    // A block of code points between two marks; runs of ASCII are copied in one tight loop.
    long left = std::min<long>(kMarkEvery, n - byte);
    long ascii = 0;
    while (ascii < left && p[byte + ascii] < 0x80) ++ascii;
    for (long i = 0; i < ascii; ++i) out[unit + i] = p[byte + i];
    unit += ascii;
    byte += ascii;
    left -= ascii;
    for (; left > 0 && byte < n; --left) {
      const Decoded d = Next(p + byte, p + n);
      if (!d.valid) invalid_.push_back(unit);
      if (d.cp <= 0xFFFF) {
        out[unit++] = static_cast<char16_t>(d.cp);
      } else {
        out[unit++] = QChar::highSurrogate(d.cp);
        out[unit++] = QChar::lowSurrogate(d.cp);
      }
      byte += d.bytes;
    }
  }
  text_.truncate(unit);
  if (marks_.empty()) marks_.push_back({0, 0});
  return true;
}

DecodedText::Step DecodedText::StepAt(qsizetype unit) const {
  const char16_t c = text_[unit].unicode();
  if (QChar::isHighSurrogate(c)) return {4, 2};
  if (c < 0x80) return {1, 1};
  if (c == 0xFFFD && std::binary_search(invalid_.begin(), invalid_.end(), unit)) return {1, 1};
  return {c < 0x800 ? 2 : 3, 1};
}

qsizetype DecodedText::ToUnit(long byte) const {
  byte = std::clamp<long>(byte, 0, byteCount_);
  if (OneToOne()) return byte;
  auto it = std::upper_bound(marks_.begin(), marks_.end(), byte, [](long b, const Mark& m) { return b < m.byte; });
  const Mark& m = *std::prev(it);
  qsizetype unit = m.unit;
  long b = m.byte;
  while (b < byte) {
    const Step s = StepAt(unit);
    if (b + s.bytes > byte) break;
    b += s.bytes;
    unit += s.units;
  }
  return unit;
}

long DecodedText::ToByte(qsizetype unit) const {
  unit = std::clamp<qsizetype>(unit, 0, text_.size());
  if (OneToOne()) return unit;
  auto it = std::upper_bound(marks_.begin(), marks_.end(), unit, [](qsizetype u, const Mark& m) { return u < m.unit; });
  const Mark& m = *std::prev(it);
  qsizetype u = m.unit;
  long b = m.byte;
  while (u < unit) {
    const Step s = StepAt(u);
    b += s.bytes;
    u += s.units;
  }
  return b;
}

long DecodedText::ToByteFrom(qsizetype unit, qsizetype fromUnit, long fromByte) const {
  if (OneToOne() || unit < fromUnit || unit - fromUnit > kMarkEvery || unit > text_.size()) return ToByte(unit);
  while (fromUnit < unit) {
    const Step s = StepAt(fromUnit);
    fromByte += s.bytes;
    fromUnit += s.units;
  }
  return fromByte;
}

QRegularExpression SearchExpression(const SearchOptions& options, QString* error) {
  if (options.pattern.isEmpty()) {
    if (error != nullptr) *error = Tr("Nothing to look for");
    return QRegularExpression(QStringLiteral("(?!)"));
  }
  QRegularExpression::PatternOptions flags =
      QRegularExpression::MultilineOption | QRegularExpression::UseUnicodePropertiesOption;
  if (!options.caseSensitive) flags |= QRegularExpression::CaseInsensitiveOption;
  QString pattern = options.regularExpression ? options.pattern : QRegularExpression::escape(options.pattern);
  if (options.regularExpression) {
    // The user's own expression is checked alone, so that the wrapping below cannot mend or
    // break it.
    const QRegularExpression alone(pattern, flags);
    if (!alone.isValid()) {
      if (error != nullptr) {
        *error = Tr("Invalid regular expression: %1 at position %2")
                     .arg(alone.errorString())
                     .arg(alone.patternErrorOffset());
      }
      return alone;
    }
  }
  if (options.wholeWords) pattern = QStringLiteral("(?<!\\w)(?:") + pattern + QStringLiteral(")(?!\\w)");
  // ^ and $ meet every kind of line end, so they work in CRLF and CR files too.
  pattern.prepend(QStringLiteral("(*ANYCRLF)"));
  QRegularExpression re(pattern, flags);
  if (!re.isValid() && error != nullptr) *error = Tr("Invalid regular expression: ") + re.errorString();
  return re;
}

std::optional<TextMatch> FindIn(const DecodedText& text, const QRegularExpression& re, long from, bool forward) {
  const QString& subject = text.Text();
  const auto keepPair = [&](qsizetype u) {
    return u > 0 && u < subject.size() && subject[u].isLowSurrogate() ? u - 1 : u;
  };
  if (forward) {
    const QRegularExpressionMatch m = re.match(subject, keepPair(text.ToUnit(from)));
    if (!m.hasMatch()) return std::nullopt;
    return TextMatch{text.ToByte(m.capturedStart()), text.ToByte(m.capturedEnd())};
  }
  // Backward: the last match that starts before `from`, looked for in growing pieces before it,
  // so that a frequent word near the caret does not cost a scan of the whole text.
  const qsizetype limit = from > text.ToByte(subject.size()) ? subject.size() + 1 : text.ToUnit(from);
  for (qsizetype chunk = qsizetype{1} << 16;; chunk *= 4) {
    const qsizetype lo = keepPair(std::max<qsizetype>(0, limit - chunk));
    std::optional<TextMatch> last;
    QRegularExpressionMatchIterator it = re.globalMatch(subject, lo);
    while (it.hasNext()) {
      const QRegularExpressionMatch m = it.next();
      if (m.capturedStart() >= limit) break;
      last = TextMatch{m.capturedStart(), m.capturedEnd()};
    }
    if (last) return TextMatch{text.ToByte(last->start), text.ToByte(last->end)};
    if (lo == 0) return std::nullopt;
  }
}

QString ExpandReplacement(const QString& replacement, const QRegularExpressionMatch& match, bool expand) {
  if (!expand || !replacement.contains(QLatin1Char('\\'))) return replacement;
  QString out;
  for (qsizetype i = 0; i < replacement.size(); ++i) {
    const QChar c = replacement[i];
    if (c != QLatin1Char('\\') || i + 1 == replacement.size()) {
      out += c;
      continue;
    }
    const QChar n = replacement[++i];
    if (n.isDigit() && n.unicode() < 128) {
      out += match.captured(n.digitValue());
    } else if (n == QLatin1Char('n')) {
      out += QLatin1Char('\n');
    } else if (n == QLatin1Char('t')) {
      out += QLatin1Char('\t');
    } else if (n == QLatin1Char('\\')) {
      out += QLatin1Char('\\');
    } else {
      out += c;
      out += n;
    }
  }
  return out;
}

// --- the bar

FindBar::FindBar(EditorControl* editor, QWidget* parent) : QToolBar(parent), editor_(editor) {
  setObjectName(QStringLiteral("FindBar"));
  setWindowTitle(Tr("Find"));
  setMovable(false);
  setFloatable(false);
  panel_ = new QWidget(this);
  auto* grid = new QGridLayout(panel_);
  grid->setContentsMargins(2, 2, 2, 2);
  const auto button = [this](const QString& name, const QString& text, const QString& tip) {
    auto* b = new QToolButton(panel_);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(tip);
    return b;
  };
  const auto box = [this](const QString& name, const QString& text) {
    auto* b = new QCheckBox(text, panel_);
    b->setObjectName(name);
    return b;
  };
  findEdit_ = new QLineEdit(panel_);
  findEdit_->setObjectName(QStringLiteral("findEdit"));
  findEdit_->setPlaceholderText(Tr("Find"));
  findEdit_->setClearButtonEnabled(true);
  replaceEdit_ = new QLineEdit(panel_);
  replaceEdit_->setObjectName(QStringLiteral("replaceEdit"));
  replaceEdit_->setPlaceholderText(Tr("Replace with"));
  previousButton_ = button(QStringLiteral("findPrevious"), Tr("Previous"), QStringLiteral("Shift+F3"));
  nextButton_ = button(QStringLiteral("findNext"), Tr("Next"), QStringLiteral("F3"));
  caseBox_ = box(QStringLiteral("findCase"), Tr("Match case"));
  wordsBox_ = box(QStringLiteral("findWords"), Tr("Whole words"));
  regexBox_ = box(QStringLiteral("findRegex"), Tr("Regular expression"));
  replaceButton_ = button(QStringLiteral("replaceOne"), Tr("Replace"), {});
  replaceAllButton_ = button(QStringLiteral("replaceAll"), Tr("Replace All"), {});
  closeButton_ = button(QStringLiteral("findClose"), QStringLiteral("\u00D7"), Tr("Close (Esc)"));
  message_ = new QLabel(panel_);
  message_->setObjectName(QStringLiteral("findMessage"));
  replaceLabel_ = new QLabel(Tr("Replace:"), panel_);

  // Three short rows (search, options and message, replacement) so that the bar fits a small
  // window: it never makes the window wider, and a long message is cut at the bar's edge.
  grid->addWidget(new QLabel(Tr("Find:"), panel_), 0, 0);
  grid->addWidget(findEdit_, 0, 1);
  grid->addWidget(previousButton_, 0, 2);
  grid->addWidget(nextButton_, 0, 3);
  grid->addWidget(closeButton_, 0, 4);
  auto* options = new QHBoxLayout;
  options->setContentsMargins(0, 0, 0, 0);
  options->addWidget(caseBox_);
  options->addWidget(wordsBox_);
  options->addWidget(regexBox_);
  options->addWidget(message_, 1);
  grid->addLayout(options, 1, 1, 1, 4);
  grid->addWidget(replaceLabel_, 2, 0);
  grid->addWidget(replaceEdit_, 2, 1);
  grid->addWidget(replaceButton_, 2, 2);
  grid->addWidget(replaceAllButton_, 2, 3);
  grid->setColumnStretch(1, 1);
  findEdit_->setMinimumWidth(60);
  replaceEdit_->setMinimumWidth(60);
  message_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  message_->setMinimumWidth(0);
  addWidget(panel_);

  highlightTimer_ = new QTimer(this);
  highlightTimer_->setSingleShot(true);
  highlightTimer_->setInterval(0);
  connect(highlightTimer_, &QTimer::timeout, this, [this] { HighlightVisible(); });

  connect(findEdit_, &QLineEdit::textEdited, this, [this] { PatternEdited(); });
  connect(caseBox_, &QCheckBox::toggled, this, [this] { OptionsChanged(); });
  connect(wordsBox_, &QCheckBox::toggled, this, [this] { OptionsChanged(); });
  connect(regexBox_, &QCheckBox::toggled, this, [this] { OptionsChanged(); });
  connect(nextButton_, &QToolButton::clicked, this, [this] { FindNext(true); });
  connect(previousButton_, &QToolButton::clicked, this, [this] { FindNext(false); });
  connect(replaceButton_, &QToolButton::clicked, this, [this] { ReplaceCurrent(); });
  connect(replaceAllButton_, &QToolButton::clicked, this, [this] { ReplaceAll(); });
  connect(closeButton_, &QToolButton::clicked, this, [this] { CloseBar(); });

  // Any change of the text outdates the decoded copy; scrolling and edits outdate the highlights.
  connect(editor_, &QsciScintillaBase::SCN_MODIFIED, this, [this] {
    documentStale_ = true;
    ScheduleHighlight();
  });
  connect(editor_, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
    if ((updated & QsciScintillaBase::SC_UPDATE_V_SCROLL) != 0) ScheduleHighlight();
  });

  const int indicator = EditorControl::kFindIndicator;
  editor_->SendScintilla(QsciScintillaBase::SCI_INDICSETSTYLE, indicator, QsciScintillaBase::INDIC_ROUNDBOX);
  editor_->SendScintilla(QsciScintillaBase::SCI_INDICSETFORE, indicator, 0x00A5FF);  // orange, BGR
  editor_->SendScintilla(QsciScintillaBase::SCI_INDICSETALPHA, indicator, 90);
  editor_->SendScintilla(QsciScintillaBase::SCI_INDICSETUNDER, indicator, 1);

  // Esc belongs to the bar while it is open, wherever the focus is; only then to the window.
  editor_->installEventFilter(this);
  for (QWidget* w : panel_->findChildren<QWidget*>()) w->installEventFilter(this);

  if (parent != nullptr) {
    auto* next = new QShortcut(QKeySequence(Qt::Key_F3), parent);
    connect(next, &QShortcut::activated, this, [this] { FindAgain(true); });
    auto* previous = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), parent);
    connect(previous, &QShortcut::activated, this, [this] { FindAgain(false); });
  }
  hide();
}

FindBar::~FindBar() = default;

void FindBar::ShowFind() { Open(false); }
void FindBar::ShowReplace() { Open(true); }

bool FindBar::ReplaceShown() const { return !replaceEdit_->isHidden(); }

void FindBar::Open(bool replace) {
  for (QWidget* w : std::initializer_list<QWidget*>{replaceLabel_, replaceEdit_, replaceButton_, replaceAllButton_}) {
    w->setVisible(replace);
  }
  // A selection within one line is what the user wants to look for.
  const auto [s, e] = Selection();
  if (s != e) {
    const long line = editor_->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(s));
    const long lineEnd =
        editor_->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(line));
    if (e <= lineEnd) findEdit_->setText(editor_->selectedText());
  }
  anchor_ = s;
  show();
  findEdit_->setFocus();
  findEdit_->selectAll();
  ScheduleHighlight();
}

void FindBar::CloseBar() {
  hide();
  ClearHighlight();
  SetMessage({}, false);
  editor_->setFocus();
}

SearchOptions FindBar::Options() const {
  return {findEdit_->text(), caseBox_->isChecked(), wordsBox_->isChecked(), regexBox_->isChecked()};
}

QString FindBar::Message() const { return message_->text(); }

void FindBar::SetMessage(const QString& text, bool error) {
  message_->setText(text);
  message_->setToolTip(text);
  message_->setStyleSheet(error ? QStringLiteral("color: #c00000") : QString());
}

std::optional<QRegularExpression> FindBar::Expression() {
  const SearchOptions options = Options();
  if (options.pattern.isEmpty()) {
    SetMessage({}, false);
    return std::nullopt;
  }
  QString error;
  QRegularExpression re = SearchExpression(options, &error);
  if (!re.isValid()) {
    SetMessage(error, true);
    return std::nullopt;
  }
  SetMessage({}, false);
  return re;
}

const DecodedText& FindBar::Document() { return *Document({}); }

const DecodedText* FindBar::Document(const std::function<bool(qint64 done, qint64 total)>& progress) {
  if (documentStale_) {
    editor_->Settle();
    // Read in place: the control's buffer stays put until the next edit, and the decoding
    // copies what it needs. Positions here are the text's own (the control may hold a long line
    // in pieces; Selection and SelectMatch convert).
    if (!document_.Assign(editor_->BytesView(), progress)) return nullptr;
    documentStale_ = false;
  }
  return &document_;
}

std::pair<long, long> FindBar::Selection() const {
  const long a = editor_->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
  const long b = editor_->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND);
  return {editor_->ToLogicalPosition(a), editor_->ToLogicalPosition(b)};
}

void FindBar::SelectMatch(const TextMatch& match) {
  const long start = editor_->ToWidgetPosition(match.start, match.end > match.start);
  const long end = editor_->ToWidgetPosition(match.end);
  const long line = editor_->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(start));
  editor_->SendScintilla(QsciScintillaBase::SCI_ENSUREVISIBLEENFORCEPOLICY, static_cast<unsigned long>(line));
  editor_->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(start), end);
  anchor_ = match.start;
}

bool FindBar::FindNext(bool forward) {
  const std::optional<QRegularExpression> re = Expression();
  if (!re) return false;
  const DecodedText& doc = Document();
  const auto [s, e] = Selection();
  std::optional<TextMatch> m;
  if (forward) {
    m = FindIn(doc, *re, e, true);
    // An empty match where the caret already stands would be found again and again.
    if (m && m->start == m->end && m->start == s && s == e) {
      const long step = doc.ToByte(doc.ToUnit(e) + 1);
      m = step > e ? FindIn(doc, *re, step, true) : std::nullopt;
    }
  } else {
    m = FindIn(doc, *re, s, false);
  }
  bool wrapped = false;
  if (!m) {
    m = forward ? FindIn(doc, *re, 0, true) : FindIn(doc, *re, std::numeric_limits<long>::max(), false);
    wrapped = m.has_value();
  }
  if (!m) {
    const QString text = Tr("\"%1\" was not found").arg(findEdit_->text());
    SetMessage(text, true);
    emit status(text);
    ScheduleHighlight();
    return false;
  }
  SelectMatch(*m);
  if (wrapped) {
    const QString text = forward ? Tr("Passed the end of the text, continued from the top")
                                 : Tr("Passed the top of the text, continued from the end");
    SetMessage(text, false);
    emit status(text);
  }
  ScheduleHighlight();
  return true;
}

void FindBar::FindAgain(bool forward) {
  if (findEdit_->text().isEmpty()) {
    ShowFind();
    return;
  }
  FindNext(forward);
}

void FindBar::PatternEdited() {
  const std::optional<QRegularExpression> re = Expression();
  if (re) {
    const DecodedText& doc = Document();
    std::optional<TextMatch> m = FindIn(doc, *re, anchor_, true);
    if (!m) m = FindIn(doc, *re, 0, true);
    if (m) {
      const long keep = anchor_;
      SelectMatch(*m);
      anchor_ = keep;
    } else {
      SetMessage(Tr("\"%1\" was not found").arg(findEdit_->text()), true);
    }
  }
  ScheduleHighlight();
}

void FindBar::OptionsChanged() { PatternEdited(); }

QByteArray FindBar::Replacement(const QString& text) const {
  const QByteArray bytes = text.toUtf8();
  if (!editor_->Segmented()) return bytes;
  const std::string own = editor_->OwnLineEnds(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
  return QByteArray(own.data(), static_cast<qsizetype>(own.size()));
}

bool FindBar::ReplaceCurrent() {
  const std::optional<QRegularExpression> re = Expression();
  if (!re) return false;
  bool replaced = false;
  {
    const DecodedText& doc = Document();
    const auto [s, e] = Selection();
    const QRegularExpressionMatch m = re->match(doc.Text(), doc.ToUnit(s), QRegularExpression::NormalMatch,
                                                QRegularExpression::AnchorAtOffsetMatchOption);
    if (m.hasMatch() && doc.ToByte(m.capturedStart()) == s && doc.ToByte(m.capturedEnd()) == e) {
      const QByteArray bytes = Replacement(ExpandReplacement(replaceEdit_->text(), m, regexBox_->isChecked()));
      // The decoded copy goes stale with this edit; nothing of it is used below.
      const long from = editor_->ToWidgetPosition(s);
      editor_->SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, static_cast<unsigned long>(from),
                             editor_->ToWidgetPosition(e));
      editor_->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()),
                             bytes.constData());
      const long after = editor_->SendScintilla(QsciScintillaBase::SCI_GETTARGETEND);
      editor_->SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(after), after);
      replaced = true;
    }
  }
  FindNext(true);
  return replaced;
}

namespace {

// Whether the bytes from `from` to `to` hold fewer than two line ends (a CRLF is one).
bool AtMostOneLineEnd(const char* text, long from, long to) {
  int ends = 0;
  for (long i = from; i < to; ++i) {
    const char c = text[i];
    if (c == '\n' || (c == '\r' && !(i + 1 < to && text[i + 1] == '\n'))) {
      if (++ends == 2) return false;
    }
  }
  return true;
}

// Where a position of the text before the edits stands after them, as the control moves it with
// each edit made on its own: shifted by the edits before it, at the start of an edit it was in
// (or at the end of).
long MovedByEdits(long pos, const std::vector<FindBar::Edit>& edits, const std::vector<QByteArray>& texts) {
  long shift = 0;
  for (const FindBar::Edit& e : edits) {
    if (e.start >= pos) break;
    if (pos <= e.end) return e.start + shift;
    shift += static_cast<long>(texts[static_cast<size_t>(e.replacement)].size()) - (e.end - e.start);
  }
  return pos + shift;
}

}  // namespace

void FindBar::ApplyEdits(const std::vector<Edit>& edits, const std::vector<QByteArray>& texts, ProgressBox& progress) {
  // The edits are made as one undo step, and as few changes of the control's text as keep the
  // change marks where they were: one per run of lines that all hold a match, built in one pass
  // from the text and its matches. Millions of matches made as many changes took seconds, and
  // as long again to undo.
  editor_->Settle();
  // Positions are the text's own; a text the control holds in pieces is read once as a whole.
  const bool pieces = editor_->Segmented();
  const std::string whole = pieces ? std::string(editor_->BytesView()) : std::string();
  // Read before the first change: only where the runs split.
  const auto* text =
      pieces ? whole.data()
             : reinterpret_cast<const char*>(editor_->SendScintilla(QsciScintillaBase::SCI_GETCHARACTERPOINTER));
  const long anchor = editor_->ToLogicalPosition(editor_->SendScintilla(QsciScintillaBase::SCI_GETANCHOR));
  const long caret = editor_->ToLogicalPosition(editor_->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS));
  const long topLine = editor_->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
  struct Run {
    size_t first;  // edits [first, last)
    size_t last;
  };
  std::vector<Run> runs;
  for (size_t i = 0; i < edits.size(); ++i) {
    if (i > 0 && AtMostOneLineEnd(text, edits[i - 1].end, edits[i].start)) {
      runs.back().last = i + 1;
    } else {
      runs.push_back({i, i + 1});
    }
  }
  // From the end backwards, so that the positions still to come stay valid.
  QByteArray bytes;
  editor_->SendScintilla(QsciScintillaBase::SCI_BEGINUNDOACTION);
  for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
    // Painted only: nothing may run while the text is half replaced.
    if ((run - runs.rbegin()) % 1024 == 0) {
      progress.Paint(static_cast<qint64>(run - runs.rbegin()), static_cast<qint64>(runs.size()));
    }
    const long start = edits[run->first].start;
    const long end = edits[run->last - 1].end;
    // The bytes of the run where they lie: the control's gap stands behind them, past the runs
    // already replaced, so asking for them moves nothing.
    const char* here =
        pieces ? text + start
               : reinterpret_cast<const char*>(editor_->SendScintilla(QsciScintillaBase::SCI_GETRANGEPOINTER,
                                                                      static_cast<unsigned long>(start), end - start));
    bytes.clear();
    long at = start;
    for (size_t i = run->first; i < run->last; ++i) {
      bytes.append(here + (at - start), edits[i].start - at);
      bytes.append(texts[static_cast<size_t>(edits[i].replacement)]);
      at = edits[i].end;
    }
    // Runs still to come lie before this one, so their places in the control stay as they were.
    editor_->SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE,
                           static_cast<unsigned long>(editor_->ToWidgetPosition(start)),
                           editor_->ToWidgetPosition(end));
    editor_->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<unsigned long>(bytes.size()),
                           bytes.constData());
  }
  editor_->SendScintilla(QsciScintillaBase::SCI_ENDUNDOACTION);
  // The selection and the view stay where the edits one by one would have left them.
  editor_->SendScintilla(QsciScintillaBase::SCI_SETANCHOR,
                         static_cast<unsigned long>(editor_->ToWidgetPosition(MovedByEdits(anchor, edits, texts))));
  editor_->SendScintilla(QsciScintillaBase::SCI_SETCURRENTPOS,
                         static_cast<unsigned long>(editor_->ToWidgetPosition(MovedByEdits(caret, edits, texts))));
  editor_->SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE, static_cast<unsigned long>(topLine));
}

int FindBar::ReplaceAll() {
  const std::optional<QRegularExpression> re = Expression();
  if (!re) return 0;
  std::vector<Edit> edits;
  std::vector<QByteArray> texts;
  const bool expand = regexBox_->isChecked() && replaceEdit_->text().contains(QLatin1Char('\\'));
  if (!expand) texts.push_back(Replacement(replaceEdit_->text()));
  // Finding the matches of a large text shows how far it is once it takes half a second, and may
  // be cancelled: the text changes only after the last match is found.
  ProgressBox progress(window(), Tr("Finding \"%1\"").arg(findEdit_->text()));
  // Decoding the text is the first half of the finding, the search the second.
  const qint64 length = editor_->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
  {
    const DecodedText* decoded = Document([&](qint64 done, qint64) { return progress.Step(done, 2 * length); });
    if (decoded == nullptr) return ReplaceAllCancelled();
    const DecodedText& doc = *decoded;
    QRegularExpressionMatchIterator it = re->globalMatch(doc.Text());
    qsizetype lastUnit = 0;
    long lastByte = 0;
    while (it.hasNext()) {
      const QRegularExpressionMatch m = it.next();
      int index = 0;
      if (expand) {
        texts.push_back(Replacement(ExpandReplacement(replaceEdit_->text(), m, true)));
        index = static_cast<int>(texts.size()) - 1;
      }
      // Matches come in order: each offset is walked to from the one before when that is near.
      const long start = doc.ToByteFrom(m.capturedStart(), lastUnit, lastByte);
      const long end = doc.ToByteFrom(m.capturedEnd(), m.capturedStart(), start);
      lastUnit = m.capturedEnd();
      lastByte = end;
      edits.push_back({start, end, index});
      if ((edits.size() & 0x3FF) == 0 && !progress.Step(length + lastByte, 2 * length)) break;
    }
  }
  if (progress.Cancelled()) return ReplaceAllCancelled();
  const int count = static_cast<int>(edits.size());
  if (count == 0) {
    const QString text = Tr("\"%1\" was not found").arg(findEdit_->text());
    SetMessage(text, true);
    emit status(text);
    return 0;
  }
  // The replacing itself cannot stop half-way: Cancel goes.
  progress.SetCancellable(false);
  progress.SetText(count == 1 ? Tr("Replacing 1 match") : Tr("Replacing %1 matches").arg(count));
  ApplyEdits(edits, texts, progress);
  // The window hears of the edit now, so its own note does not come after this one.
  editor_->Settle();
  const QString text = count == 1 ? Tr("Replaced 1 match") : Tr("Replaced %1 matches").arg(count);
  SetMessage(text, false);
  emit status(text);
  ScheduleHighlight();
  return count;
}

int FindBar::ReplaceAllCancelled() {
  const QString text = Tr("Replace All was cancelled; the text is unchanged");
  SetMessage(text, false);
  emit status(text);
  return 0;
}

void FindBar::ScheduleHighlight() {
  if (isVisible() || !isHidden()) highlightTimer_->start();
}

void FindBar::ClearHighlight() {
  editor_->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, EditorControl::kFindIndicator);
  editor_->SendScintilla(QsciScintillaBase::SCI_INDICATORCLEARRANGE, 0UL,
                         editor_->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
  highlightCount_ = 0;
}

void FindBar::HighlightVisible() {
  ClearHighlight();
  if (isHidden() || findEdit_->text().isEmpty()) return;
  QString error;
  const QRegularExpression re = SearchExpression(Options(), &error);
  if (!re.isValid()) return;
  // Only the lines on screen: the cost does not grow with the file.
  const long firstShown = editor_->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
  const long onScreen = editor_->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN);
  const long first =
      editor_->SendScintilla(QsciScintillaBase::SCI_DOCLINEFROMVISIBLE, static_cast<unsigned long>(firstShown));
  const long last = editor_->SendScintilla(QsciScintillaBase::SCI_DOCLINEFROMVISIBLE,
                                           static_cast<unsigned long>(firstShown + onScreen + 1));
  const long start = editor_->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(first));
  const long end = editor_->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, static_cast<unsigned long>(last));
  if (end <= start) return;
  // The lines on screen as the text has them (without the pieces' soft breaks).
  const std::string shown = editor_->LogicalText(start, end);
  const long logicalStart = editor_->ToLogicalPosition(start);
  const DecodedText part(shown);
  editor_->SendScintilla(QsciScintillaBase::SCI_SETINDICATORCURRENT, EditorControl::kFindIndicator);
  QRegularExpressionMatchIterator it = re.globalMatch(part.Text());
  while (it.hasNext() && highlightCount_ < kMostHighlights) {
    const QRegularExpressionMatch m = it.next();
    if (m.capturedLength() == 0) continue;
    const long a = editor_->ToWidgetPosition(logicalStart + part.ToByte(m.capturedStart()), true);
    const long b = editor_->ToWidgetPosition(logicalStart + part.ToByte(m.capturedEnd()));
    editor_->SendScintilla(QsciScintillaBase::SCI_INDICATORFILLRANGE, static_cast<unsigned long>(a), b - a);
    ++highlightCount_;
  }
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (key->key() == Qt::Key_Escape && plain && !isHidden()) {
      event->accept();
      if (event->type() == QEvent::KeyPress) CloseBar();
      return true;
    }
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter && event->type() == QEvent::KeyPress && (watched == findEdit_ || watched == replaceEdit_)) {
      if (watched == replaceEdit_) {
        ReplaceCurrent();
      } else {
        FindNext((key->modifiers() & Qt::ShiftModifier) == 0);
      }
      return true;
    }
  }
  return QToolBar::eventFilter(watched, event);
}

}  // namespace ostrel
