#include "app/main_window.h"

#include <Qsci/qsciprinter.h>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSaveFile>
#include <QScopeGuard>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>
#include <memory>
#include <stdexcept>

#include <sys/stat.h>

#include "app/document_file.h"
#include "app/editor_control.h"
#include "app/find_bar.h"
#include "app/progress_box.h"
#include "app/recovery.h"
#include "app/state_folder.h"
#include "app/translate.h"
#include "app/window_place.h"
#include "export/html_exporter.h"
#include "highlight/highlighter.h"
#include "highlight/lang/registry.h"
#include "highlight/text_buffer.h"
#include "recent/history_files.h"

namespace ostrel {

namespace {

// The languages whose DefaultFilter joins the combined filter, in its order.
constexpr const char* kFilterOrder[] = {"pas", "cpp", "vb",     "java", "perl", "html", "xml", "lfm", "sh",
                                        "bat", "ini", "python", "po",   "css",  "php",  "sql", "tex"};

bool IsSeparator(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); }

// How long a message stays in the status bar.
constexpr int kMessageMs = 10000;

// Export to HTML without a highlighter: every line is one token with no attribute, so the text
// comes out escaped in the same fragment as a highlighted one.
class PlainTextHighlighter : public CustomHighlighter {
 public:
  PlainTextHighlighter() { ConnectAttributes(); }
  void StartLine(std::string_view text, int line) override {
    CustomHighlighter::StartLine(text, line);
    length_ = static_cast<int>(text.size());
    Run = 0;
    NextToken();
  }
  void NextToken() override {
    TokenPos = Run;
    end_ = Run >= length_;
    Run = length_;
  }
  [[nodiscard]] bool AtLineEnd() const override { return end_; }
  [[nodiscard]] int TokenKind() const override { return 0; }
  [[nodiscard]] HighlighterAttributes* TokenAttribute() const override { return nullptr; }

 private:
  int length_ = 0;
  bool end_ = true;
};

// The export's own copy of the lines: all of them in one block, each followed by a 0 byte (which
// lets the scanners read them in place). On a text of millions of lines this costs a fraction of
// the time and memory of a string per line.
class PackedLines final : public TextBuffer {
 public:
  void Reserve(size_t bytes, size_t lines) {
    bytes_.reserve(bytes + lines);
    starts_.reserve(lines + 1);
  }
  void Add(std::string_view line) {
    starts_.push_back(bytes_.size());
    bytes_.append(line);
    bytes_.push_back('\0');
  }
  void DropLast() {
    bytes_.resize(starts_.back());
    starts_.pop_back();
  }
  [[nodiscard]] int LineCount() const override { return static_cast<int>(starts_.size()); }
  [[nodiscard]] std::string_view Line(int line) const override {
    const auto i = static_cast<size_t>(line);
    const size_t end = i + 1 < starts_.size() ? starts_[i + 1] : bytes_.size();
    return {bytes_.data() + starts_[i], end - 1 - starts_[i]};
  }
  [[nodiscard]] bool ZeroTerminatedLines() const override { return true; }

 private:
  std::string bytes_;
  std::vector<size_t> starts_;
};

// Whether two paths name one file (through links too); a path that does not exist is only itself.
bool SameFile(const QString& a, const QString& b) {
  struct stat sa {
  }, sb{};
  if (::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0) {
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  }
  return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

// The page header of a printout: the file's name on the left, "Page n of m" on the right.
class PagePrinter : public QsciPrinter {
 public:
  explicit PagePrinter(QString title) : QsciPrinter(QPrinter::HighResolution), title_(std::move(title)) {}
  // The number of pages, once known; 0 prints "Page n" alone.
  void SetTotal(int total) { total_ = total; }
  void formatPage(QPainter& painter, bool drawing, QRect& area, int pagenr) override {
    QFont font(QStringLiteral("Sans Serif"));
    font.setPointSize(9);
    const QFontMetrics metrics(font, painter.device());
    if (drawing) {
      painter.save();
      painter.setFont(font);
      painter.setPen(Qt::black);
      const QRect line(area.left(), area.top(), area.width(), metrics.height());
      const QString page = total_ > 0 ? Tr("Page %1 of %2").arg(pagenr).arg(total_) : Tr("Page %1").arg(pagenr);
      const int pageWidth = metrics.horizontalAdvance(page);
      painter.drawText(line.adjusted(0, 0, -pageWidth - metrics.height(), 0), Qt::AlignLeft | Qt::AlignVCenter,
                       metrics.elidedText(title_, Qt::ElideMiddle, line.width() - pageWidth - metrics.height()));
      painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter, page);
      const int y = line.bottom() + metrics.height() / 4;
      painter.drawLine(area.left(), y, area.right(), y);
      painter.restore();
    }
    area.setTop(area.top() + metrics.height() * 3 / 2);
    pages_ = std::max(pages_, pagenr);
  }
  [[nodiscard]] int Pages() const { return pages_; }

 private:
  QString title_;
  int total_ = 0;
  int pages_ = 0;
};

}  // namespace

QString ExportSuggestion(const QString& fileName) {
  const QString base = fileName.left(fileName.size() - ExtensionOf(fileName).size());
  const QString html = base + QStringLiteral(".html");
  if (html != fileName && !SameFile(html, fileName)) return html;
  return base + QStringLiteral(".export.html");
}

QString FolderPart(const QString& path) {
  for (qsizetype i = path.size() - 1; i >= 0; --i) {
    if (IsSeparator(path[i])) return path.left(i + 1);
  }
  return {};
}

QString FileNamePart(const QString& path) { return path.mid(FolderPart(path).size()); }

QString ExtensionOf(const QString& path) {
  const QString name = FileNamePart(path);
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot <= 0) return {};
  return name.mid(dot);
}

QString LowerAscii(const QString& text) {
  QString result = text;
  for (QChar& c : result) {
    if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + 32);
  }
  return result;
}

MainWindow::MainWindow(Toolkit& toolkit, QWidget* parent) : QMainWindow(parent), toolkit_(toolkit) {
  setWindowIcon(ProgramIcon());
  setAcceptDrops(true);
  resize(550, 400);

  mText_ = new EditorControl(this);
  mText_->setObjectName(QStringLiteral("mText"));
  setCentralWidget(mText_);
  mText_->viewport()->installEventFilter(this);
  mText_->setAcceptDrops(true);
  connect(mText_, &EditorControl::changed, this, [this] { RunCommand([this] { mTextChange(); }); });
  // Undo back to the saved text changes what Save offers.
  connect(mText_, &QsciScintilla::modificationChanged, this, [this] { RunCommand([this] { UpdateCommandStates(); }); });
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this,
          [this] { RunCommand([this] { Item("mePaste")->setEnabled(toolkit_.ClipboardHasText()); }); });

  statusLabel_ = new QLabel(this);
  statusLabel_->setObjectName(QStringLiteral("StatBar"));
  // A long message is cut at the bar's edge; it never widens the window.
  statusLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  statusLabel_->setMinimumWidth(0);
  statusBar()->setObjectName(QStringLiteral("StatBarWidget"));
  statusBar()->addWidget(statusLabel_, 1);
  statusBar()->setSizeGripEnabled(false);
  const auto field = [this](const char* name, const QString& text) {
    auto* label = new QLabel(text, this);
    label->setObjectName(QLatin1String(name));
    label->setContentsMargins(4, 0, 4, 0);
    statusBar()->addPermanentWidget(label);
    return label;
  };
  positionField_ = field("Position", Tr("Ln %1, Col %2").arg(1).arg(1));
  selectionField_ = field("Selection", {});
  selectionField_->hide();
  encodingField_ = field("Encoding", QStringLiteral("UTF-8"));
  lineEndField_ = field("LineEnd", QStringLiteral("LF"));
  highlighterField_ = field("Highlighter", Tr("Plain text"));
  statusTimer_ = new QTimer(this);
  statusTimer_->setObjectName(QStringLiteral("StatusMessageTimer"));
  statusTimer_->setSingleShot(true);
  statusTimer_->setInterval(kMessageMs);
  connect(statusTimer_, &QTimer::timeout, statusLabel_, &QLabel::clear);
  connect(mText_, &QsciScintillaBase::SCN_UPDATEUI, this, [this] { UpdateStatusFields(); });

  runOutput_ = new QPlainTextEdit(this);
  runOutput_->setObjectName(QStringLiteral("RunOutput"));
  runOutput_->setReadOnly(true);
  runOutput_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  runPanel_ = new QDockWidget(Tr("Output"), this);
  runPanel_->setObjectName(QStringLiteral("RunPanel"));
  runPanel_->setWidget(runOutput_);
  runPanel_->setFeatures(QDockWidget::DockWidgetClosable);
  addDockWidget(Qt::BottomDockWidgetArea, runPanel_);
  runPanel_->hide();

  CreateHighlighters();
  plainExport_ = std::make_unique<PlainTextHighlighter>();
  CreateCommands();
  CreateHistoryFiles();
  findBar_ = new FindBar(mText_, this);
  addToolBar(Qt::BottomToolBarArea, findBar_);
  findBar_->hide();
  connect(findBar_, &FindBar::status, this, [this](const QString& text) { SetStatus(text); });
  FormCreate();
}

