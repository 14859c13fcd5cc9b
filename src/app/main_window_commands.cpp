// The window's command table and what builds menus, toolbar and context menu from it.
#include <QAction>
#include <QActionGroup>
#include <QDate>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTime>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <map>
#include <span>
#include <vector>

#include "app/commands.h"
#include "app/editor_control.h"
#include "app/find_bar.h"
#include "app/main_window.h"
#include "app/translate.h"
#include "highlight/lang/registry.h"

namespace ostrel {

namespace {

// Names of the dynamic properties that carry a row's data on its QAction. CreateCommands and
// CreateHighlighterMenu write them. The click handlers read the language and the variant back from
// the clicked item, so one handler serves many items.
const char kImageProperty[] = "imageIndex";
const char kHintProperty[] = "hint";
const char kVariantProperty[] = "variant";
const char kLanguageProperty[] = "language";

QKeySequence Ctrl(Qt::Key key) { return QKeySequence(Qt::CTRL | key); }
// The keypad modifier is part of the key sequence, so Ctrl and the keypad's plus differs from Ctrl
// and the main keyboard's plus. That is why CreateCommands lists both kinds for the font size
// commands.
QKeySequence CtrlPad(Qt::Key key) {
  return QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, key));
}

// A caption without its access-key mark ("&File" is "File").
QString PlainCaption(QString caption) {
  // Removes each "&" in the text, so "Cu&t" becomes "Cut" and the Help caption "&?" becomes "?". A
  // doubled "&&" would vanish as well.
  caption.remove(QLatin1Char('&'));
  return caption;
}

// A handler that calls one of the window's commands with the row's action as the sender.
template <auto Method>
void Call(MainWindow& w, QAction* sender) {
  (void)(w.*Method)(sender);
}

// View > Syntax HighLight after "None": the item, its language in the registry (which gives the
// caption), or a caption of its own for the hidden items that attach nothing.
struct VariantItem {
  const char* name;
  // Passed through Tr when the submenu is built, not here.
  const char* caption;
  const char* variant;  // the registry's name of the variant
};

// The order is the order in the submenu, and the first entry is the one checked at the start, here
// "FPC".
constexpr VariantItem kPascalModes[] = {{"mvhpFpc", "FPC", "fpc"}, {"mvhpOFpc", "Object FPC", "objfpc"},
                                        {"mvhpTp", "TP", "tp"},    {"mvhpDelphi", "Delphi", "delphi"},
                                        {"mvhpGpc", "GPC", "gpc"}, {"mvhpMp", "MacPas", "macpas"}};

// As with the Pascal modes, the first entry starts out checked, so "Standard" has to stay in front
// to remain the initial mark.
constexpr VariantItem kSqlDialects[] = {{"mvhsStan", N_("Standard"), "standard"}, {"mvhsMysql", "MySQL", "mysql"},
                                        {"mvhsSybase", "Sybase", "sybase"},       {"mvhsOracle", "Oracle", "oracle"},
                                        {"mvhsIb6", "InterBase 6", "interbase6"}, {"mvhsIngres", "Ingres", "ingres"},
                                        {"mvhsMssql2k", "MSSQL 2000", "mssql2k"}, {"mvhsMssql7", "MSSQL 7", "mssql7"}};

// One entry becomes either a plain item or, when it has variants, a submenu. A caption given here
// is used when no registry language is found for the entry, and such an entry is hidden.
struct HighlighterItem {
  const char* name;
  const char* language;      // null: attaches nothing
  const char* caption = "";  // for items without a language
  std::span<const VariantItem> variants = {};
};

// The entries appear in the menu in this order, after "None" and a separator.
constexpr HighlighterItem kHighlighterItems[] = {
    {"mvhPas", "pas", "", kPascalModes},
    {"mvhCpp", "cpp"},
    {"mvhAsm", nullptr, "Assemler"},
    {"mvhBas", "vb"},
    {"mvhVbs", nullptr, "VBScript"},
    {"mvhJava", "java"},
    {"mvhJs", "js"},
    {"mvhPerl", "perl"},
    {"mvhPhp", "php"},
    {"mvhHtml", "html"},
    {"mvhCss", "css"},
    {"mvhXml", "xml"},
    {"mvhSql", "sql", "", kSqlDialects},
    {"mvhPy", "python"},
    {"mvhSh", "sh"},
    {"mvhBat", "bat"},
    {"mvhIni", "ini"},
    {"mvhLfm", "lfm"},
    {"mvhTex", "tex"},
    {"mvhPo", "po"},
};

}  // namespace

