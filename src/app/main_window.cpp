#include "app/main_window.h"

#include <Qsci/qsciprinter.h>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDate>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPalette>
#include <QSaveFile>
#include <QStatusBar>
#include <QTime>
#include <QToolBar>
#include <QToolButton>
#include <span>
#include <stdexcept>

#include "app/document_file.h"
#include "app/editor_control.h"
#include "app/find_bar.h"
#include "app/icons.h"
#include "export/html_exporter.h"
#include "highlight/highlighter.h"
#include "highlight/lang/registry.h"
#include "recent/history_files.h"

namespace ostrel {

namespace {

const char kImageProperty[] = "imageIndex";

// View > Syntax HighLight: item, caption, registry language ("" attaches nothing), shown.
struct HighlighterItem {
  const char* name;
  const char* caption;
  const char* language;
  bool visible;
};

constexpr HighlighterItem kHighlighterItems[] = {
    {"mvhPas", "Pascal", "pas", true},       {"mvhCpp", "C/C++", "cpp", true},      {"mvhAsm", "Assemler", "", false},
    {"mvhBas", "BASIC", "vb", true},         {"mvhVbs", "VBScript", "", false},     {"mvhJava", "Java", "java", true},
    {"mvhJs", "JScript", "js", true},        {"mvhPerl", "Perl/CGI", "perl", true}, {"mvhPhp", "PHP", "php", true},
    {"mvhHtml", "HTML", "html", true},       {"mvhCss", "CSS", "css", true},        {"mvhXml", "XML", "xml", true},
    {"mvhSql", "SQL", "sql", true},          {"mvhPy", "Python", "python", true},   {"mvhSh", "Unix Shell", "sh", true},
    {"mvhBat", "MS-DOS Batch", "bat", true}, {"mvhIni", "INI/INF", "ini", true},    {"mvhLfm", "LFM/DFM", "lfm", true},
    {"mvhTex", "TeX", "tex", true},          {"mvhPo", "PO", "po", true},
};

struct VariantItem {
  const char* name;
  const char* caption;
  const char* variant;
};

constexpr VariantItem kPascalModes[] = {{"mvhpFpc", "FPC", "fpc"}, {"mvhpOFpc", "Object FPC", "objfpc"},
                                        {"mvhpTp", "TP", "tp"},    {"mvhpDelphi", "Delphi", "delphi"},
                                        {"mvhpGpc", "GPC", "gpc"}, {"mvhpMp", "MacPas", "macpas"}};

constexpr VariantItem kSqlDialects[] = {{"mvhsStan", "Standard", "standard"},     {"mvhsMysql", "MySQL", "mysql"},
                                        {"mvhsSybase", "Sybase", "sybase"},       {"mvhsOracle", "Oracle", "oracle"},
                                        {"mvhsIb6", "InterBase 6", "interbase6"}, {"mvhsIngres", "Ingres", "ingres"},
                                        {"mvhsMssql2k", "MSSQL 2000", "mssql2k"}, {"mvhsMssql7", "MSSQL 7", "mssql7"}};

// The languages whose DefaultFilter joins the combined filter, in its order.
constexpr const char* kFilterOrder[] = {"pas", "cpp", "vb",     "java", "perl", "html", "xml", "lfm", "sh",
                                        "bat", "ini", "python", "po",   "css",  "php",  "sql", "tex"};

bool IsSeparator(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); }

}  // namespace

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

  statusLabel_ = new QLabel(this);
  statusLabel_->setObjectName(QStringLiteral("StatBar"));
  statusBar()->setObjectName(QStringLiteral("StatBarWidget"));
  statusBar()->addWidget(statusLabel_, 1);
  statusBar()->setSizeGripEnabled(false);

  CreateHighlighters();
  CreateMenus();
  CreateToolBar();
  CreateHistoryFiles();
  findBar_ = new FindBar(mText_, this);
  addToolBar(Qt::BottomToolBarArea, findBar_);
  findBar_->hide();
  connect(findBar_, &FindBar::status, this, [this](const QString& text) { SetStatus(text); });
  FormCreate();
}

MainWindow::~MainWindow() {
  // The editor lets go of its highlighter before the highlighters go.
  if (mText_ != nullptr) mText_->SetHighlighter(nullptr);
}