MainWindow::~MainWindow() {
  // A window that goes without a crash leaves no record behind.
  DropRecovery();
  if (mText_ != nullptr) mText_->SetEditObserver(nullptr);
  // A program still running in the output panel goes with the window.
  if (runProcess_ != nullptr && runProcess_->state() != QProcess::NotRunning) {
    runProcess_->disconnect(this);
    runProcess_->kill();
    runProcess_->waitForFinished(1000);
  }
  // The editor lets go of its highlighter before the highlighters go.
  if (mText_ != nullptr) mText_->SetHighlighter(nullptr);
}

void MainWindow::CreateHighlighters() {
  for (const Language& language : Languages()) {
    if (language.create == nullptr) continue;
    std::unique_ptr<CustomHighlighter> highlighter = language.create();
    if (!language.filter.empty()) highlighter->SetDefaultFilter(std::string(language.filter));
    highlighters_[std::string(language.name)] = std::move(highlighter);
  }
  sExpHtml_ = std::make_unique<HtmlExporter>();
  ApplyWindowExportSettings(*sExpHtml_);
  sExpHtml_->SetSystemColorResolver([this](Color c) -> Color {
    const QPalette pal = palette();
    QColor q;
    switch (c) {
      case clWindow: q = pal.color(QPalette::Base); break;
      case clWindowText: q = pal.color(QPalette::Text); break;
      case clBtnFace: q = pal.color(QPalette::Button); break;
      default: return LightThemeColor(c);
    }
    return static_cast<Color>(q.red() | (q.green() << 8) | (q.blue() << 16));
  });
}

CustomHighlighter* MainWindow::OwnedHighlighter(const std::string& language) const {
  auto it = highlighters_.find(language);
  return it != highlighters_.end() ? it->second.get() : nullptr;
}

QAction* MainWindow::Item(const QString& name) const { return items_.value(name, nullptr); }
QMenu* MainWindow::Menu(const QString& name) const { return menus_.value(name, nullptr); }

void MainWindow::CreateHistoryFiles() {
  HFiles_ = new HistoryFiles(this);
  HFiles_->setObjectName(QStringLiteral("HFiles"));
  HFiles_->SetMaxItems(7);
  HFiles_->SetIniKey(QStringLiteral("History Files"));
  HFiles_->SetShowFullPath(false);
  HFiles_->SetParentMenu(Menu("mFile"));
  HFiles_->SetSeparator(sepTop);
  HFiles_->SetPosition(6);
  HFiles_->SetOnClickHistoryItem([this](HistoryFiles* sender, QAction* item, const QString& fileName) {
    RunCommand([&] { HFilesClickHistoryItem(sender, item, fileName); });
  });
}

// --- start-up and shutdown

void MainWindow::FormCreate() {
  const QSize screen = toolkit_.ScreenSize();
  move((screen.width() - width()) / 2, (screen.height() - height()) / 2);
  programDir_ = FolderPart(toolkit_.ProgramPath());
  textChanged_ = false;
  statusBar()->setVisible(Item("mvStatBar")->isChecked());
  tbMain_->setVisible(Item("mvToolBar")->isChecked());
  mText_->SetGutterVisible(Item("mvGutter")->isChecked());
  fileName_ = QLatin1String(kNoFileName);
  SetCaptionStandard();
  setWindowIconText(FileNamePart(fileName_));
  SetRunVisible(false);
  // The JavaScript highlighter comes from the registry with the window's colours already set.
  HFiles_->SetLocalPath(programDir_);
  HFiles_->SetIniFile(HistoryFiles::IniPathFor(programDir_, QStringLiteral("hfiles.ini")));
  RunCommand([this] { HFiles_->RebuildMenu(); });
  // Recovery is on unless the INI file turns it off ([Recovery] Enabled=0).
  const QSettings ini(HFiles_->IniFile(), QSettings::IniFormat);
  if (ini.value(QStringLiteral("Recovery/Enabled"), true).toBool()) {
    recovery_ = std::make_unique<RecoveryJournal>(StateSubfolder(QStringLiteral("recovery")));
  }
  recoveryTimer_ = new QTimer(this);
  recoveryTimer_->setInterval(500);
  connect(recoveryTimer_, &QTimer::timeout, this, [this] { RunCommand([this] { FlushRecovery(); }); });
  mText_->SetEditObserver(
      [this](long position, long length, std::string_view inserted) { RecordEdit(position, length, inserted); });
  // From the second start on, the size and place the window had when it was closed.
  if (const std::optional<WindowPlace> place = LoadWindowPlace(HFiles_->IniFile())) {
    setGeometry(PlaceOnScreens(place->geometry, toolkit_.ScreenGeometries()));
    if (place->maximized) setWindowState(windowState() | Qt::WindowMaximized);
  }
  const QString argument = toolkit_.FirstArgument();
  if (!argument.isEmpty() && QFileInfo(argument).isFile()) {
    fileName_ = argument;
    RunCommand([this] { mfOpenClick(this); });
  } else if (!argument.isEmpty() && !QFileInfo::exists(argument)) {
    // The name of a file still to be written: the text starts empty, with the highlighter of the
    // name's extension, and Save writes it there.
    fileName_ = argument;
    SetCaptionStandard();
    setWindowIconText(FileNamePart(fileName_));
    if (const Language* language = LanguageForFileName(fileName_.toStdString())) {
      if (auto item = languageItems_.find(std::string(language->name)); item != languageItems_.end()) {
        RunCommand([&] { mvhAutoClick(item->second); });
      }
    }
    SetStatus(Tr("New file %1").arg(fileName_));
  }
  // One file at a time: the others named on the command line are listed, not opened.
  const QStringList others = toolkit_.Arguments().mid(1);
  if (!others.isEmpty()) {
    SetStatus(Tr("Not opened (one file at a time): %1").arg(others.join(QStringLiteral(", "))));
  }
  // Once the window is up: what a crashed window left behind.
  if (recovery_ != nullptr && recovery_->Enabled()) {
    QTimer::singleShot(0, this, [this] { RunCommand([this] { OfferRecovery(); }); });
  }
}

// --- crash recovery

void MainWindow::RecordEdit(long position, long length, std::string_view inserted) {
  if (recovery_ == nullptr) return;
  if (!recovery_->Enabled()) {
    // Said once, after the edit's own status text.
    if (!recoveryOffNoted_ && !recoveryTimer_->isActive()) recoveryTimer_->start();
    return;
  }
  if (!recovery_->Active()) StartRecovery(length > 0 ? 0 : position, length > 0 ? std::string_view() : inserted);
  if (length > 0) {
    recovery_->Delete(position, length);
  } else {
    recovery_->Insert(position, inserted);
  }
  if (!recoveryTimer_->isActive()) recoveryTimer_->start();
}