// The table is built on the first call and lives until the program ends, so CreateCommands may
// keep pointers into its rows. Within a menu, row order is display order, and a row that opens a
// menu must stand before the rows placed in it. Toolbar and context menu ignore row order and go
// by the group and order numbers in .toolbar and .popup. For a row that opens a menu from another
// menu or the bar, .run is called when that menu is about to show; for other rows it is called
// when the action is triggered.
std::span<const Command> MainWindow::CommandTable() {
  using W = MainWindow;
  // clang-format off
  static const Command kCommands[] = {
      {.name = "mFile", .caption = "&File", .menu = MenuId::Bar, .opens = MenuId::File,
       .run = [](W& w, QAction*) { w.mFileClick(); }},
      {.name = "mfNew", .caption = "&New", .menu = MenuId::File, .shortcut = Ctrl(Qt::Key_N), .hint = "New file",
       .image = Image::New, .run = Call<&W::mfNewClick>, .toolbar = {"tbNew", 1, 1, "Create a new file"}},
      {.name = "mfOpen", .caption = "&Open ...", .menu = MenuId::File, .shortcut = Ctrl(Qt::Key_O),
       .hint = "Open file", .image = Image::Open, .run = Call<&W::mfOpenClick>,
       .toolbar = {"tbOpen", 1, 2, "Open a file"}},
      {.name = "mfOpenAs", .caption = "Open As ...", .menu = MenuId::File, .hint = "Open file as ...",
       .run = Call<&W::mfOpenClick>, .flags = kHidden},
      {.name = "mfReOpen", .caption = "&ReOpen", .menu = MenuId::File, .shortcut = Ctrl(Qt::Key_R),
       .hint = "ReOpen current file", .image = Image::ReOpen, .run = Call<&W::mfReOpenClick>,
       .toolbar = {"tbReOpen", 1, 4}},
      {.name = "mfSave", .caption = "&Save", .menu = MenuId::File, .shortcut = Ctrl(Qt::Key_S),
       .hint = "Save current file", .image = Image::Save, .run = Call<&W::mfSaveClick>, .toolbar = {"tbSave", 1, 3}},
      {.name = "mfSaveAs", .caption = "Save &As ...", .menu = MenuId::File, .hint = "Save current file as ...",
       .image = Image::SaveAs, .run = Call<&W::mfSaveAsClick>},
      // The recent files go in here (index 6 of the File menu, the hidden item counted).
      {.name = "MenuItem19", .menu = MenuId::File},
      {.name = "mfExpHtml", .caption = "&Export to HTML ...", .menu = MenuId::File,
       .hint = "Export current file to HTML", .image = Image::ExportHtml, .run = Call<&W::mfExpHtmlClick>},
      {.name = "MenuItem1", .menu = MenuId::File},
      {.name = "mfPrint", .caption = "&Print ...", .menu = MenuId::File, .shortcut = Ctrl(Qt::Key_P),
       .image = Image::Print, .run = Call<&W::mfPrintClick>},
      {.name = "MenuItem11", .menu = MenuId::File},
      {.name = "mfExit", .caption = "E&xit", .menu = MenuId::File, .shortcut = QKeySequence(Qt::Key_Escape),
       .hint = "Close Ostrel", .image = Image::Exit, .run = Call<&W::mfExitClick>, .popup = {"ppExit", 4, 1}},
      // The context menu's ReOpen is an item of its own: it is never disabled.
      {.name = "MenuItem8", .caption = "ReOpen", .image = Image::ReOpen, .run = Call<&W::mfReOpenClick>,
       .popup = {"MenuItem8", 1, 1}},

      {.name = "mEdit", .caption = "&Edit", .menu = MenuId::Bar, .opens = MenuId::Edit,
       .run = [](W& w, QAction* sender) { w.mEditClick(sender); }},
      {.name = "meUndo", .caption = "&Undo", .menu = MenuId::Edit, .shortcut = Ctrl(Qt::Key_Z), .hint = "Undo action",
       .image = Image::Undo, .run = [](W& w, QAction*) { w.mText_->undo(); }, .toolbar = {"tbUndo", 2, 1}},
      {.name = "meRedo", .caption = "&Redo", .menu = MenuId::Edit, .shortcut = Ctrl(Qt::Key_Y), .hint = "Redo action",
       .image = Image::Redo, .run = [](W& w, QAction*) { w.mText_->redo(); }, .toolbar = {"tbRedo", 2, 2}},
      {.name = "MenuItem2", .menu = MenuId::Edit},
      {.name = "meCut", .caption = "Cu&t", .menu = MenuId::Edit, .shortcut = Ctrl(Qt::Key_X),
       .hint = "Cut selection to clipboard", .image = Image::Cut, .run = [](W& w, QAction*) { w.mText_->cut(); },
       .toolbar = {"tbCut", 3, 1}, .popup = {"ppCut", 2, 1}},
      {.name = "meCopy", .caption = "&Copy", .menu = MenuId::Edit, .shortcut = Ctrl(Qt::Key_C),
       .hint = "Copy selection to clipboard", .image = Image::Copy, .run = [](W& w, QAction*) { w.mText_->copy(); },
       .toolbar = {"tbCopy", 3, 2}, .popup = {"ppCopy", 2, 2}},
      {.name = "meCopyHtml", .caption = "Copy as &HTML", .menu = MenuId::Edit,
       .shortcut = QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
       .hint = "Copy the selection (or the whole text) with its colours", .run = Call<&W::meCopyHtmlClick>,
       .popup = {"ppCopyHtml", 2, 3}},
      {.name = "mePaste", .caption = "&Paste", .menu = MenuId::Edit, .shortcut = Ctrl(Qt::Key_V),
       .hint = "Paste a text from clipboard", .image = Image::Paste, .run = [](W& w, QAction*) { w.mText_->paste(); },
       .toolbar = {"tbPaste", 3, 3}, .popup = {"ppPaste", 2, 4}},
      {.name = "MenuItem4", .menu = MenuId::Edit},
      {.name = "meSelAll", .caption = "Select &All", .menu = MenuId::Edit, .shortcut = Ctrl(Qt::Key_A),
       .hint = "Select all", .image = Image::SelectAll, .run = [](W& w, QAction*) { w.mText_->selectAll(true); },
       .toolbar = {"tbSelAll", 3, 4}, .popup = {"ppSelAll", 3, 1}},
      // Shown only for files it can run (see SetRunVisible).
      {.name = "meRun", .caption = "Ru&n", .menu = MenuId::Edit, .shortcut = QKeySequence(Qt::Key_F9),
       .image = Image::Run, .run = Call<&W::meRunClick>, .flags = kHidden, .toolbar = {"tbRun", 4, 1, "Run"}},
      {.name = "MenuItem16", .menu = MenuId::Edit},
      // The date and time always go on a new last line, in the user's locale.
      {.name = "meInsD", .caption = "Insert &Date", .menu = MenuId::Edit,
       .run = [](W& w, QAction*) { w.InsertLine(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat)); }},
      {.name = "meInsT", .caption = "Insert T&ime", .menu = MenuId::Edit,
       .run = [](W& w, QAction*) { w.InsertLine(QLocale().toString(QTime::currentTime(), QLocale::LongFormat)); }},
      {.name = "meInsDT", .caption = "Insert Date and Ti&me", .menu = MenuId::Edit,
       .run = [](W& w, QAction*) {
         // One locale object formats both parts; the date takes the short form and the time the
         // long one, as in the two separate commands above.
         const QLocale locale;
         w.InsertLine(locale.toString(QDate::currentDate(), QLocale::ShortFormat) + QLatin1Char(' ') +
                      locale.toString(QTime::currentTime(), QLocale::LongFormat));
       }},

      {.name = "mSearch", .caption = "&Search", .menu = MenuId::Bar, .opens = MenuId::Search},
      {.name = "msFind", .caption = "&Find ...", .menu = MenuId::Search, .shortcut = Ctrl(Qt::Key_F),
       .image = Image::Find, .run = [](W& w, QAction*) { w.findBar_->ShowFind(); }},
      {.name = "MenuItem10", .menu = MenuId::Search},
      {.name = "MenuItem12", .caption = "&Replace ...", .menu = MenuId::Search, .shortcut = Ctrl(Qt::Key_H),
       .image = Image::Replace,
       .run = [](W& w, QAction*) { w.findBar_->ShowReplace(); }},
      {.name = "msGoToLine", .caption = "&Go to line ...", .menu = MenuId::Search, .shortcut = Ctrl(Qt::Key_G),
       .run = Call<&W::msGoToLineClick>},

      {.name = "mView", .caption = "&View", .menu = MenuId::Bar, .opens = MenuId::View},
      {.name = "mvHL", .caption = "Syntax &HighLight", .menu = MenuId::View, .opens = MenuId::Highlight,
       .hint = "Syntax HighLight", .image = Image::HighlightOff},
      {.name = "mvFont", .caption = "&Font", .menu = MenuId::View, .opens = MenuId::Font,
       .run = [](W& w, QAction*) { w.mvFontClick(); }},
      {.name = "mvfFont", .caption = "&Change ...", .menu = MenuId::Font, .hint = "Change font", .image = Image::Font,
       .run = Call<&W::mvfFontClick>, .toolbar = {"tbFont", 5, 2}},
      {.name = "MenuItem7", .menu = MenuId::Font},
      {.name = "mvfSzUp", .caption = "Size &up", .menu = MenuId::Font, .shortcut = CtrlPad(Qt::Key_Plus),
       .hint = "Font size up", .image = Image::SizeUp, .run = Call<&W::mvfSzUpClick>, .toolbar = {"tbSzUp", 5, 3}},
      {.name = "mvfSzDn", .caption = "Size &down", .menu = MenuId::Font, .shortcut = CtrlPad(Qt::Key_Minus),
       .hint = "Font size down", .image = Image::SizeDown, .run = Call<&W::mvfSzUpClick>,
       .toolbar = {"tbSzDn", 5, 4}},
      {.name = "mvToolBar", .caption = "Show &toolbar", .menu = MenuId::View, .hint = "Show/hide toolbar",
       .run = [](W& w, QAction* a) { w.tbMain_->setVisible(a->isChecked()); }, .flags = kCheckable | kChecked},
      {.name = "mvStatBar", .caption = "Show &status bar", .menu = MenuId::View, .hint = "Show/hide status bar",
       .run = [](W& w, QAction* a) { w.statusBar()->setVisible(a->isChecked()); }, .flags = kCheckable | kChecked},
      {.name = "mvGutter", .caption = "Show &gutter", .menu = MenuId::View, .hint = "Show/hide gutter",
       .run = [](W& w, QAction* a) { w.mText_->SetGutterVisible(a->isChecked()); }, .flags = kCheckable | kChecked},
      {.name = "mvChars", .caption = "Special &chars", .menu = MenuId::View, .hint = "Show/hide special chars",
       .run = [](W& w, QAction* a) { w.mText_->SetShowSpecialChars(a->isChecked()); }, .flags = kCheckable},
      // Nested Pascal comments follow this mark, which is on and never changes.
      {.name = "mvFold", .caption = "Folding code", .menu = MenuId::View, .flags = kHidden | kCheckable | kChecked},
      {.name = "MenuItem13", .caption = "Language", .menu = MenuId::View, .flags = kHidden},
      {.name = "mvEnc", .caption = "&Encoding", .menu = MenuId::View, .opens = MenuId::Encoding,
       .hint = "The encoding of the file", .run = [](W& w, QAction*) { w.mvEncClick(); }},
      {.name = "mveReopen", .caption = "&Reopen with encoding", .menu = MenuId::Encoding,
       .opens = MenuId::ReopenEncoding, .hint = "Read the file again in another encoding"},
      {.name = "mveSave", .caption = "&Save with encoding", .menu = MenuId::Encoding, .opens = MenuId::SaveEncoding,
       .hint = "Save the file in another encoding"},

      {.name = "mHelp", .caption = "&?", .menu = MenuId::Bar, .opens = MenuId::Help},
      {.name = "mhAbout", .caption = "&About ...", .menu = MenuId::Help, .shortcut = QKeySequence(Qt::Key_F1),
       .hint = "About Ostrel", .image = Image::About, .run = Call<&W::mhAboutClick>},

      // The toolbar's drop-down button for View > Syntax HighLight, pressed while a highlighter is attached.
      {.name = "tbHL", .caption = "Syntax HighLight", .opens = MenuId::Highlight, .hint = "Syntax HighLight",
       .image = Image::HighlightOff, .flags = kCheckable, .toolbar = {"tbHL", 5, 1}},
  };
  // clang-format on
  return kCommands;
}