void MainWindow::CreateHighlighters() {
  for (const Language& language : Languages()) {
    if (language.create != nullptr) highlighters_[std::string(language.name)] = language.create();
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

void MainWindow::SetImage(QAction* action, int image) {
  action->setProperty(kImageProperty, image);
  if (image >= 0) action->setIcon(ImageListIcon(image, style()));
}

QAction* MainWindow::AddItem(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortcut,
                             const QString& hint, int image, const std::function<void(QObject*)>& handler) {
  auto* action = new QAction(caption, this);
  action->setObjectName(name);
  action->setShortcut(shortcut);
  action->setToolTip(hint.isEmpty() ? caption : hint);
  action->setProperty("hint", hint);
  SetImage(action, image);
  if (handler) {
    connect(action, &QAction::triggered, this, [this, action, handler] { RunCommand([&] { handler(action); }); });
  }
  menu->addAction(action);
  items_[name] = action;
  return action;
}

QAction* MainWindow::AddSeparator(QMenu* menu, const QString& name) {
  QAction* action = menu->addSeparator();
  action->setObjectName(name);
  items_[name] = action;
  return action;
}

QMenu* MainWindow::AddMenu(QMenu* parent, const QString& name, const QString& caption, const QString& hint, int image) {
  QMenu* menu = parent != nullptr ? parent->addMenu(caption) : menuBar()->addMenu(caption);
  menu->setObjectName(name);
  menu->setToolTipsVisible(true);
  menu->menuAction()->setObjectName(name);
  menu->menuAction()->setProperty("hint", hint);
  if (!hint.isEmpty()) menu->menuAction()->setToolTip(hint);
  SetImage(menu->menuAction(), image);
  menus_[name] = menu;
  items_[name] = menu->menuAction();
  return menu;
}

void MainWindow::CreateMenus() {
  menuBar()->setObjectName(QStringLiteral("MainMenu1"));
  const auto cmd = [this](void (MainWindow::*f)(QObject*)) {
    return std::function<void(QObject*)>([this, f](QObject* s) { (this->*f)(s); });
  };
  const std::function<void(QObject*)> none;
  const QKeySequence noKey;

  QMenu* file = AddMenu(nullptr, "mFile", "File");
  connect(file, &QMenu::aboutToShow, this, [this] { RunCommand([this] { mFileClick(); }); });
  AddItem(file, "mfNew", "New", QKeySequence(Qt::CTRL | Qt::Key_N), "New file", 0, cmd(&MainWindow::mfNewClick));
  AddItem(file, "mfOpen", "Open ...", QKeySequence(Qt::CTRL | Qt::Key_O), "Open file", 1,
          cmd(&MainWindow::mfOpenClick));
  AddItem(file, "mfOpenAs", "Open As ...", noKey, "Open file as ...", -1, cmd(&MainWindow::mfOpenClick))
      ->setVisible(false);
  AddItem(file, "mfReOpen", "ReOpen", QKeySequence(Qt::CTRL | Qt::Key_R), "ReOpen current file", 15,
          cmd(&MainWindow::mfReOpenClick));
  AddItem(file, "mfSave", "Save", QKeySequence(Qt::CTRL | Qt::Key_S), "Save current file", 2,
          [this](QObject* s) { mfSaveClick(s); });
  AddItem(file, "mfSaveAs", "Save As ...", noKey, "Save current file as ...", 3,
          [this](QObject* s) { mfSaveAsClick(s); });
  // The recent-file items go in here, at index 6.
  AddSeparator(file, "MenuItem19");
  AddItem(file, "mfExpHtml", "Export to HTML ...", noKey, "Export current file to HTML", 16,
          cmd(&MainWindow::mfExpHtmlClick));
  AddSeparator(file, "MenuItem1");
  AddItem(file, "mfPrint", "Print ...", QKeySequence(Qt::CTRL | Qt::Key_P), {}, 5, cmd(&MainWindow::mfPrintClick));
  AddSeparator(file, "MenuItem11");
  AddItem(file, "mfExit", "Exit", QKeySequence(Qt::Key_Escape), "Close Ostrel", 7, cmd(&MainWindow::mfExitClick));

  QMenu* edit = AddMenu(nullptr, "mEdit", "Edit");
  connect(edit, &QMenu::aboutToShow, this, [this, edit] { RunCommand([&] { mEditClick(edit->menuAction()); }); });
  AddItem(edit, "meUndo", "Undo", QKeySequence(Qt::CTRL | Qt::Key_Z), "Undo action", 9, cmd(&MainWindow::meUndoClick));
  AddItem(edit, "meRedo", "Redo", QKeySequence(Qt::CTRL | Qt::Key_Y), "Redo action", 10, cmd(&MainWindow::meUndoClick));
  AddSeparator(edit, "MenuItem2");
  AddItem(edit, "meCut", "Cut", QKeySequence(Qt::CTRL | Qt::Key_X), "Cut selection to clipboard", 11,
          cmd(&MainWindow::meUndoClick));
  AddItem(edit, "meCopy", "Copy", QKeySequence(Qt::CTRL | Qt::Key_C), "Copy selection to clipboard", 12,
          cmd(&MainWindow::meUndoClick));
  AddItem(edit, "meCopyHtml", "Copy as HTML", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
          "Copy the selection (or the whole text) with its colours", -1, cmd(&MainWindow::meCopyHtmlClick));
  AddItem(edit, "mePaste", "Paste", QKeySequence(Qt::CTRL | Qt::Key_V), "Paste a text from clipboard", 13,
          cmd(&MainWindow::meUndoClick));
  AddSeparator(edit, "MenuItem4");
  AddItem(edit, "meSelAll", "Select All", QKeySequence(Qt::CTRL | Qt::Key_A), "Select all", 14,
          cmd(&MainWindow::meUndoClick));
  AddItem(edit, "meRun", "Run", QKeySequence(Qt::Key_F9), {}, 27, cmd(&MainWindow::meRunClick));
  AddSeparator(edit, "MenuItem16");
  AddItem(edit, "meInsD", "Insert Date", noKey, {}, -1, cmd(&MainWindow::meUndoClick));
  AddItem(edit, "meInsT", "Insert Time", noKey, {}, -1, cmd(&MainWindow::meUndoClick));
  AddItem(edit, "meInsDT", "Insert Date and Time", noKey, {}, -1, cmd(&MainWindow::meUndoClick));

  QMenu* search = AddMenu(nullptr, "mSearch", "Search");
  AddItem(search, "msFind", "Find ...", QKeySequence(Qt::CTRL | Qt::Key_F), {}, 8, cmd(&MainWindow::msFindClick));
  AddSeparator(search, "MenuItem10");
  AddItem(search, "MenuItem12", "Replace ...", noKey, {}, 22, cmd(&MainWindow::msFindClick));
  AddItem(search, "msGoToLine", "Go to line ...", QKeySequence(Qt::CTRL | Qt::Key_G), {}, -1,
          cmd(&MainWindow::msGoToLineClick));

  QMenu* view = AddMenu(nullptr, "mView", "View");
  CreateHighlighterMenu(view);
  QMenu* font = AddMenu(view, "mvFont", "Font");
  connect(font, &QMenu::aboutToShow, this, [this] { RunCommand([this] { mvFontClick(); }); });
  AddItem(font, "mvfFont", "Change ...", noKey, "Change font", 23, cmd(&MainWindow::mvfFontClick));
  AddSeparator(font, "MenuItem7");
  AddItem(font, "mvfSzUp", "Size up",
          QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus)), "Font size up", 24,
          cmd(&MainWindow::mvfSzUpClick));
  AddItem(font, "mvfSzDn", "Size down",
          QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Minus)), "Font size down", 25,
          cmd(&MainWindow::mvfSzUpClick));
  const auto check = [](QAction* a, bool on) {
    a->setCheckable(true);
    a->setChecked(on);
    return a;
  };
  check(AddItem(view, "mvToolBar", "Show toolbar", noKey, "Show/hide toolbar", -1, cmd(&MainWindow::mvToolBarClick)),
        true);
  check(AddItem(view, "mvStatBar", "Show status bar", noKey, "Show/hide status bar", -1,
                cmd(&MainWindow::mvStatBarClick)),
        true);
  check(AddItem(view, "mvGutter", "Show gutter", noKey, "Show/hide gutter", -1, cmd(&MainWindow::mvGutterClick)), true);
  check(AddItem(view, "mvChars", "Special chars", noKey, "Show/hide special chars", -1, cmd(&MainWindow::mvCharsClick)),
        false);
  check(AddItem(view, "mvFold", "Folding code", noKey, {}, -1, none), true)->setVisible(false);
  AddItem(view, "MenuItem13", "Language", noKey, {}, -1, none)->setVisible(false);

  QMenu* help = AddMenu(nullptr, "mHelp", "?");
  AddItem(help, "mhAbout", "About ...", QKeySequence(Qt::Key_F1), "About Ostrel", 19, cmd(&MainWindow::mhAboutClick));

  // The context menu has items of its own, with the same handlers.
  popupMenu_ = new QMenu(this);
  popupMenu_->setObjectName(QStringLiteral("PopupMenu1"));
  menus_["PopupMenu1"] = popupMenu_;
  AddItem(popupMenu_, "MenuItem8", "ReOpen", noKey, {}, 15, cmd(&MainWindow::mfReOpenClick));
  AddSeparator(popupMenu_, "MenuItem5");
  AddItem(popupMenu_, "ppCut", "Cut", noKey, {}, 11, cmd(&MainWindow::meUndoClick));
  AddItem(popupMenu_, "ppCopy", "Copy", noKey, {}, 12, cmd(&MainWindow::meUndoClick));
  AddItem(popupMenu_, "ppCopyHtml", "Copy as HTML", noKey, {}, -1, cmd(&MainWindow::meCopyHtmlClick));
  AddItem(popupMenu_, "ppPaste", "Paste", noKey, {}, 13, cmd(&MainWindow::meUndoClick));
  AddSeparator(popupMenu_, "MenuItem9");
  AddItem(popupMenu_, "ppSelAll", "Select All", noKey, {}, 14, cmd(&MainWindow::meUndoClick));
  AddSeparator(popupMenu_, "MenuItem3");
  AddItem(popupMenu_, "ppExit", "Exit", noKey, {}, 7, cmd(&MainWindow::mfExitClick));
  mText_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(mText_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    RunCommand([this] { mEditClick(popupMenu_); });
    popupMenu_->exec(mText_->mapToGlobal(pos));
  });
}

