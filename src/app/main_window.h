// The program's one window: menus, context menu, toolbar and status bar, the window state, the
// start-up and close sequences, and the commands behind the items.
#pragma once

#include <QMainWindow>
#include <QMap>
#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/document_file.h"
#include "app/toolkit.h"
#include "ostrel_version.h"

class QAction;
class QActionGroup;
class QDockWidget;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QProcess;
class QTemporaryDir;
class QTimer;
class QToolBar;

namespace ostrel {

class CustomHighlighter;
class EditorControl;
class HtmlExporter;
class FindBar;
class HistoryFiles;
class RecoveryJournal;
struct RecoveredText;

inline constexpr const char* kProgramTitle = "Ostrel v" OSTREL_VERSION;
inline constexpr const char* kProgramAuthor = " by Wexdrol";
inline constexpr const char* kNoFileName = "unknown.txt";

// Name parts of a path; "/" and "\" both separate folders.
[[nodiscard]] QString FolderPart(const QString& path);
[[nodiscard]] QString FileNamePart(const QString& path);
// From the last "." of the file-name part, dot included; empty when the name has no dot or its
// only dot is its first character (".profile").
[[nodiscard]] QString ExtensionOf(const QString& path);
// Lower-cases the letters A to Z only.
[[nodiscard]] QString LowerAscii(const QString& text);
// `text` as one word for bash, whatever characters it holds.
[[nodiscard]] QString ShellQuote(const QString& text);
// The lines of the script that compiles and starts the Java source `fileName` from the copy of
// its text in `buildFolder`, where the classes go too; `javac` and `java` are the programs' paths.
// With `pause` the script waits for a key at the end (a terminal window stays open to be read).
[[nodiscard]] QStringList JavaRunScript(const QString& fileName, const QString& buildFolder, const QString& javac,
                                        const QString& java, bool pause);
// What the status bar's position, selection and line-end fields show for the editor's caret,
// selection and text ("Ln 3, Col 5", "Sel 10 (3 lines)" or empty, "CRLF"). Each costs at most the
// current line or a megabyte of selection, never the whole text.
struct StatusFieldTexts {
  QString position, selection, lineEnd;
};
[[nodiscard]] StatusFieldTexts StatusFieldsOf(const EditorControl& editor);
// The name Export to HTML proposes for the open file `fileName`: never that file itself.
[[nodiscard]] QString ExportSuggestion(const QString& fileName);

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(Toolkit& toolkit, QWidget* parent = nullptr);
  ~MainWindow() override;

  // --- window state
  [[nodiscard]] const QString& FileName() const { return fileName_; }
  [[nodiscard]] bool TextChanged() const { return textChanged_; }
  [[nodiscard]] const QString& ProgramDir() const { return programDir_; }
  [[nodiscard]] EditorControl* mText() const { return mText_; }
  [[nodiscard]] QString StatusText() const;
  // The permanent fields on the right of the status bar: "Position", "Selection", "Encoding",
  // "LineEnd", "Highlighter".
  [[nodiscard]] QLabel* StatusField(const QString& name) const;
  // The encoding the text is read and written in, as the status bar names it ("UTF-8" by default).
  void SetEncodingField(const QString& name);
  // Brings the position, selection and line-end fields up to date (they follow every caret move
  // and edit on their own once the window paints).
  void UpdateStatusFields();
  // Where Run shows the output of a program started without a terminal window.
  [[nodiscard]] QDockWidget* RunPanel() const { return runPanel_; }
  [[nodiscard]] QPlainTextEdit* RunOutput() const { return runOutput_; }
  [[nodiscard]] QProcess* RunProcess() const { return runProcess_; }
  // The application title shown by the desktop for the program.
  [[nodiscard]] QString ApplicationTitle() const { return windowIconText(); }