// The index is stored for each call, but Image::None leaves an icon set earlier in place.
// CreateCommands uses this for the first image, and mvhAutoClick calls it again to switch the
// highlight image.
void MainWindow::SetImage(QAction* action, Image image) {
  action->setProperty(kImageProperty, static_cast<int>(image));
  if (image != Image::None) action->setIcon(ImageListIcon(image, style()));
}

// The editor takes bytes, and toStdString gives them as UTF-8.
void MainWindow::InsertLine(const QString& line) { mText_->AddLine(line.toStdString()); }

// Walks the table once to create menus and actions and to collect those that also belong on the
// toolbar or in the context menu, then sorts and places the collected ones. The editor must exist
// before this runs, because its signals are connected at the end. The find bar is reached only
// from handlers, when a command runs.
void MainWindow::CreateCommands() {
  menuBar()->setObjectName(QStringLiteral("MainMenu1"));
  popupMenu_ = new QMenu(this);
  popupMenu_->setObjectName(QStringLiteral("PopupMenu1"));
  // Registered by hand because no table row opens the context menu, and Menu() looks names up in
  // this map.
  menus_[QStringLiteral("PopupMenu1")] = popupMenu_;
  tbMain_ = new QToolBar(this);
  tbMain_->setObjectName(QStringLiteral("tbMain"));
  tbMain_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  tbMain_->setIconSize(QSize(16, 16));
  tbMain_->setMovable(false);
  tbMain_->setFloatable(false);
  tbMain_->setContentsMargins(0, 0, 0, 1);
  addToolBar(Qt::TopToolBarArea, tbMain_);

  // Menus created so far, by id. It is needed only while building: later rows find their parent
  // here, and the toolbar finds the menu a button has to drop down.
  std::map<MenuId, QMenu*> menuOf;
  // The pointers to the place and the command refer to rows of the static table, so they stay
  // valid while the vectors grow and are sorted.
  struct Placed {
    const CommandPlace* place;
    QAction* action;
    const Command* command;
  };
  std::vector<Placed> onToolBar, onPopup;
  for (const Command& row : CommandTable()) {
    const QString name = QLatin1String(row.name);
    // Null for a menu of the bar and for an action outside the menus, such as "MenuItem8". For
    // other rows, at() throws when the row that opens the parent menu has not been handled yet, so
    // a row out of order fails at start-up.
    QMenu* parent = row.menu == MenuId::None || row.menu == MenuId::Bar ? nullptr : menuOf.at(row.menu);
    QAction* action = nullptr;
    // A separator needs a real parent menu: parent is used without a test, and it is null for the
    // ids None and Bar.
    if (QLatin1String(row.caption) == QLatin1String(Command::kSeparator)) {
      action = parent->addSeparator();
    } else if (row.opens != MenuId::None && row.menu != MenuId::None) {
      // With a parent the new menu is a submenu, as "mvHL" is in View; without one it goes on the
      // menu bar. A row such as "tbHL", which names a menu to open but has no menu to sit in, does
      // not get here: it becomes a plain action below and borrows the menu that "mvHL" created.
      QMenu* menu = parent != nullptr ? parent->addMenu(Tr(row.caption)) : menuBar()->addMenu(Tr(row.caption));
      menu->setObjectName(name);
      // The menu's own window carries its caption, for a torn-off menu and for assistive tools.
      menu->setWindowTitle(PlainCaption(menu->title()));
      menu->setToolTipsVisible(true);
      menus_[name] = menu;
      // From here on, the rows that name this id as their menu can find it.
      menuOf[row.opens] = menu;
      action = menu->menuAction();
      if (row.hint[0] != '\0') action->setToolTip(Tr(row.hint));
      if (row.run != nullptr) {
        const CommandHandler run = row.run;
        // The handler runs before each showing of the menu, so it can bring the items up to date
        // before the user sees them. It is held by value, as the connection outlives this loop.
        connect(menu, &QMenu::aboutToShow, this, [this, run, action] { RunCommand([&] { run(*this, action); }); });
      }
      // Filled right here, since the highlighter items come from a table of their own and not from
      // command rows.
      if (row.opens == MenuId::Highlight) CreateHighlighterMenu(menu);
      if (row.opens == MenuId::ReopenEncoding || row.opens == MenuId::SaveEncoding) {
        // The two encoding submenus share one builder; the flag is true for reading the file again
        // and false for saving it.
        CreateEncodingMenu(menu, row.opens == MenuId::ReopenEncoding);
      }
    } else {
      action = new QAction(Tr(row.caption), this);
      // Without a hint the tooltip is the caption without its mark, so "MenuItem8" shows "ReOpen".
      action->setToolTip(row.hint[0] != '\0' ? Tr(row.hint) : PlainCaption(Tr(row.caption)));
      // An action without a parent menu still belongs to the window, and it reaches the user
      // through the toolbar or the context menu.
      if (parent != nullptr) parent->addAction(action);
      if (row.run != nullptr) {
        const CommandHandler run = row.run;
        // triggered comes from a user's choice or shortcut, not from setChecked. The check marks
        // set further down therefore run no handler while the window is being built.
        connect(action, &QAction::triggered, this, [this, run, action] { RunCommand([&] { run(*this, action); }); });
      }
    }
    action->setObjectName(name);
    items_[name] = action;
    // Separators have a name and an entry in items_, but no shortcut, text, hint or image.
    if (!action->isSeparator()) {
      action->setShortcut(row.shortcut);
      // The menu bar's menus show the shortcuts; the context menu does not.
      action->setShortcutVisibleInContextMenu(false);
      action->setIconText(PlainCaption(Tr(row.caption)));  // the toolbar shows "..." as written
      action->setProperty(kHintProperty, row.hint[0] != '\0' ? Tr(row.hint) : QString());
      SetImage(action, row.image);
      action->setCheckable((row.flags & kCheckable) != 0);
      // Sets the mark alone. "mvToolBar", for example, starts checked without its handler being
      // run, so the mark has to agree with how the toolbar starts out.
      action->setChecked((row.flags & kChecked) != 0);
    }
    // Menu item, toolbar button and context-menu item of a row are one action, so hiding it hides
    // all of them. "meRun" thus starts with "tbRun" hidden too.
    if ((row.flags & kHidden) != 0) action->setVisible(false);
    if (row.toolbar.name != nullptr) {
      // A second name for the same action, so a change of enabled or checked state made under
      // "mfSave" also shows on "tbSave".
      items_[QLatin1String(row.toolbar.name)] = action;
      onToolBar.push_back({&row.toolbar, action, &row});
    }
    if (row.popup.name != nullptr) {
      items_[QLatin1String(row.popup.name)] = action;
      onPopup.push_back({&row.popup, action, &row});
    }
  }

  // Compares the group first and the order within it second. "tbSave" (1, 3) therefore comes
  // before "tbReOpen" (1, 4), although the ReOpen row stands earlier in the table. std::sort does
  // not keep the order of equal elements, so a pair should not be used twice on the same bar.
  const auto byPlace = [](const Placed& a, const Placed& b) {
    return std::pair(a.place->group, a.place->order) < std::pair(b.place->group, b.place->order);
  };
  std::sort(onToolBar.begin(), onToolBar.end(), byPlace);
  std::sort(onPopup.begin(), onPopup.end(), byPlace);
  for (size_t i = 0; i < onToolBar.size(); ++i) {
    const Placed& p = onToolBar[i];
    // A separator goes where the group number changes, for example between "tbReOpen" in group 1
    // and "tbUndo" in group 2. The test for i keeps one from appearing at the front.
    if (i > 0 && onToolBar[i - 1].place->group != p.place->group) tbMain_->addSeparator();
    tbMain_->addAction(p.action);
    // The toolbar creates the button when the action is added, so it can be asked for only after
    // addAction.
    QWidget* button = tbMain_->widgetForAction(p.action);
    // The button's hint may differ from the menu's; eventFilter shows it.
    button->setProperty(kToolbarHintProperty, Tr(p.place->hint != nullptr ? p.place->hint : p.command->hint));
    button->installEventFilter(this);
    // This applies to "tbHL", whose button drops down the very menu of View > Syntax HighLight, so
    // both show the same items and marks.
    if (p.command->opens != MenuId::None) {
      if (auto* tool = qobject_cast<QToolButton*>(button)) {
        tool->setMenu(menuOf.at(p.command->opens));
        // In this mode a press opens the menu and does not trigger the button's own action. The
        // checked look is therefore not toggled by the press; mvhAutoClick sets it.
        tool->setPopupMode(QToolButton::InstantPopup);
      }
    }
  }
  // Same grouping as on the toolbar. "MenuItem8" in group 1 comes first and "ppExit" in group 4
  // last, whatever their rows' positions.
  for (size_t i = 0; i < onPopup.size(); ++i) {
    if (i > 0 && onPopup[i - 1].place->group != onPopup[i].place->group) popupMenu_->addSeparator();
    popupMenu_->addAction(onPopup[i].action);
  }
  // The status bar's encoding field follows the file's encoding.
  connect(mText_, &EditorControl::fileEncodingChanged, this, [this] { ShowFileEncoding(); });
  // The signal reports later changes; this call fills the field for the encoding in force now.
  ShowFileEncoding();
  // The main keyboard's Ctrl++ (also without Shift, Ctrl+=) and Ctrl+- change the size as the
  // keypad's keys do.
  Item("mvfSzUp")->setShortcuts({CtrlPad(Qt::Key_Plus), Ctrl(Qt::Key_Plus), Ctrl(Qt::Key_Equal)});
  // setShortcuts replaces the whole list, so the keypad key from the table row is repeated. The
  // first key is the primary one, which the menu shows.
  Item("mvfSzDn")->setShortcuts({CtrlPad(Qt::Key_Minus), Ctrl(Qt::Key_Minus)});
  // Makes the editor widget emit customContextMenuRequested for a right click, which the
  // connection below answers with the window's own menu.
  mText_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(mText_, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    // Runs before exec so that the handler can prepare the items before they are seen; passing the
    // context menu as the sender tells it which menu is opening.
    RunCommand([this] { mEditClick(popupMenu_); });
    popupMenu_->exec(mText_->mapToGlobal(pos));
  });
}