void MainWindow::StartRecovery(long insertedAt, std::string_view inserted) {
  // Called at the first edit: the text before it is still the file as read or saved, unless it
  // has no file (or its file went); then the text itself is the base. So is it when the
  // file was decoded from another encoding: the edits land on the text, not on the file's bytes.
  const bool untitled = fileName_.isEmpty() || fileName_ == QLatin1String(kNoFileName);
  if (!untitled && disk_.exists && !fileDeleted_ && mText_->FileEncoding().StoredAsIs()) {
    recovery_->StartFromFile(fileName_, disk_);
  } else {
    // An insertion is told once it is in the text: the base is the text without it.
    std::string base = mText_->Bytes();
    base.erase(static_cast<size_t>(insertedAt), inserted.size());
    recovery_->StartFromBytes(untitled ? QString() : fileName_, base);
  }
}

void MainWindow::FlushRecovery() {
  if (recovery_ == nullptr) return;
  mText_->Settle();  // the last insertion is told to the record once it has settled
  if (!recovery_->Enabled()) {
    recoveryTimer_->stop();
    if (!recoveryOffNoted_) {
      recoveryOffNoted_ = true;
      SetStatus(
          Tr("Unsaved changes cannot be kept for recovery (the state folder cannot be "
             "written); editing goes on"));
    }
    return;
  }
  if (recovery_->WantsSnapshot()) {
    // The snapshot holds every edit so far.
    recovery_->Checkpoint(mText_->Bytes());
  }
  recovery_->Flush();
  if (std::optional<QString> error = recovery_->TakeError()) {
    SetStatus(Tr("Unsaved changes cannot be kept for recovery (%1); editing goes on").arg(*error));
  }
  if (!recovery_->Active()) recoveryTimer_->stop();
}

void MainWindow::SyncRecovery() {
  if (recovery_ == nullptr || !recovery_->Enabled()) return;
  mText_->Settle();
  recovery_->Flush(true);
}

void MainWindow::DropRecovery() {
  if (recovery_ == nullptr) return;
  recovery_->Remove();
  if (recoveryTimer_ != nullptr) recoveryTimer_->stop();
}

void MainWindow::OfferRecovery(const QString& path) {
  if (recovery_ == nullptr || !recovery_->Enabled() || offeringRecovery_) return;
  offeringRecovery_ = true;
  const QString folder = StateSubfolder(QStringLiteral("recovery"));
  const QString own = recovery_->RecordPath();
  for (const QString& record : OrphanedRecords(folder)) {
    if (record == own) continue;
    if (!path.isEmpty()) {
      const std::optional<QString> owner = RecordOwnerPath(record);
      if (!owner || QFileInfo(*owner) != QFileInfo(path)) continue;
    }
    const std::optional<RecoveredText> recovered = RecoverRecord(record);
    if (!recovered) continue;
    RecordReplayed(record);
    const QString name = recovered->path.isEmpty() ? Tr("an untitled text") : recovered->path;
    QString question = Tr("Recover unsaved changes to %1 from %2?")
                           .arg(name, QLocale().toString(recovered->modified, QLocale::ShortFormat));
    if (!recovered->problems.isEmpty())
      question += QStringLiteral("\n\n") + recovered->problems.join(QLatin1Char('\n'));
    const Toolkit::Answer answer =
        toolkit_.Choice(this, question, Tr("Recover unsaved changes"), {Tr("Recover"), Tr("Discard"), Tr("Later")}, 0);
    if (answer == Toolkit::Answer::No) {
      DeleteRecord(record);
    } else if (answer == Toolkit::Answer::Yes) {
      // The text on screen is given up only as the user decides.
      if (textChanged_ && !SaveWithQuestion()) break;
      RestoreRecovered(*recovered);
      // The old record goes only once the new one holds the text.
      SyncRecovery();
      DeleteRecord(record);
      if (!recovered->problems.isEmpty()) SetStatus(recovered->problems.join(QLatin1Char(' ')));
      break;  // one text per window; the rest wait for Later
    }
  }
  offeringRecovery_ = false;
}

void MainWindow::RestoreRecovered(const RecoveredText& recovered) {
  const bool opened = !recovered.path.isEmpty() && QFileInfo(recovered.path).isFile() && OpenPath(recovered.path, true);
  if (!opened) {
    mText_->ClearLines();
    fileName_ = recovered.path.isEmpty() ? QLatin1String(kNoFileName) : recovered.path;
    FileLoaded({});
    SetCaptionStandard();
    setWindowIconText(FileNamePart(fileName_));
  }
  // Over the file as it is on disk: as one undoable change, so Undo gives the file back.
  mText_->SendScintilla(QsciScintillaBase::SCI_BEGINUNDOACTION);
  if (opened && recovered.editsOverFile) {
    for (const RecoveredText::Edit& edit : *recovered.editsOverFile) {
      // The record counts the text's own bytes; the control may hold long lines in pieces.
      const long at = mText_->ToWidgetPosition(static_cast<long>(edit.position));
      if (edit.insert) {
        mText_->SendScintilla(QsciScintillaBase::SCI_SETTARGETRANGE, static_cast<unsigned long>(at), at);
        mText_->SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, static_cast<unsigned long>(edit.bytes.size()),
                              edit.bytes.data());
      } else {
        const long end = mText_->ToWidgetPosition(static_cast<long>(edit.position + edit.length));
        mText_->SendScintilla(QsciScintillaBase::SCI_DELETERANGE, static_cast<unsigned long>(at), end - at);
      }
    }
  } else {
    mText_->SendScintilla(QsciScintillaBase::SCI_CLEARALL);
    mText_->SendScintilla(QsciScintillaBase::SCI_ADDTEXT, static_cast<unsigned long>(recovered.text.size()),
                          recovered.text.data());
  }
  mText_->SendScintilla(QsciScintillaBase::SCI_ENDUNDOACTION);
  // The caret goes where the last edit was, as the user left it.
  long caret = 0;
  if (opened && recovered.editsOverFile && !recovered.editsOverFile->empty()) {
    const RecoveredText::Edit& last = recovered.editsOverFile->back();
    caret = static_cast<long>(last.position + (last.insert ? last.bytes.size() : 0));
  }
  mText_->SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(mText_->ToWidgetPosition(caret)));
  mText_->Settle();
  textChanged_ = true;
  if (!windowTitle().endsWith(QLatin1Char('*'))) setWindowTitle(windowTitle() + QLatin1Char('*'));
  SetStatus(Tr("Unsaved changes to %1 were recovered")
                .arg(recovered.path.isEmpty() ? Tr("an untitled text") : recovered.path));
  UpdateCommandStates();
}

void MainWindow::showEvent(QShowEvent* event) { QMainWindow::showEvent(event); }

void MainWindow::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Back from another program: it may have changed the file.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
    QTimer::singleShot(0, this, [this] { RunCommand([this] { CheckDisk(); }); });
  }
}

void MainWindow::UpdateCommandStates() {
  mFileClick();
  Item("meSelAll")->setEnabled(!mText_->IsEmpty());
  mvFontClick();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (closeConfirmed_) {
    event->accept();
    return;
  }
  bool close = false;
  RunCommand([&] {
    const bool wasChanged = textChanged_;
    // A text that was neither saved nor given up keeps the window open.
    if (textChanged_ && !SaveWithQuestion()) return;
    close = toolkit_.Question(this, Tr("Do you really want to exit?"), Tr("Oops!")) == Toolkit::Answer::Yes;
    // A No to the save question gave the text up only for this exit: staying, it is still unsaved
    // and the next close asks again.
    if (!close && wasChanged && (mText_->Modified() || fileDeleted_)) textChanged_ = true;
  });
  if (close) {
    closeConfirmed_ = true;
    DropRecovery();
    SaveWindowPlace(HFiles_->IniFile(), {isMaximized() ? normalGeometry() : geometry(), isMaximized()});
    event->accept();
  } else {
    event->ignore();
  }
}