void MainWindow::CreateHighlighterMenu(QMenu* view) {
  QMenu* hl = AddMenu(view, "mvHL", "Syntax HighLight", "Syntax HighLight", 17);
  highlighterGroup_ = new QActionGroup(this);
  highlighterGroup_->setExclusive(true);
  const auto radio = [this](QAction* a) {
    a->setCheckable(true);
    highlighterGroup_->addAction(a);
    return a;
  };
  const auto choose = [this](QObject* s) { mvhAutoClick(s); };
  AddItem(hl, "mvhAuto", "Auto", {}, {}, -1, choose)->setVisible(false);
  radio(AddItem(hl, "mvhNone", "None", {}, {}, -1, choose))->setChecked(true);
  AddSeparator(hl, "MenuItem6");
  for (const HighlighterItem& entry : kHighlighterItems) {
    const QString name = QLatin1String(entry.name);
    QAction* item = nullptr;
    if (name == QLatin1String("mvhPas") || name == QLatin1String("mvhSql")) {
      // Opening the submenu already chooses the highlighter, as a click would.
      const bool pascal = name == QLatin1String("mvhPas");
      QMenu* sub = AddMenu(hl, name, QLatin1String(entry.caption));
      item = sub->menuAction();
      connect(sub, &QMenu::aboutToShow, this, [this, item] { RunCommand([&] { mvhAutoClick(item); }); });
      auto* group = new QActionGroup(this);
      (pascal ? pascalModeGroup_ : sqlDialectGroup_) = group;
      bool first = true;
      for (const VariantItem& v :
           pascal ? std::span<const VariantItem>(kPascalModes) : std::span<const VariantItem>(kSqlDialects)) {
        QAction* a = AddItem(sub, QLatin1String(v.name), QLatin1String(v.caption), {}, {}, -1,
                             [this, pascal](QObject* s) { pascal ? mvhpFpcClick(s) : mvhsStanClick(s); });
        a->setCheckable(true);
        a->setChecked(first);
        a->setProperty("variant", QLatin1String(v.variant));
        group->addAction(a);
        first = false;
      }
    } else {
      item = AddItem(hl, name, QLatin1String(entry.caption), {}, {}, -1, choose);
    }
    radio(item);
    item->setVisible(entry.visible);
    itemLanguage_[item] = entry.language;
  }
}