  // Menu items, toolbar buttons and menus by their component names ("mfOpen", "tbSave", "mFile").
  // A toolbar button or context-menu item finds the action of its command ("tbSave" is "mfSave").
  [[nodiscard]] QAction* Item(const QString& name) const;
  [[nodiscard]] QMenu* Menu(const QString& name) const;
  [[nodiscard]] QMenu* PopupMenu() const { return popupMenu_; }
  [[nodiscard]] QToolBar* ToolBar() const { return tbMain_; }
  // The recent-files list in the File menu.
  [[nodiscard]] HistoryFiles* HFiles() const { return HFiles_; }
  // The find and replace bar under the editor.
  [[nodiscard]] FindBar* FindBarWidget() const { return findBar_; }
  // The highlighter the window owns for a registry language name; null when it has none.
  [[nodiscard]] CustomHighlighter* OwnedHighlighter(const std::string& language) const;
  // The combined filter of the Open and Save As dialogs.
  [[nodiscard]] QString SumFilter() const;
  // The exporter of Export to HTML, with the settings the window gives it.
  [[nodiscard]] HtmlExporter* sExpHtml() const { return sExpHtml_.get(); }

  // --- handlers, with the sender a menu item (or null for the window itself)
  void mFileClick();
  void mEditClick(QObject* sender);
  void mvFontClick();
  void mfNewClick(QObject* sender);
  void mfOpenClick(QObject* sender);
  void mfReOpenClick(QObject* sender);
  // False when the text was neither saved nor given up (a cancelled Save As, a failed write).
  bool mfSaveClick(QObject* sender);
  bool mfSaveAsClick(QObject* sender);
  void mfExpHtmlClick(QObject* sender);
  void meCopyHtmlClick(QObject* sender);
  void mfPrintClick(QObject* sender);
  void mfExitClick(QObject* sender);
  void meRunClick(QObject* sender);
  void mvfFontClick(QObject* sender);
  void mvfSzUpClick(QObject* sender);
  void mhAboutClick(QObject* sender);
  void mvhAutoClick(QObject* sender);
  // A Pascal compiler mode or an SQL dialect: attaches the language's highlighter and sets the variant.
  void mvhVariantClick(QObject* sender);
  void FormDropFiles(const QStringList& paths);
  void msGoToLineClick(QObject* sender);
  void HFilesClickHistoryItem(HistoryFiles* sender, QAction* item, const QString& fileName);
  void mTextChange();
  // Compares the file on disk with what was read or written last, and reacts to a change (run when
  // the window becomes active again).
  void CheckDisk();
  // Offers the recovery records that no live window holds (only those of `path` when given): run at
  // start-up and when a file is opened.
  void OfferRecovery(const QString& path = {});
  // The recovery record of the text on screen; null when recovery is off.
  [[nodiscard]] RecoveryJournal* Recovery() const { return recovery_.get(); }
  // Puts every edit so far into the recovery record on disk and waits for it.
  void SyncRecovery();
  // View > Encoding: the file read again in the chosen encoding; the text saved in it.
  void mveReopenClick(QObject* sender);
  void mveSaveClick(QObject* sender);

  // The text of the status bar's encoding field.
  [[nodiscard]] QString EncodingField() const;