// Builds "None", then one item or submenu per entry of kHighlighterItems, and registers each by
// name in items_. Items with a language carry its registry name as a property, which is what the
// click handlers go by. The same menu serves the View menu and the toolbar button.
void MainWindow::CreateHighlighterMenu(QMenu* hl) {
  // Holds "None" and each language entry, submenus included, so that a single one is marked.
  // Variants have groups of their own, which lets "Pascal mode" marks persist beside the language
  // mark.
  highlighterGroup_ = new QActionGroup(this);
  highlighterGroup_->setExclusive(true);
  const auto addItem = [&](QMenu* menu, const QString& name, const QString& caption,
                           void (MainWindow::*click)(QObject*)) {
    // The menu is the item's parent, and mvhVariantClick relies on that to get from a variant to
    // its submenu.
    auto* item = new QAction(caption, menu);
    item->setObjectName(name);
    item->setToolTip(caption);
    item->setProperty(kHintProperty, QString());
    item->setProperty(kImageProperty, static_cast<int>(Image::None));
    // The item passes itself as the sender, since the handlers read their choice from its
    // properties.
    connect(item, &QAction::triggered, this, [this, item, click] { RunCommand([&] { (this->*click)(item); }); });
    menu->addAction(item);
    items_[name] = item;
    return item;
  };
  const auto radio = [this](QAction* a) {
    a->setCheckable(true);
    highlighterGroup_->addAction(a);
    return a;
  };
  // Not passed through radio, so it is neither checkable nor part of the exclusive group.
  addItem(hl, QStringLiteral("mvhAuto"), Tr("Auto"), &MainWindow::mvhAutoClick)->setVisible(false);
  // Marks the item without running mvhAutoClick.
  radio(addItem(hl, QStringLiteral("mvhNone"), Tr("None"), &MainWindow::mvhAutoClick))->setChecked(true);
  items_[QStringLiteral("MenuItem6")] = hl->addSeparator();
  items_[QStringLiteral("MenuItem6")]->setObjectName(QStringLiteral("MenuItem6"));
  for (const HighlighterItem& entry : kHighlighterItems) {
    const QString name = QLatin1String(entry.name);
    // Null both for an entry without a language and for one whose language the registry does not
    // have. Either way the item is still created, so that Item() finds it by name, and is hidden
    // below.
    const Language* language = entry.language != nullptr ? FindLanguage(entry.language) : nullptr;
    const QString caption = language != nullptr ? QString::fromUtf8(language->caption.data(),
                                                                    static_cast<qsizetype>(language->caption.size()))
                                                : QLatin1String(entry.caption);
    QAction* item = nullptr;
    if (!entry.variants.empty()) {
      // Opening the submenu already chooses the highlighter, as a click would.
      QMenu* sub = hl->addMenu(caption);
      sub->setObjectName(name);
      sub->setWindowTitle(caption);
      sub->setToolTipsVisible(true);
      menus_[name] = sub;
      // The submenu's own action stands in for the language item: it takes the check mark and the
      // language property.
      item = sub->menuAction();
      item->setObjectName(name);
      item->setProperty(kHintProperty, QString());
      item->setProperty(kImageProperty, static_cast<int>(Image::None));
      items_[name] = item;
      // Choosing a submenu entry opens it and does not trigger its action, so the showing of the
      // submenu takes the place of the click.
      connect(sub, &QMenu::aboutToShow, this, [this, item] { RunCommand([&] { mvhAutoClick(item); }); });
      // Owned by the submenu and separate from highlighterGroup_, so picking a dialect does not
      // clear the mark of the language.
      auto* group = new QActionGroup(sub);
      for (const VariantItem& v : entry.variants) {
        QAction* a = addItem(sub, QLatin1String(v.name), Tr(v.caption), &MainWindow::mvhVariantClick);
        a->setCheckable(true);
        // Compares addresses, so exactly the first entry of the list is checked.
        a->setChecked(&v == &entry.variants.front());
        a->setProperty(kVariantProperty, QLatin1String(v.variant));
        group->addAction(a);
      }
    } else {
      item = addItem(hl, name, caption, &MainWindow::mvhAutoClick);
    }
    // Hidden entries join the group as well; SelectHighlighterItem then clears their marks along
    // with the others.
    radio(item);
    item->setVisible(language != nullptr);
    if (language != nullptr) {
      item->setProperty(kLanguageProperty,
                        QString::fromUtf8(language->name.data(), static_cast<qsizetype>(language->name.size())));
      // The way back from a language name to its item, under the same name that the item carries
      // as a property.
      languageItems_[std::string(language->name)] = item;
    }
  }
}