QAction* MainWindow::AddButton(const QString& name, const QString& caption, const QString& hint, int image,
                               const std::function<void()>& click) {
  auto* action = new QAction(caption, this);
  action->setObjectName(name);
  action->setIconText(caption);  // as written, "..." included
  action->setToolTip(hint);
  action->setProperty("hint", hint);
  SetImage(action, image);
  connect(action, &QAction::triggered, this, [this, click] { RunCommand(click); });
  tbMain_->addAction(action);
  items_[name] = action;
  return action;
}

void MainWindow::CreateToolBar() {
  tbMain_ = new QToolBar(this);
  tbMain_->setObjectName(QStringLiteral("tbMain"));
  tbMain_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  tbMain_->setIconSize(QSize(16, 16));
  tbMain_->setMovable(false);
  tbMain_->setFloatable(false);
  tbMain_->setContentsMargins(0, 0, 0, 1);
  addToolBar(Qt::TopToolBarArea, tbMain_);
  const auto with = [this](void (MainWindow::*f)(QObject*), const char* item) {
    return std::function<void()>([this, f, item] { (this->*f)(Item(QLatin1String(item))); });
  };
  AddButton("tbNew", "New", "Create a new file", 0, with(&MainWindow::mfNewClick, "mfNew"));
  AddButton("tbOpen", "Open ...", "Open a file", 1, with(&MainWindow::mfOpenClick, "mfOpen"));
  AddButton("tbSave", "Save", "Save current file", 2, [this] { mfSaveClick(Item("mfSave")); });
  AddButton("tbReOpen", "ReOpen", "ReOpen current file", 15, with(&MainWindow::mfReOpenClick, "tbReOpen"));
  tbMain_->addSeparator();
  AddButton("tbUndo", "Undo", "Undo action", 9, with(&MainWindow::meUndoClick, "meUndo"));
  AddButton("tbRedo", "Redo", "Redo action", 10, with(&MainWindow::meUndoClick, "meRedo"));
  tbMain_->addSeparator();
  AddButton("tbCut", "Cut", "Cut selection to clipboard", 11, with(&MainWindow::meUndoClick, "meCut"));
  AddButton("tbCopy", "Copy", "Copy selection to clipboard", 12, with(&MainWindow::meUndoClick, "meCopy"));
  AddButton("tbPaste", "Paste", "Paste a text from clipboard", 13, with(&MainWindow::meUndoClick, "mePaste"));
  AddButton("tbSelAll", "Select All", "Select all", 14, with(&MainWindow::meUndoClick, "meSelAll"));
  tbMain_->addSeparator();
  QAction* run = AddButton("tbRun", "Run", "Run", 27, with(&MainWindow::meRunClick, "meRun"));
  // A hidden button takes its divider along, so the dividers stay as the table gives them.
  (void)run;
  tbMain_->addSeparator();
  QAction* hl = AddButton("tbHL", "Syntax HighLight", "Syntax HighLight", 17, [] {});
  hl->setCheckable(true);
  tbHLButton_ = qobject_cast<QToolButton*>(tbMain_->widgetForAction(hl));
  if (tbHLButton_ != nullptr) {
    tbHLButton_->setMenu(Menu("mvHL"));
    tbHLButton_->setPopupMode(QToolButton::InstantPopup);
  }
  AddButton("tbFont", "Change ...", "Change font", 23, with(&MainWindow::mvfFontClick, "mvfFont"));
  AddButton("tbSzUp", "Size up", "Font size up", 24, with(&MainWindow::mvfSzUpClick, "mvfSzUp"));
  AddButton("tbSzDn", "Size down", "Font size down", 25, with(&MainWindow::mvfSzUpClick, "mvfSzDn"));
}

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
  const QString argument = toolkit_.FirstArgument();
  if (!argument.isEmpty() && QFileInfo(argument).isFile()) {
    fileName_ = argument;
    RunCommand([this] { mfOpenClick(this); });
  }
}