  // Runs a command; an error that escapes it is shown in an error box and the window stays open.
  void RunCommand(const std::function<void()>& command);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateHighlighters();
  // The commands of the menus, the toolbar and the context menu, one row each.
  static std::span<const Command> CommandTable();
  void CreateCommands();
  void CreateHighlighterMenu(QMenu* menu);
  void CreateEncodingMenu(QMenu* menu, bool reopen);
  void mvEncClick();
  void ShowFileEncoding();
  // Before a save: true when every character of the text fits the file's encoding, or when the
  // user, told which line holds one that does not, chose to save in UTF-8 instead.
  bool FitsFileEncoding();
  void CreateHistoryFiles();
  void FormCreate();
  void SetImage(QAction* action, Image image);
  // Adds `line` as a new last line of the text.
  void InsertLine(const QString& line);
  void SetStatus(const QString& text);
  void SetHighlighterField(const QString& name);
  // The folder the Open dialog starts in: the current file's, or none (the last one used).
  [[nodiscard]] QString DialogFolder() const;
  void RunJava();
  void StartInPanel(const QString& script);
  void SetCaptionStandard();
  void SetRunVisible(bool visible);
  // Opens `path` (the name the user chose); a refusal leaves name, text and list as they were.
  bool OpenPath(const QString& path, bool clearsTextChanged);
  // The text on screen was read from or written to the file, which now looks like `identity`.
  void FileLoaded(const DiskIdentity& identity);
  // Reads FileName again; `keepView` keeps caret and scroll (a reload after another program's change).
  void ReloadFromDisk(bool keepView);
  // Sets every command's enabled state from the text and the window state.
  void UpdateCommandStates();
  // Starts the record before the first edit; `inserted` is an insertion already in the text.
  void StartRecovery(long insertedAt = 0, std::string_view inserted = {});
  // An edit in logical positions: a delete of `length` bytes, or (length 0) an insert.
  void RecordEdit(long position, long length, std::string_view inserted);
  void FlushRecovery();
  // The text on screen now matches its file (or was given up): its recovery record goes.
  void DropRecovery();
  void RestoreRecovered(const RecoveredText& recovered);
  // Loads fileName_ into the text, asking first about a file larger than half of the free memory
  // and showing progress for a slow load. False with `error` empty when the user declined the file
  // (the text is as it was) or stopped the load (`stopped`; the text is then empty).
  bool LoadWithProgress(QString* error, bool* stopped);
  // Export to HTML into the file at `path`, the questions asked; `error` says why it failed.
  enum class ExportEnd : std::uint8_t { Written, Aborted, Cancelled, Failed };
  ExportEnd ExportToFile(const QString& path, QString* error);
  // After a stopped load: a new, untitled text, so that nothing is ever saved over the file.
  void AfterStoppedLoad(const QString& path);
  bool SaveWithQuestion();
  bool SaveToFileName();
  void SelectHighlighterItem(QAction* item);
  void AddToHistory(const QString& fileName);
  [[nodiscard]] bool IsRunExtension(const QString& fileName) const;

  Toolkit& toolkit_;
  EditorControl* mText_ = nullptr;
  QToolBar* tbMain_ = nullptr;
  QLabel* statusLabel_ = nullptr;
  QLabel* positionField_ = nullptr;
  QLabel* selectionField_ = nullptr;
  QLabel* encodingField_ = nullptr;
  QLabel* lineEndField_ = nullptr;
  QLabel* highlighterField_ = nullptr;
  QTimer* statusTimer_ = nullptr;
  QDockWidget* runPanel_ = nullptr;
  QPlainTextEdit* runOutput_ = nullptr;
  QProcess* runProcess_ = nullptr;
  // Private folders of the runs so far, removed with the window.
  std::vector<std::unique_ptr<QTemporaryDir>> runFolders_;
  // Export to HTML with no highlighter attached writes the text as one plain token per line.
  std::unique_ptr<CustomHighlighter> plainExport_;
  QMenu* popupMenu_ = nullptr;
  HistoryFiles* HFiles_ = nullptr;
  FindBar* findBar_ = nullptr;
  QActionGroup* highlighterGroup_ = nullptr;
  QMap<QString, QAction*> items_;
  QMap<QString, QMenu*> menus_;
  // Registry language name → its View > Syntax HighLight item.
  std::map<std::string, QAction*> languageItems_;
  std::map<std::string, std::unique_ptr<CustomHighlighter>> highlighters_;
  std::unique_ptr<HtmlExporter> sExpHtml_;

  QString fileName_;
  bool textChanged_ = false;
  QString programDir_;
  bool closeConfirmed_ = false;
  // The file as last read or written; what the user was last asked about; whether it was deleted.
  DiskIdentity disk_;
  DiskIdentity diskAsked_;
  bool deletedNoted_ = false;
  bool fileDeleted_ = false;
  bool checkingDisk_ = false;
  std::unique_ptr<RecoveryJournal> recovery_;
  QTimer* recoveryTimer_ = nullptr;
  bool offeringRecovery_ = false;
  bool recoveryOffNoted_ = false;
};

}  // namespace ostrel