void MainWindow::mfExitClick(QObject* /*sender*/) { close(); }

void MainWindow::RunCommand(const std::function<void()>& command) {
  try {
    command();
  } catch (const std::exception& e) {
    toolkit_.ErrorMessage(this, QString::fromUtf8(e.what()));
  }
}

// --- state helpers

QString MainWindow::StatusText() const { return statusLabel_->text(); }

void MainWindow::SetStatus(const QString& text) {
  statusLabel_->setText(text);
  statusLabel_->setToolTip(text);
  statusTimer_->start();
}

QLabel* MainWindow::StatusField(const QString& name) const {
  for (QLabel* label : {positionField_, selectionField_, encodingField_, lineEndField_, highlighterField_}) {
    if (label->objectName() == name) return label;
  }
  return nullptr;
}

void MainWindow::SetEncodingField(const QString& name) { encodingField_->setText(name); }

void MainWindow::SetHighlighterField(const QString& name) { highlighterField_->setText(name); }

StatusFieldTexts StatusFieldsOf(const EditorControl& editor) {
  const auto send = [&editor](unsigned int message, unsigned long w = 0, long l = 0) {
    return editor.SendScintilla(message, w, l);
  };
  StatusFieldTexts texts;
  const long caret = send(QsciScintillaBase::SCI_GETCURRENTPOS);
  const auto lineOf = [&](long position) {
    return editor.ToLogicalLine(
        static_cast<int>(send(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position))));
  };
  const long line = lineOf(caret);
  const long column = editor.LogicalColumn(caret);
  texts.position = Tr("Ln %1, Col %2").arg(line + 1).arg(column + 1);
  const long start = send(QsciScintillaBase::SCI_GETSELECTIONSTART);
  const long end = send(QsciScintillaBase::SCI_GETSELECTIONEND);
  if (start != end) {
    // Characters are counted up to a megabyte of selection; a larger one shows its lines only.
    constexpr long kCountLimit = 1 << 20;
    const long lines = lineOf(end) - lineOf(start) + 1;
    if (end - start <= kCountLimit) {
      const long chars = editor.LogicalCharacters(start, end);
      texts.selection = Tr("Sel %1").arg(chars);
      if (lines > 1) texts.selection += Tr(" (%1 lines)").arg(lines);
    } else {
      texts.selection = Tr("Sel %1 lines").arg(lines);
    }
  }
  texts.lineEnd = editor.LineEndStyle();
  if (texts.lineEnd == QLatin1String("Mixed")) texts.lineEnd = Tr("Mixed");
  return texts;
}

void MainWindow::UpdateStatusFields() {
  const StatusFieldTexts texts = StatusFieldsOf(*mText_);
  positionField_->setText(texts.position);
  selectionField_->setText(texts.selection);
  selectionField_->setVisible(!texts.selection.isEmpty());
  lineEndField_->setText(texts.lineEnd);
}

QString MainWindow::DialogFolder() const {
  if (fileName_.isEmpty() || fileName_ == QLatin1String(kNoFileName) || FolderPart(fileName_).isEmpty()) return {};
  return QFileInfo(fileName_).absolutePath();
}

void MainWindow::SetCaptionStandard() {
  setWindowTitle(fileName_ + QStringLiteral(" - ") + QLatin1String(kProgramTitle) + QLatin1String(kProgramAuthor));
}

void MainWindow::SetRunVisible(bool visible) { Item("meRun")->setVisible(visible); }

bool MainWindow::IsRunExtension(const QString& fileName) const {
  const QString ext = LowerAscii(ExtensionOf(fileName));
  return ext == QLatin1String(".java") || ext == QLatin1String(".htm") || ext == QLatin1String(".html");
}

void MainWindow::AddToHistory(const QString& fileName) { HFiles_->AddToHistory(fileName); }

// --- file commands

void MainWindow::mfNewClick(QObject* /*sender*/) {
  if (textChanged_ && !SaveWithQuestion()) return;
  DropRecovery();
  mText_->ClearLines();
  fileName_ = QLatin1String(kNoFileName);
  FileLoaded({});
  SetCaptionStandard();
  setWindowIconText(FileNamePart(fileName_));
  SetStatus(Tr("New file was created"));
  SetRunVisible(false);
  UpdateCommandStates();
}

void MainWindow::mfOpenClick(QObject* sender) {
  if (textChanged_ && !SaveWithQuestion()) return;
  if (sender == Item("mfOpen")) {
    const QString path = toolkit_.OpenDialog(this, Tr("Open file"), DialogFolder(), SumFilter());
    if (path.isEmpty()) return;
    // The dialog's OK gives up the text only once the file is really opened.
    OpenPath(path, true);
    return;
  }
  OpenPath(fileName_, false);
}

bool MainWindow::OpenPath(const QString& path, bool clearsTextChanged) {
  // A refused file changes nothing: the old text keeps its name, so a later Save never writes it
  // over the file that was refused.
  const QString previousName = fileName_;
  QAction* previousHighlighter = highlighterGroup_->checkedAction();
  const bool runWasVisible = Item("meRun")->isVisible();
  fileName_ = path;
  const QString ext = LowerAscii(ExtensionOf(fileName_)).mid(1);
  mvhAutoClick(Item("mvhNone"));
  SetRunVisible(false);
  if (!ext.isEmpty()) {
    // Every row of the extension table is tested; the last match wins.
    for (const Language& language : Languages()) {
      if (std::find(language.extensions.begin(), language.extensions.end(), ext.toStdString()) ==
          language.extensions.end()) {
        continue;
      }
      if (auto item = languageItems_.find(std::string(language.name)); item != languageItems_.end()) {
        mvhAutoClick(item->second);
      }
    }
    if (ext == QLatin1String("html") || ext == QLatin1String("htm")) SetRunVisible(true);
  }
  const DiskIdentity identity = IdentityOf(fileName_);
  QString error;
  if (!identity.exists) {
    // Not found: the highlighter for the name stays chosen, as the name was asked for.
    fileName_ = previousName;
    SetRunVisible(runWasVisible);
    toolkit_.PlainMessage(this, Tr("File %1 was not found").arg(path));
    UpdateCommandStates();
    return false;
  }
  bool stopped = false;
  if (!LoadWithProgress(&error, &stopped)) {
    if (stopped) {
      AfterStoppedLoad(path);
      return false;
    }
    fileName_ = previousName;
    // A No to the save question gave the text up for a file that did not come: it is unsaved still.
    if (mText_->Modified()) textChanged_ = true;
    if (previousHighlighter != nullptr) mvhAutoClick(previousHighlighter);
    SetRunVisible(runWasVisible);
    // Declined (a file too large for the free memory): no error, the text stays as it was.
    const QString message = error.isEmpty() ? Tr("File %1 was not opened").arg(path)
                                            : Tr("File %1 could not be opened: %2").arg(path, error);
    SetStatus(message);
    if (!error.isEmpty()) toolkit_.ErrorMessage(this, message);
    UpdateCommandStates();
    return false;
  }
  if (clearsTextChanged) textChanged_ = false;
  DropRecovery();
  FileLoaded(identity);
  SetCaptionStandard();
  setWindowIconText(FileNamePart(fileName_));
  SetStatus(Tr("File %1 was opened").arg(fileName_));
  AddToHistory(fileName_);
  UpdateCommandStates();
  // A record a crashed window left for this file.
  if (!offeringRecovery_ && recovery_ != nullptr) {
    const QString opened = fileName_;
    QTimer::singleShot(0, this, [this, opened] {
      RunCommand([&] {
        if (fileName_ == opened) OfferRecovery(opened);
      });
    });
  }
  return true;
}

void MainWindow::FileLoaded(const DiskIdentity& identity) {
  disk_ = identity;
  diskAsked_ = {};
  deletedNoted_ = false;
  fileDeleted_ = false;
}