// --- highlighter choice

void MainWindow::SelectHighlighterItem(QAction* item) {
  // Sets each mark explicitly instead of leaving it to the group, because an item may be chosen
  // without being triggered: by opening its submenu, or through one of its variants.
  for (QAction* a : highlighterGroup_->actions()) a->setChecked(a == item);
}

// The common path for "None", the language items, an opening submenu and a chosen variant: it
// moves the mark, switches images and toolbar button, gives the editor the highlighter and names
// it in the status bar. A sender that is not an action, null included, changes nothing.
void MainWindow::mvhAutoClick(QObject* sender) {
  auto* item = qobject_cast<QAction*>(sender);
  if (item == nullptr) return;
  SelectHighlighterItem(item);
  // Recognised by the action itself, since "None" carries no language property to look up.
  const bool none = item == Item("mvhNone");
  CustomHighlighter* highlighter =
      none ? nullptr : OwnedHighlighter(item->property(kLanguageProperty).toString().toStdString());
  const Image image = none ? Image::HighlightOff : Image::HighlightOn;
  // The View entry and the toolbar button are two separate actions, unlike other toolbar commands,
  // so both need the new image.
  SetImage(Item("mvHL"), image);
  SetImage(Item("tbHL"), image);
  Item("tbHL")->setChecked(!none);
  // Null detaches the highlighter and leaves plain text.
  mText_->SetHighlighter(highlighter);
  SetHighlighterField(none || highlighter == nullptr ? Tr("Plain text") : PlainCaption(item->text()));
}