void MainWindow::showEvent(QShowEvent* event) { QMainWindow::showEvent(event); }

void MainWindow::closeEvent(QCloseEvent* event) {
  if (closeConfirmed_) {
    event->accept();
    return;
  }
  bool close = false;
  RunCommand([&] {
    // A text that was neither saved nor given up keeps the window open.
    if (textChanged_ && !SaveWithQuestion()) return;
    close = toolkit_.Question(this, QStringLiteral("Do you really want to exit?"), QStringLiteral("Oops!")) ==
            Toolkit::Answer::Yes;
  });
  if (close) {
    closeConfirmed_ = true;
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

void MainWindow::SetStatus(const QString& text) { statusLabel_->setText(text); }

void MainWindow::SetCaptionStandard() {
  setWindowTitle(fileName_ + QStringLiteral(" - ") + QLatin1String(kProgramTitle) + QLatin1String(kProgramAuthor));
}

void MainWindow::SetRunVisible(bool visible) {
  Item("meRun")->setVisible(visible);
  Item("tbRun")->setVisible(visible);
}

bool MainWindow::IsRunExtension(const QString& fileName) const {
  const QString ext = LowerAscii(ExtensionOf(fileName));
  return ext == QLatin1String(".java") || ext == QLatin1String(".htm") || ext == QLatin1String(".html");
}

void MainWindow::AddToHistory(const QString& fileName) { HFiles_->AddToHistory(fileName); }

// --- file commands

void MainWindow::mfNewClick(QObject* /*sender*/) {
  if (textChanged_ && !SaveWithQuestion()) return;
  mText_->ClearLines();
  fileName_ = QLatin1String(kNoFileName);
  SetCaptionStandard();
  setWindowIconText(FileNamePart(fileName_));
  SetStatus(QStringLiteral("New file was created"));
  SetRunVisible(false);
}

void MainWindow::mfOpenClick(QObject* sender) {
  if (textChanged_ && !SaveWithQuestion()) return;
  if (sender == Item("mfOpen")) {
    const QString path = toolkit_.OpenDialog(this, QStringLiteral("Open file"), QStringLiteral("."), SumFilter());
    if (path.isEmpty()) return;
    fileName_ = path;
    textChanged_ = false;
  }
  OpenWithoutDialog();
}

void MainWindow::OpenWithoutDialog() {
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
      for (auto it = itemLanguage_.cbegin(); it != itemLanguage_.cend(); ++it) {
        if (it.value() == language.name) mvhAutoClick(it.key());
      }
    }
    if (ext == QLatin1String("html") || ext == QLatin1String("htm")) SetRunVisible(true);
  }
  if (QFileInfo(fileName_).isFile()) {
    QString error;
    if (!LoadDocument(fileName_, *mText_, &error)) throw std::runtime_error(error.toStdString());
    SetCaptionStandard();
    setWindowIconText(FileNamePart(fileName_));
    SetStatus(QStringLiteral("File ") + fileName_ + QStringLiteral(" was opened"));
    AddToHistory(fileName_);
  } else {
    toolkit_.PlainMessage(this, QStringLiteral("File ") + fileName_ + QStringLiteral(" was not found"));
  }
}

void MainWindow::mfReOpenClick(QObject* /*sender*/) {
  SetRunVisible(false);
  QString message;
  if (QFileInfo(fileName_).isFile()) {
    QString error;
    if (!LoadDocument(fileName_, *mText_, &error)) throw std::runtime_error(error.toStdString());
    AddToHistory(fileName_);
    message = QStringLiteral("File %1 was reopened").arg(fileName_);
    if (IsRunExtension(fileName_)) SetRunVisible(true);
  } else {
    message = QStringLiteral("File %1 was not found").arg(fileName_);
    toolkit_.PlainMessage(this, message);
  }
  SetStatus(message);
}