void MainWindow::mfReOpenClick(QObject* /*sender*/) {
  // The text on screen is given up only when the user says so.
  if (textChanged_ && mText_->Modified() && !SaveWithQuestion()) return;
  ReloadFromDisk(false);
}

void MainWindow::ReloadFromDisk(bool keepView) {
  SetRunVisible(false);
  QString message;
  const DiskIdentity identity = IdentityOf(fileName_);
  if (identity.exists) {
    int line = 0, index = 0;
    mText_->getCursorPosition(&line, &index);
    const int firstVisible = mText_->firstVisibleLine();
    QString error;
    bool stopped = false;
    if (!LoadWithProgress(&error, &stopped)) {
      if (stopped) {
        AfterStoppedLoad(fileName_);
        return;
      }
      // Declined: the text on screen stays, still the file's.
      const QString failure = error.isEmpty() ? Tr("File %1 was not reopened").arg(fileName_)
                                              : Tr("File %1 could not be reopened: %2").arg(fileName_, error);
      SetStatus(failure);
      if (!error.isEmpty()) toolkit_.ErrorMessage(this, failure);
      if (IsRunExtension(fileName_)) SetRunVisible(true);
      return;
    }
    DropRecovery();
    FileLoaded(identity);
    if (keepView) {
      mText_->setFirstVisibleLine(firstVisible);
      mText_->setCursorPosition(line, index);
    }
    AddToHistory(fileName_);
    message = Tr("File %1 was reopened").arg(fileName_);
    if (IsRunExtension(fileName_)) SetRunVisible(true);
  } else {
    message = Tr("File %1 was not found").arg(fileName_);
    toolkit_.PlainMessage(this, message);
  }
  SetStatus(message);
  UpdateCommandStates();
}

bool MainWindow::LoadWithProgress(QString* error, bool* stopped) {
  LoadHooks hooks;
  hooks.confirmLarge = [this](qint64 fileBytes, qint64 freeBytes) {
    constexpr qint64 kMB = 1 << 20;
    const QString text = Tr("The file %1 is %2 MB, more than half of the free memory (%3 MB). Open it?")
                             .arg(fileName_)
                             .arg((fileBytes + kMB - 1) / kMB)
                             .arg(freeBytes / kMB);
    return toolkit_.Question(this, text, Tr("Oops!")) == Toolkit::Answer::Yes;
  };
  // A load that takes longer than half a second shows how far it is and can be stopped.
  ProgressBox progress(this, Tr("Opening %1").arg(fileName_));
  hooks.progress = [&](qint64 done, qint64 total) { return progress.Step(done, total); };
  const bool loaded = LoadDocument(fileName_, *mText_, error, hooks);
  *stopped = !loaded && progress.Cancelled();
  return loaded;
}

void MainWindow::AfterStoppedLoad(const QString& path) {
  fileName_ = QLatin1String(kNoFileName);
  textChanged_ = false;
  FileLoaded({});
  DropRecovery();
  SetCaptionStandard();
  setWindowIconText(FileNamePart(fileName_));
  SetStatus(Tr("File %1 was not opened").arg(path));
  UpdateCommandStates();
}

bool MainWindow::SaveWithQuestion() { return mfSaveClick(this); }

bool MainWindow::mfSaveClick(QObject* sender) {
  if (!textChanged_ || !(mText_->Modified() || fileDeleted_)) return true;
  if (sender != Item("mfSave")) {
    const QString question = Tr("Save this file?") + QStringLiteral("\n\n") + fileName_;
    switch (toolkit_.SaveQuestion(this, question, Tr("Oops!"))) {
      case Toolkit::Answer::Cancel: return false;
      case Toolkit::Answer::No: textChanged_ = false; return true;
      case Toolkit::Answer::Yes: break;
    }
  }
  if (!fileName_.isEmpty() && fileName_ != QLatin1String(kNoFileName)) {
    if (!SaveToFileName()) return false;
  } else {
    // A cancelled or failed Save As is not a save: nothing is reported and the text stays changed.
    return mfSaveAsClick(sender);
  }
  textChanged_ = false;
  if (windowTitle().endsWith(QLatin1Char('*'))) setWindowTitle(windowTitle().chopped(1));
  SetStatus(Tr("File %1 was saved").arg(fileName_));
  if (IsRunExtension(fileName_)) SetRunVisible(true);
  setWindowIconText(FileNamePart(fileName_));
  UpdateCommandStates();
  Item("mfSave")->setEnabled(false);
  return true;
}

bool MainWindow::SaveToFileName() {
  // Another program's changes are not overwritten without a word.
  const DiskIdentity now = IdentityOf(fileName_);
  if (disk_.exists && now.exists && !(now == disk_)) {
    if (toolkit_.Choice(this,
                        Tr("%1 was changed by another program since it was opened or saved.\n\n"
                           "Save anyway, replacing those changes?")
                            .arg(fileName_),
                        Tr("Oops!"), {Tr("Save anyway"), Tr("Cancel")}, 1) != Toolkit::Answer::Yes) {
      return false;
    }
  }
  if (!FitsFileEncoding()) return false;
  QString error;
  bool saved = false;
  {
    // A save that takes longer than half a second shows how far it is; it can be stopped only
    // while the old file is still whole, and a stopped save leaves the text as changed as it was.
    ProgressBox progress(this, Tr("Saving %1").arg(fileName_));
    SaveHooks hooks;
    hooks.progress = [&](qint64 done, qint64 total, bool mayStop) {
      progress.SetCancellable(mayStop);
      return progress.Step(done, total);
    };
    saved = SaveDocument(fileName_, *mText_, &error, hooks);
  }
  if (!saved) {
    if (error.isEmpty()) {
      SetStatus(Tr("File %1 was not saved: the save was cancelled").arg(fileName_));
      return false;
    }
    const QString message = Tr("File %1 was not saved: %2").arg(fileName_, error);
    SetStatus(message);
    toolkit_.ErrorMessage(this, message);
    return false;
  }
  mText_->SetModified(false);
  mText_->MarkSaved();
  DropRecovery();
  FileLoaded(IdentityOf(fileName_));
  return true;
}

bool MainWindow::mfSaveAsClick(QObject* /*sender*/) {
  SetRunVisible(false);
  const QString path = toolkit_.SaveDialog(this, SumFilter(), LowerAscii(ExtensionOf(fileName_)), fileName_);
  if (path.isEmpty()) return false;
  const QString previous = fileName_;
  const DiskIdentity previousDisk = disk_;
  fileName_ = path;
  // The dialog asked before replacing the chosen file; its state on disk is what is replaced.
  disk_ = {};
  if (!SaveToFileName()) {
    fileName_ = previous;
    disk_ = previousDisk;
    return false;
  }
  setWindowTitle(QLatin1String(kProgramTitle) + QLatin1String(kProgramAuthor) + QStringLiteral(" - [") + fileName_ +
                 QStringLiteral("]"));
  setWindowIconText(fileName_);
  textChanged_ = false;
  SetStatus(Tr("File %1 was saved").arg(fileName_));
  if (IsRunExtension(fileName_)) SetRunVisible(true);
  UpdateCommandStates();
  return true;
}