// A click on "Delphi" in the Pascal submenu marks it there, attaches the highlighter of the
// submenu's language through mvhAutoClick, and then hands "delphi" to that language's setVariant.
// The variant is set on the highlighter object the window owns, the same one that was just
// attached.
void MainWindow::mvhVariantClick(QObject* sender) {
  auto* item = qobject_cast<QAction*>(sender);
  // The language is known to the submenu's action and not to the variant, hence the step to the
  // parent. An item whose parent is not a menu is ignored.
  auto* menu = item != nullptr ? qobject_cast<QMenu*>(item->parent()) : nullptr;
  if (menu == nullptr) return;
  for (QAction* a : menu->actions()) a->setChecked(a == item);
  // Passes the submenu's action because that is the member of highlighterGroup_ and the holder of
  // the language name.
  mvhAutoClick(menu->menuAction());
  const std::string name = menu->menuAction()->property(kLanguageProperty).toString().toStdString();
  const Language* language = FindLanguage(name);
  CustomHighlighter* highlighter = OwnedHighlighter(name);
  // Without a registered language, a variant function or an owned highlighter there is nothing to
  // set, and the marks made above stay.
  if (language != nullptr && language->setVariant != nullptr && highlighter != nullptr) {
    language->setVariant(*highlighter, item->property(kVariantProperty).toString().toStdString());
  }
}

}  // namespace ostrel