bool MainWindow::SaveWithQuestion() { return mfSaveClick(this); }

bool MainWindow::mfSaveClick(QObject* sender) {
  if (!textChanged_ || !mText_->Modified()) return true;
  if (sender != Item("mfSave")) {
    if (toolkit_.Question(this, QStringLiteral("Save this file?"), QStringLiteral("Oops!")) == Toolkit::Answer::No) {
      textChanged_ = false;
      return true;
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
  SetStatus(QStringLiteral("File ") + fileName_ + QStringLiteral(" was saved"));
  if (IsRunExtension(fileName_)) SetRunVisible(true);
  setWindowIconText(FileNamePart(fileName_));
  Item("mfSave")->setEnabled(false);
  Item("tbSave")->setEnabled(false);
  return true;
}

bool MainWindow::SaveToFileName() {
  QString error;
  if (!SaveDocument(fileName_, *mText_, &error)) {
    toolkit_.ErrorMessage(this, QStringLiteral("File %1 was not saved: %2").arg(fileName_, error));
    return false;
  }
  mText_->SetModified(false);
  mText_->MarkSaved();
  return true;
}

bool MainWindow::mfSaveAsClick(QObject* /*sender*/) {
  SetRunVisible(false);
  const QString path = toolkit_.SaveDialog(this, SumFilter(), LowerAscii(ExtensionOf(fileName_)), fileName_);
  if (path.isEmpty()) return false;
  const QString previous = fileName_;
  fileName_ = path;
  if (!SaveToFileName()) {
    fileName_ = previous;
    return false;
  }
  setWindowTitle(QLatin1String(kProgramTitle) + QLatin1String(kProgramAuthor) + QStringLiteral(" - [") + fileName_ +
                 QStringLiteral("]"));
  setWindowIconText(fileName_);
  textChanged_ = false;
  SetStatus(QStringLiteral("File ") + fileName_ + QStringLiteral(" was saved"));
  if (IsRunExtension(fileName_)) SetRunVisible(true);
  return true;
}

void MainWindow::FormDropFiles(const QStringList& paths) {
  if (paths.isEmpty()) return;
  const QString& first = paths.first();
  if (first.isEmpty() || !QFileInfo(first).isFile()) return;
  if (textChanged_ && !SaveWithQuestion()) return;
  fileName_ = first;
  OpenWithoutDialog();
}

void MainWindow::msFindClick(QObject* sender) {
  if (sender == Item("MenuItem12")) {
    findBar_->ShowReplace();
  } else {
    findBar_->ShowFind();
  }
}

void MainWindow::msGoToLineClick(QObject* /*sender*/) {
  int line = 0;
  int index = 0;
  mText_->getCursorPosition(&line, &index);
  const std::optional<int> chosen = toolkit_.AskLineNumber(this, line + 1, std::max(1, mText_->lines()));
  if (!chosen) return;
  const int target = std::clamp(*chosen, 1, std::max(1, mText_->lines())) - 1;
  mText_->SendScintilla(QsciScintillaBase::SCI_ENSUREVISIBLEENFORCEPOLICY, static_cast<unsigned long>(target));
  mText_->SendScintilla(QsciScintillaBase::SCI_GOTOLINE, static_cast<unsigned long>(target));
  mText_->setFocus();
}

void MainWindow::HFilesClickHistoryItem(HistoryFiles* /*sender*/, QAction* /*item*/, const QString& fileName) {
  if (fileName.isEmpty()) return;
  if (!QFileInfo(fileName).isFile()) {
    SetStatus(QStringLiteral("File ") + fileName + QStringLiteral(" was not found"));
    return;
  }
  // The question comes before FileName changes, so a Yes saves the text to its own file.
  if (textChanged_ && !SaveWithQuestion()) return;
  fileName_ = fileName;
  OpenWithoutDialog();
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
  const QString filter = QString::fromStdString(sExpHtml_->DefaultFilter()) + QStringLiteral("|All files (*.*)|*.*");
  QString suggestion;
  if (fileName_ != QLatin1String(kNoFileName)) {
    suggestion = fileName_.left(fileName_.size() - ExtensionOf(fileName_).size()) + QStringLiteral(".html");
  }
  const QString path = toolkit_.SaveDialog(this, filter, QStringLiteral(".html"), suggestion);
  if (path.isEmpty()) return;
  sExpHtml_->SetForFileOutput(true);
  sExpHtml_->SetHighlighter(mText_->Highlighter());
  // The export scans its own copy of the lines, so the editor's states and styles stay as they are.
  // A final line end adds no line, as when the file is read by the command-line tool.
  std::vector<std::string> lines;
  const int count = mText_->LineCount();
  lines.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) lines.emplace_back(mText_->Line(i));
  if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  if (sExpHtml_->ExportWholeText(&lines) == ExportResult::Aborted) return;
  sExpHtml_->SaveToFile(path.toStdString());
  SetStatus(QStringLiteral("File ") + fileName_ + QStringLiteral(" was exported to ") + path);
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
  // The control's indexes and the exporter's columns both count characters.
  int lineFrom = 0, indexFrom = 0, lineTo = 0, indexTo = 0;
  mText_->getSelection(&lineFrom, &indexFrom, &lineTo, &indexTo);
  QString plain;
  ExportResult result;
  if (lineFrom >= 0 && (lineFrom != lineTo || indexFrom != indexTo)) {
    plain = mText_->selectedText();
    result = sExpHtml_->ExportLineRange(&lines, {indexFrom + 1, lineFrom + 1}, {indexTo + 1, lineTo + 1});
  } else {
    plain = mText_->text();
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
  QsciPrinter printer(QPrinter::HighResolution);
  if (!toolkit_.PrintDialog(this, printer)) return;
  // Styles below the screen are made lazily; the printout needs all of them.
  mText_->StyleLines(0, mText_->LineCount() - 1);
  // The printer (or PDF file) may fail to open or to finish; both are a failed print.
  QPainter painter;
  bool ok = painter.begin(&printer);
  if (ok) ok = printer.printRange(mText_, painter) >= 0;
  if (painter.isActive()) ok = painter.end() && ok;
  if (!ok || printer.printerState() == QPrinter::Error) {
    toolkit_.ErrorMessage(this, QStringLiteral("Error Printing text"));
  }
}

QString ShellQuote(const QString& text) {
  QString quoted = text;
  quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
  return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QStringList JavaRunScript(const QString& fileName) {
  const QString dir = FolderPart(fileName);
  const QString name = FileNamePart(fileName);
  const QString base = name.left(name.size() - ExtensionOf(name).size());
  QStringList lines;
  if (dir.size() == 3) lines << ShellQuote(dir.chopped(1));
  lines << QStringLiteral("cd ") + ShellQuote(dir) << QStringLiteral("javac ") + ShellQuote(name)
        << QStringLiteral("java ") + ShellQuote(base)
        // bash has no "pause": wait for one key so the terminal stays open to be read.
        << QStringLiteral("read -r -s -n 1 -p 'Press any key to continue . . .'; echo");
  return lines;
}

void MainWindow::meRunClick(QObject* /*sender*/) {
  const QString ext = LowerAscii(ExtensionOf(fileName_));
  if (ext == QLatin1String(".java")) {
    const QString name = FileNamePart(fileName_);
    const QString script =
        FolderPart(fileName_) + name.left(name.size() - ExtensionOf(name).size()) + QStringLiteral(".sh");
    QSaveFile file(script);
    QByteArray bytes = JavaRunScript(fileName_).join(QLatin1Char('\n')).toUtf8() + '\n';
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
      throw std::runtime_error(
          QStringLiteral("Cannot create file \"%1\". %2").arg(script, file.errorString()).toStdString());
    }
    // The script is passed as an argument, never through a shell command line.
    const QString terminal = toolkit_.FindProgram(QStringLiteral("x-terminal-emulator"));
    const bool started =
        terminal.isEmpty()
            ? toolkit_.StartProcess(QStringLiteral("/bin/bash"), {script}, QStringLiteral("."))
            : toolkit_.StartProcess(terminal, {QStringLiteral("-e"), QStringLiteral("/bin/bash"), script},
                                    QStringLiteral("."));
    if (!started) throw std::runtime_error(QStringLiteral("Failed to execute \"%1\"").arg(script).toStdString());
  } else if (ext == QLatin1String(".htm") || ext == QLatin1String(".html")) {
    // A page whose changes could not be saved is not shown in its old state.
    if (!mfSaveClick(Item("mfSave"))) return;
    if (!toolkit_.OpenDocument(QFileInfo(fileName_).absoluteFilePath())) {
      throw std::runtime_error(QStringLiteral("Failed to open \"%1\"").arg(fileName_).toStdString());
    }
  }
}

// --- edit and view commands

void MainWindow::mFileClick() {
  Item("mfSave")->setEnabled(textChanged_ || mText_->Modified());
  Item("tbSave")->setEnabled(Item("mfSave")->isEnabled());
  Item("mfReOpen")->setEnabled(!fileName_.isEmpty() && fileName_ != QLatin1String(kNoFileName));
  Item("tbReOpen")->setEnabled(Item("mfReOpen")->isEnabled());
  Item("mfExpHtml")->setEnabled(!mText_->IsEmpty());
  Item("mfPrint")->setEnabled(!mText_->IsEmpty());
}

void MainWindow::mEditClick(QObject* sender) {
  Item("mePaste")->setEnabled(toolkit_.ClipboardHasText());
  Item("meSelAll")->setEnabled(!mText_->IsEmpty());
  if (sender == popupMenu_) {
    Item("ppPaste")->setEnabled(Item("mePaste")->isEnabled());
    Item("ppSelAll")->setEnabled(Item("meSelAll")->isEnabled());
  }
}

void MainWindow::mvFontClick() {
  const int size = mText_->FontSize();
  Item("mvfSzUp")->setEnabled(size < 100);
  Item("tbSzUp")->setEnabled(size < 100);
  Item("mvfSzDn")->setEnabled(size > 3);
  Item("tbSzDn")->setEnabled(size > 3);
}

void MainWindow::meUndoClick(QObject* sender) {
  const QString name = sender != nullptr ? sender->objectName() : QString();
  if (name == QLatin1String("meUndo")) {
    mText_->undo();
  } else if (name == QLatin1String("meRedo")) {
    mText_->redo();
  } else if (name == QLatin1String("meCut") || name == QLatin1String("ppCut")) {
    mText_->cut();
  } else if (name == QLatin1String("meCopy") || name == QLatin1String("ppCopy")) {
    mText_->copy();
  } else if (name == QLatin1String("mePaste") || name == QLatin1String("ppPaste")) {
    mText_->paste();
  } else if (name == QLatin1String("meSelAll") || name == QLatin1String("ppSelAll")) {
    mText_->selectAll(true);
  } else if (name == QLatin1String("meInsD") || name == QLatin1String("meInsT") || name == QLatin1String("meInsDT")) {
    const QLocale locale;
    const QString date = locale.toString(QDate::currentDate(), QLocale::ShortFormat);
    const QString time = locale.toString(QTime::currentTime(), QLocale::LongFormat);
    const QString line = name == QLatin1String("meInsD")   ? date
                         : name == QLatin1String("meInsT") ? time
                                                           : date + QLatin1Char(' ') + time;
    mText_->AddLine(line.toStdString());
  }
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

void MainWindow::mvToolBarClick(QObject* /*sender*/) { tbMain_->setVisible(Item("mvToolBar")->isChecked()); }
void MainWindow::mvStatBarClick(QObject* /*sender*/) { statusBar()->setVisible(Item("mvStatBar")->isChecked()); }
void MainWindow::mvGutterClick(QObject* /*sender*/) { mText_->SetGutterVisible(Item("mvGutter")->isChecked()); }
void MainWindow::mvCharsClick(QObject* /*sender*/) { mText_->SetShowSpecialChars(Item("mvChars")->isChecked()); }

void MainWindow::mhAboutClick(QObject* /*sender*/) {
  toolkit_.Information(this, QLatin1String(kProgramTitle) + QLatin1String(kProgramAuthor),
                       QStringLiteral("About Ostrel"));
}

void MainWindow::mTextChange() {
  textChanged_ = true;
  if (!windowTitle().endsWith(QLatin1Char('*'))) setWindowTitle(windowTitle() + QLatin1Char('*'));
  SetStatus(QString::number(mText_->LineCount()));
}

// --- highlighter choice

void MainWindow::SelectHighlighterItem(QAction* item) {
  for (QAction* a : highlighterGroup_->actions()) a->setChecked(a == item);
}

void MainWindow::mvhAutoClick(QObject* sender) {
  auto* item = qobject_cast<QAction*>(sender);
  if (item == nullptr) return;
  SelectHighlighterItem(item);
  CustomHighlighter* highlighter = nullptr;
  if (item != Item("mvhNone")) highlighter = OwnedHighlighter(itemLanguage_.value(item));
  const int image = item == Item("mvhNone") ? 17 : 18;
  SetImage(Item("mvHL"), image);
  SetImage(Item("tbHL"), image);
  Item("tbHL")->setChecked(item != Item("mvhNone"));
  mText_->SetHighlighter(highlighter);
}

void MainWindow::mvhpFpcClick(QObject* sender) {
  auto* item = qobject_cast<QAction*>(sender);
  if (item == nullptr) return;
  for (QAction* a : pascalModeGroup_->actions()) a->setChecked(a == item);
  mvhAutoClick(Item("mvhPas"));
  if (CustomHighlighter* pas = OwnedHighlighter("pas")) {
    if (const Language* language = FindLanguage("pas"); language != nullptr && language->setVariant != nullptr) {
      language->setVariant(*pas, item->property("variant").toString().toStdString());
    }
  }
}

void MainWindow::mvhsStanClick(QObject* sender) {
  auto* item = qobject_cast<QAction*>(sender);
  if (item == nullptr) return;
  for (QAction* a : sqlDialectGroup_->actions()) a->setChecked(a == item);
  mvhAutoClick(Item("mvhSql"));
  if (CustomHighlighter* sql = OwnedHighlighter("sql")) {
    if (const Language* language = FindLanguage("sql"); language != nullptr && language->setVariant != nullptr) {
      language->setVariant(*sql, item->property("variant").toString().toStdString());
    }
  }
}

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
  return parts.join(QLatin1Char('|'));
}

}  // namespace ostrel