void MainWindow::CheckDisk() {
  // Not in the middle of a slow save or export (a reload would change the text under it): the file
  // is checked at the next activation, and before every save.
  if (ProgressBox::WorkRunning()) return;
  if (checkingDisk_ || fileName_.isEmpty() || fileName_ == QLatin1String(kNoFileName) || !disk_.exists) return;
  const DiskIdentity now = IdentityOf(fileName_);
  if (now == disk_ || (now.exists && now == diskAsked_)) return;
  checkingDisk_ = true;
  if (!now.exists) {
    if (!deletedNoted_) {
      deletedNoted_ = true;
      SetStatus(Tr("File %1 was deleted by another program").arg(fileName_));
      // The text exists nowhere else now: closing must ask to save it.
      textChanged_ = true;
      if (!windowTitle().endsWith(QLatin1Char('*'))) setWindowTitle(windowTitle() + QLatin1Char('*'));
      // The control's modified flag cannot be set without an edit; the window's own flag makes
      // Save (and the question before closing) treat the text as changed.
      fileDeleted_ = true;
      UpdateCommandStates();
    }
    checkingDisk_ = false;
    return;
  }
  deletedNoted_ = false;
  if (!textChanged_ || !mText_->Modified()) {
    ReloadFromDisk(true);
    SetStatus(Tr("File %1 was changed by another program and reloaded").arg(fileName_));
  } else if (toolkit_.Choice(this, Tr("%1 was changed by another program.").arg(fileName_), Tr("Oops!"),
                             {Tr("Reload it (losing your changes)"), Tr("Keep your text")},
                             1) == Toolkit::Answer::Yes) {
    ReloadFromDisk(true);
    textChanged_ = false;
    if (windowTitle().endsWith(QLatin1Char('*'))) setWindowTitle(windowTitle().chopped(1));
  } else {
    // Asked once per change on disk; Save asks again before overwriting it.
    diskAsked_ = now;
  }
  checkingDisk_ = false;
}

void MainWindow::FormDropFiles(const QStringList& paths) {
  if (paths.isEmpty()) return;
  const QString& first = paths.first();
  // Something that is there but no regular file (a folder, a FIFO) is refused by Open, with the reason.
  if (first.isEmpty() || !QFileInfo::exists(first)) return;
  if (textChanged_ && !SaveWithQuestion()) return;
  OpenPath(first, false);
}

void MainWindow::msGoToLineClick(QObject* /*sender*/) {
  int line = 0;
  int index = 0;
  mText_->getCursorPosition(&line, &index);
  line = mText_->ToLogicalLine(line);
  const int count = std::max(1, mText_->LineCount());
  const std::optional<int> chosen = toolkit_.AskLineNumber(this, line + 1, count);
  if (!chosen) return;
  // Lines as the file has them; the control may hold a long one in pieces.
  const int target = mText_->ToWidgetLine(std::clamp(*chosen, 1, count) - 1);
  // A line already on screen stays where it is; any other comes to the middle of the view.
  mText_->SendScintilla(QsciScintillaBase::SCI_ENSUREVISIBLE, static_cast<unsigned long>(target));
  const long shown =
      mText_->SendScintilla(QsciScintillaBase::SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(target));
  const long first = mText_->SendScintilla(QsciScintillaBase::SCI_GETFIRSTVISIBLELINE);
  const long onScreen = std::max(1L, mText_->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN));
  const bool visible = shown >= first && shown < first + onScreen;
  mText_->SendScintilla(QsciScintillaBase::SCI_GOTOLINE, static_cast<unsigned long>(target));
  if (!visible) {
    mText_->SendScintilla(QsciScintillaBase::SCI_SETFIRSTVISIBLELINE,
                          static_cast<unsigned long>(std::max(0L, shown - onScreen / 2)));
  }
  mText_->setFocus();
}

void MainWindow::HFilesClickHistoryItem(HistoryFiles* /*sender*/, QAction* /*item*/, const QString& fileName) {
  if (fileName.isEmpty()) return;
  if (!QFileInfo::exists(fileName)) {
    SetStatus(Tr("File %1 was not found").arg(fileName));
    return;
  }
  // The question comes before FileName changes, so a Yes saves the text to its own file.
  if (textChanged_ && !SaveWithQuestion()) return;
  OpenPath(fileName, false);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls()) {
    if (url.isLocalFile()) paths << url.toLocalFile();
  }
  event->acceptProposedAction();
  RunCommand([&] { FormDropFiles(paths); });
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // A toolbar button shows the toolbar's hint, which for some commands differs from the menu's.
  if (event->type() == QEvent::ToolTip) {
    const QVariant hint = watched->property(kToolbarHintProperty);
    if (hint.isValid()) {
      QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), hint.toString(),
                         qobject_cast<QWidget*>(watched));
      return true;
    }
  }
  // Files dropped on the editor open as files instead of pasting their names.
  if (watched == mText_->viewport()) {
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (drag->mimeData()->hasUrls()) {
        drag->acceptProposedAction();
        return true;
      }
    } else if (event->type() == QEvent::Drop) {
      auto* drop = static_cast<QDropEvent*>(event);
      if (drop->mimeData()->hasUrls()) {
        dropEvent(drop);
        return true;
      }
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

// --- run, print, export: their commands come with the exporter and printing

void MainWindow::mfExpHtmlClick(QObject* /*sender*/) {
  const QString filter =
      TrFilter(QString::fromStdString(sExpHtml_->DefaultFilter()) + QStringLiteral("|All files (*.*)|*.*"));
  // The proposal is never the open file itself (a page.html exports to page.export.html).
  QString suggestion;
  if (fileName_ != QLatin1String(kNoFileName)) suggestion = ExportSuggestion(fileName_);
  const QString path = toolkit_.ExportDialog(this, Tr("Export to HTML"), filter, QStringLiteral(".html"), suggestion);
  if (path.isEmpty()) return;
  if (fileName_ != QLatin1String(kNoFileName) && SameFile(path, fileName_)) {
    toolkit_.ErrorMessage(this, Tr("File %1 is the open file; export it to another file").arg(path));
    return;
  }
  if (QFileInfo::exists(path) && toolkit_.Question(this, Tr("File %1 already exists. Replace it?").arg(path),
                                                   Tr("Export to HTML")) != Toolkit::Answer::Yes) {
    return;
  }
  // The box is gone and the editor paints again before anything is said.
  QString error;
  switch (ExportToFile(path, &error)) {
    case ExportEnd::Aborted: return;
    case ExportEnd::Cancelled:
      SetStatus(Tr("Export to %1 was cancelled; no file was written").arg(path));
      return;
    case ExportEnd::Failed: toolkit_.ErrorMessage(this, error); return;
    case ExportEnd::Written:
      SetStatus(Tr("File %1 was exported to %2").arg(fileName_, path));
      return;
  }
}

MainWindow::ExportEnd MainWindow::ExportToFile(const QString& path, QString* error) {
  sExpHtml_->SetForFileOutput(true);
  CustomHighlighter* highlighter = mText_->Highlighter();
  sExpHtml_->SetHighlighter(highlighter != nullptr ? highlighter : plainExport_.get());
  // An export that takes longer than half a second shows how far it is and can be cancelled. The
  // copy of the lines and their export take about half of the time each.
  ProgressBox progress(this, Tr("Exporting %1 to %2").arg(fileName_, path));
  // While the box lets the desktop in, the editor must not paint: painting styles lines with the
  // highlighter the export is using.
  mText_->setUpdatesEnabled(false);
  // The exporter shows the editor's highlighter (or none) again once the file is written, and
  // writes to its buffer again for the clipboard.
  const auto restore = qScopeGuard([&] {
    sExpHtml_->SetOutputSink({});
    sExpHtml_->SetLineEndHook({});
    sExpHtml_->SetHighlighter(highlighter);
    mText_->setUpdatesEnabled(true);
  });
  // The export scans its own copy of the lines, so the editor's states and styles stay as they are.
  // A final line end adds no line, as when the file is read by the command-line tool.
  PackedLines text;
  const int count = mText_->LineCount();
  const qint64 total = 2 * static_cast<qint64>(count);
  text.Reserve(static_cast<size_t>(mText_->SendScintilla(QsciScintillaBase::SCI_GETLENGTH)),
               static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    text.Add(mText_->Line(i));
    if ((i & 0xFFF) == 0 && !progress.Step(i, total)) return ExportEnd::Cancelled;
  }
  if (text.LineCount() > 1 && text.Line(text.LineCount() - 1).empty()) text.DropLast();
  // The output goes to a temporary file as it is made, which takes the chosen file's place only
  // once it is complete: a cancelled or failed export leaves that file as it was.
  FileReplacement out;
  if (!out.Begin(path, error)) {
    *error = Tr("Unable to create file \"%1\": %2").arg(path, *error);
    return ExportEnd::Failed;
  }
  bool written = true;
  sExpHtml_->SetOutputSink([&](std::string_view bytes) { written = written && out.Write(bytes); });
  sExpHtml_->SetLineEndHook([&](int line) {
    if ((line & 0xFF) != 0) return written;
    return written && progress.Step(static_cast<qint64>(count) + line, total);
  });
  if (sExpHtml_->ExportWholeText(&text) == ExportResult::Aborted) return ExportEnd::Aborted;
  if (progress.Cancelled()) return ExportEnd::Cancelled;
  // An export that could not stream holds all of its output.
  if (!sExpHtml_->Buffer().empty()) out.Write(sExpHtml_->Buffer());
  // Replacing the file cannot be stopped half-way.
  progress.SetCancellable(false);
  progress.Step(total, total);
  if (!out.Finish(error)) {
    *error = Tr("Unable to write file \"%1\": %2").arg(path, *error);
    return ExportEnd::Failed;
  }
  return ExportEnd::Written;
}

void MainWindow::meCopyHtmlClick(QObject* /*sender*/) {
  std::vector<std::string> lines;
  const int count = mText_->LineCount();
  lines.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) lines.emplace_back(mText_->Line(i));
  // The clipboard form: no file header, and the platform's clipboard header only where it wants one
  // (this platform takes plain text/html).
  sExpHtml_->SetForFileOutput(false);
  sExpHtml_->SetHighlighter(mText_->Highlighter());
  // The exporter's columns count characters of the file's lines.
  const long from = mText_->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
  const long to = mText_->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND);
  const auto where = [&](long position) {
    const int line = mText_->ToLogicalLine(static_cast<int>(
        mText_->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, static_cast<unsigned long>(position))));
    const long start = mText_->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE,
                                             static_cast<unsigned long>(mText_->ToWidgetLine(line)));
    return std::pair<int, int>(line, static_cast<int>(mText_->LogicalCharacters(start, position)));
  };
  QString plain;
  ExportResult result;
  if (from != to) {
    const std::string selected = mText_->LogicalText(from, to);
    plain = QString::fromUtf8(selected.data(), static_cast<qsizetype>(selected.size()));
    const auto [lineFrom, indexFrom] = where(from);
    const auto [lineTo, indexTo] = where(to);
    result = sExpHtml_->ExportLineRange(&lines, {indexFrom + 1, lineFrom + 1}, {indexTo + 1, lineTo + 1});
  } else {
    const std::string_view all = mText_->BytesView();
    plain = QString::fromUtf8(all.data(), static_cast<qsizetype>(all.size()));
    if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
    result = sExpHtml_->ExportWholeText(&lines);
  }
  auto* data = new QMimeData;
  data->setText(plain);
  // Without a highlighter (or with nothing to export) only the plain text goes on the clipboard.
  if (result != ExportResult::Aborted) data->setHtml(QString::fromUtf8(sExpHtml_->Buffer()));
  QApplication::clipboard()->setMimeData(data);
}

void MainWindow::mfPrintClick(QObject* /*sender*/) {
  PagePrinter printer(FileNamePart(fileName_));
  if (!toolkit_.PrintDialog(this, printer)) return;
  // Styles below the screen are made lazily; the printout needs all of them.
  mText_->StyleLines(0, mText_->LineCount() - 1);
  // Paper is white: the light colours whatever the desktop's theme, and a wrapped line goes on
  // indented under its start. Both are put back for the screen afterwards.
  const long wrapIndent = mText_->SendScintilla(QsciScintillaBase::SCI_GETWRAPINDENTMODE);
  mText_->SetLightColors(true);
  mText_->SendScintilla(QsciScintillaBase::SCI_SETWRAPINDENTMODE, QsciScintillaBase::SC_WRAPINDENT_INDENT);
  const auto restore = qScopeGuard([&] {
    mText_->SendScintilla(QsciScintillaBase::SCI_SETWRAPINDENTMODE, static_cast<unsigned long>(wrapIndent));
    mText_->SetLightColors(false);
  });
  printer.setWrapMode(QsciScintilla::WrapWord);
  // "n of m" needs m: the pages are laid out once, with the same page settings, into a scratch file.
  int total = 0;
  {
    QTemporaryDir scratch;
    PagePrinter counter(FileNamePart(fileName_));
    counter.setOutputFormat(QPrinter::PdfFormat);
    counter.setOutputFileName(scratch.filePath(QStringLiteral("count.pdf")));
    counter.setPageLayout(printer.pageLayout());
    counter.setResolution(printer.resolution());
    counter.setFullPage(printer.fullPage());
    counter.setWrapMode(printer.wrapMode());
    QPainter painter;
    if (scratch.isValid() && painter.begin(&counter)) {
      counter.printRange(mText_, painter);
      painter.end();
      total = counter.Pages();
    }
  }
  // The printer (or PDF file) may fail to open or to finish; both are a failed print.
  QPainter painter;
  bool ok = painter.begin(&printer);
  if (ok) {
    printer.SetTotal(total);
    ok = printer.printRange(mText_, painter) >= 0;
  }
  if (painter.isActive()) ok = painter.end() && ok;
  if (!ok || printer.printerState() == QPrinter::Error) {
    toolkit_.ErrorMessage(this, Tr("Error Printing text"));
  }
}

QString ShellQuote(const QString& text) {
  QString quoted = text;
  quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
  return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QStringList JavaRunScript(const QString& fileName, const QString& buildFolder, const QString& javac,
                          const QString& java, bool pause) {
  const QString dir = FolderPart(fileName);
  const QString name = FileNamePart(fileName);
  const QString base = name.left(name.size() - ExtensionOf(name).size());
  QString build = buildFolder;
  if (!build.endsWith(QLatin1Char('/'))) build += QLatin1Char('/');
  QStringList lines;
  if (dir.size() == 3) lines << ShellQuote(dir.chopped(1));
  // The program runs in the file's folder; the source is the text on screen, copied into the
  // private build folder (as UTF-8), and the classes go there too, so nothing is written beside
  // the file. Its other sources are found in its folder.
  if (!dir.isEmpty()) lines << QStringLiteral("cd ") + ShellQuote(dir);
  QString sourcePath = dir.isEmpty() ? QStringLiteral(".") : dir;
  lines << ShellQuote(javac) + QStringLiteral(" -encoding UTF-8 -d ") + ShellQuote(build) +
               QStringLiteral(" -sourcepath ") + ShellQuote(sourcePath) + QLatin1Char(' ') + ShellQuote(build + name) +
               QStringLiteral(" &&")
        << ShellQuote(java) + QStringLiteral(" -cp ") + ShellQuote(build) + QLatin1Char(' ') + ShellQuote(base);
  if (pause) {
    lines << QStringLiteral("status=$?")
          // bash has no "pause": wait for one key so the terminal stays open to be read.
          << QStringLiteral("read -r -s -n 1 -p ") + ShellQuote(Tr("Press any key to continue . . .")) +
                 QStringLiteral("; echo")
          << QStringLiteral("exit $status");
  }
  return lines;
}

void MainWindow::meRunClick(QObject* /*sender*/) {
  const QString ext = LowerAscii(ExtensionOf(fileName_));
  if (ext == QLatin1String(".java")) {
    // Run runs what is on screen: a changed text is offered for saving first, and the question's
    // Cancel (or a failed save) ends the command.
    if (!SaveWithQuestion()) return;
    RunJava();
  } else if (ext == QLatin1String(".htm") || ext == QLatin1String(".html")) {
    // A page whose changes could not be saved is not shown in its old state.
    if (!mfSaveClick(Item("mfSave"))) return;
    if (!toolkit_.OpenDocument(QFileInfo(fileName_).absoluteFilePath())) {
      throw std::runtime_error(Tr("Failed to open \"%1\"").arg(fileName_).toStdString());
    }
  }
}

void MainWindow::RunJava() {
  const QString name = FileNamePart(fileName_);
  const QString javac = toolkit_.FindProgram(QStringLiteral("javac"));
  const QString java = toolkit_.FindProgram(QStringLiteral("java"));
  if (javac.isEmpty() || java.isEmpty()) {
    const QString message = javac.isEmpty()
                                ? Tr("Cannot run %1: the Java compiler \"javac\" was not found. Install a Java "
                                     "development kit (such as the package default-jdk).")
                                      .arg(name)
                                : Tr("Cannot run %1: the Java runtime \"java\" was not found. Install a Java "
                                     "runtime (such as the package default-jre).")
                                      .arg(name);
    SetStatus(message);
    toolkit_.ErrorMessage(this, message);
    return;
  }
  // A private folder (mode 0700, a fresh name per run): the script and the copy of the text can
  // replace no file of the user's and no other user can swap them.
  auto folder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/ostrel-run-XXXXXX"));
  if (!folder->isValid()) {
    throw std::runtime_error(Tr("Cannot create a folder for the run: %1").arg(folder->errorString()).toStdString());
  }
  const QString build = folder->path();
  const auto write = [](const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
      throw std::runtime_error(Tr("Cannot create file \"%1\". %2").arg(path, file.errorString()).toStdString());
    }
  };
  const std::string_view text = mText_->BytesView();
  write(build + QLatin1Char('/') + name, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
  const QString terminal = toolkit_.FindProgram(QStringLiteral("x-terminal-emulator"));
  const QString base = name.left(name.size() - ExtensionOf(name).size());
  const QString script = build + QLatin1Char('/') + base + QStringLiteral(".sh");
  write(script,
        JavaRunScript(fileName_, build, javac, java, !terminal.isEmpty()).join(QLatin1Char('\n')).toUtf8() + '\n');
  runFolders_.push_back(std::move(folder));
  if (terminal.isEmpty()) {
    StartInPanel(script);
    return;
  }
  // The script is passed as an argument, never through a shell command line.
  if (!toolkit_.StartProcess(terminal, {QStringLiteral("-e"), QStringLiteral("/bin/bash"), script},
                             QStringLiteral("."))) {
    throw std::runtime_error(Tr("Failed to execute \"%1\"").arg(script).toStdString());
  }
  SetStatus(Tr("%1 was started in a terminal window").arg(name));
}

// Without a terminal window the program's output and its end are shown in the panel under the
// editor. One program at a time: a new run stops the one before.
void MainWindow::StartInPanel(const QString& script) {
  const QString name = FileNamePart(fileName_);
  if (runProcess_ != nullptr) {
    runProcess_->disconnect(this);
    if (runProcess_->state() != QProcess::NotRunning) {
      runProcess_->kill();
      runProcess_->waitForFinished(1000);
    }
    runProcess_->deleteLater();
  }
  runProcess_ = new QProcess(this);
  runProcess_->setProcessChannelMode(QProcess::MergedChannels);
  runProcess_->setWorkingDirectory(QStringLiteral("."));
  runOutput_->clear();
  runOutput_->appendPlainText(Tr("Running %1").arg(name));
  runPanel_->show();
  QProcess* process = runProcess_;
  connect(process, &QProcess::readyReadStandardOutput, this, [this, process] {
    runOutput_->moveCursor(QTextCursor::End);
    runOutput_->insertPlainText(QString::fromLocal8Bit(process->readAllStandardOutput()));
    runOutput_->moveCursor(QTextCursor::End);
  });
  connect(process, &QProcess::finished, this, [this, process, name](int code, QProcess::ExitStatus status) {
    const QString rest = QString::fromLocal8Bit(process->readAllStandardOutput());
    if (!rest.isEmpty()) {
      runOutput_->moveCursor(QTextCursor::End);
      runOutput_->insertPlainText(rest);
    }
    const QString end = status == QProcess::NormalExit
                            ? Tr("%1 ran and ended with exit status %2").arg(name).arg(code)
                            : Tr("%1 ran and was stopped (it crashed or was killed)").arg(name);
    runOutput_->appendPlainText(QStringLiteral("\n") + end);
    SetStatus(end);
  });
  connect(process, &QProcess::errorOccurred, this, [this, name](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;
    const QString message = Tr("%1 could not be run: /bin/bash could not be started").arg(name);
    runOutput_->appendPlainText(message);
    SetStatus(message);
  });
  process->setStandardInputFile(QProcess::nullDevice());
  process->start(QStringLiteral("/bin/bash"), {script});
  SetStatus(Tr("%1 is running").arg(name));
}

// --- edit and view commands

void MainWindow::mFileClick() {
  Item("mfSave")->setEnabled(textChanged_ || mText_->Modified());
  Item("mfReOpen")->setEnabled(!fileName_.isEmpty() && fileName_ != QLatin1String(kNoFileName));
  Item("mfExpHtml")->setEnabled(!mText_->IsEmpty());
  Item("mfPrint")->setEnabled(!mText_->IsEmpty());
}

// The context menu shows the Edit menu's own Paste and Select All, so either opening sets both.
void MainWindow::mEditClick(QObject* /*sender*/) {
  Item("mePaste")->setEnabled(toolkit_.ClipboardHasText());
  Item("meSelAll")->setEnabled(!mText_->IsEmpty());
}

void MainWindow::mvFontClick() {
  const int size = mText_->FontSize();
  Item("mvfSzUp")->setEnabled(size < 100);
  Item("mvfSzDn")->setEnabled(size > 3);
}

void MainWindow::mvfFontClick(QObject* /*sender*/) {
  if (const std::optional<QFont> font = toolkit_.FontDialog(this, mText_->EditorFont())) mText_->SetEditorFont(*font);
}

void MainWindow::mvfSzUpClick(QObject* sender) {
  const int size = mText_->FontSize();
  if (sender == Item("mvfSzUp") && size < 100) {
    mText_->SetFontSize(size + 1);
  } else if (sender == Item("mvfSzDn") && size >= 4) {
    mText_->SetFontSize(size - 1);
  }
}

void MainWindow::mhAboutClick(QObject* /*sender*/) {
  toolkit_.Information(this, QLatin1String(kProgramTitle) + QLatin1String(kProgramAuthor), Tr("About Ostrel"));
}

void MainWindow::mTextChange() {
  textChanged_ = true;
  UpdateCommandStates();
  if (!windowTitle().endsWith(QLatin1Char('*'))) setWindowTitle(windowTitle() + QLatin1Char('*'));
  SetStatus(QString::number(mText_->FileLineCount()));
}

// --- highlighter choice

QString MainWindow::SumFilter() const {
  QStringList parts;
  parts << QStringLiteral(
               "All supported types|*.txt;*.log;*.ini;*.inf;*.rc;*.bak;*.pas;*.pp;*.dpr;*.dpk;"
               "*.inc;*.c;*.cc;*.cpp;*.h;*.hpp;*.hh;*.bas;*.sh;*.cmd;*.bat;*.lfm;*.dfm;"
               "*.java;*.pl;*.pm;*.cgi;*.htm;*.html;*.xsd;*.xsl;*.xslt;*.dtd;*.tex;"
               "*.py;*.css;*.php;*.php3;*.phtml;*.sql;*.bb;*.js;*.vbs;*.asm;*.po")
        << QStringLiteral("Text files (*.txt,*.log,*.rc,*.bak)|*.txt;*.log;*.rc;*.bak")
        << QStringLiteral("Script files (*.js,*.vbs)|*.js;*.vbs") << QStringLiteral("Assembler files (*.asm)|*.asm");
  for (const char* language : kFilterOrder) {
    if (const CustomHighlighter* h = OwnedHighlighter(language); h != nullptr && !h->DefaultFilter().empty()) {
      parts << QString::fromStdString(h->DefaultFilter());
    }
  }
  parts << QStringLiteral("All files (*.*)|*.*");
  return TrFilter(parts.join(QLatin1Char('|')));
}

}  // namespace ostrel
