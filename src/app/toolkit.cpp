/*
 * Puts the application's dialogs, clipboard, process and screen requests into Qt calls and turns
 * the results into plain values, so callers see an answer, a path or an empty result instead of a
 * widget. The dialogs are modal and return when the user is done. The file dialogs share
 * `lastFolder_`: an accepted one stores the folder of its file, and the next one starts there when
 * its caller names no folder.
 */
#include "app/toolkit.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>

#include "app/translate.h"

namespace ostrel {

// The dialog keeps the number within 1 to `count`; cancelling gives no value, so it cannot be
// mistaken for a line.
std::optional<int> Toolkit::AskLineNumber(QWidget* parent, int current, int count) {
  bool ok = false;
  const int line =
      QInputDialog::getInt(parent, Tr("Go to line"), Tr("Line number (1 - %1):").arg(count), current, 1, count, 1, &ok);
  if (!ok) return std::nullopt;
  return line;
}

QStringList Toolkit::Arguments() {
  const QString first = FirstArgument();
  return first.isEmpty() ? QStringList() : QStringList{first};
}

// These are the areas left free by panels and taskbars, unlike the full size from ScreenSize.
QList<QRect> Toolkit::ScreenGeometries() {
  QList<QRect> areas;
  for (const QScreen* screen : QGuiApplication::screens()) areas << screen->availableGeometry();
  return areas;
}

// Takes descriptions and patterns in turn, split by bars: "Text|*.txt;*.md|All|*" becomes "Text
// (*.txt *.md);;All (*)". A last description without patterns is dropped, and an empty filter
// stays empty.
QString QtFilter(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList entries;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    // Qt reads the patterns from the last parentheses of an entry, so they always go in their own.
    entries << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
  }
  return entries.join(QStringLiteral(";;"));
}

// Whatever is not an explicit Yes, closing the box included, counts as No.
Toolkit::Answer QtToolkit::Question(QWidget* parent, const QString& text, const QString& caption) {
  return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) ==
                 QMessageBox::Yes
             ? Answer::Yes
             : Answer::No;
}

Toolkit::Answer QtToolkit::SaveQuestion(QWidget* parent, const QString& text, const QString& caption) {
  switch (QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                QMessageBox::Yes)) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    // Closing the box lands here too, so a dismissed question is not taken for a decision about
    // the text.
    default: return Answer::Cancel;
  }
}

// The answer follows the position in `buttons`: first Yes, second No, any later one Cancel. With
// three buttons, closing the box picks the last and gives Cancel; with two it gives No. An empty
// list gives Cancel without showing anything.
Toolkit::Answer QtToolkit::Choice(QWidget* parent, const QString& text, const QString& caption,
                                  const QStringList& buttons, int defaultButton) {
  QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, parent);
  QList<QPushButton*> pushButtons;
  for (qsizetype i = 0; i < buttons.size(); ++i) {
    // Qt may arrange buttons by role in the platform's order, so the result is looked up in
    // `pushButtons` and not by place on the screen.
    pushButtons << box.addButton(buttons[i], i == 0 ? QMessageBox::AcceptRole
                                                    : (i + 1 == buttons.size() ? QMessageBox::RejectRole
                                                                               : QMessageBox::DestructiveRole));
  }
  if (pushButtons.isEmpty()) return Answer::Cancel;
  // An index outside the list makes the last button the default.
  box.setDefaultButton(pushButtons.value(defaultButton, pushButtons.last()));
  box.setEscapeButton(pushButtons.last());
  box.exec();
  const auto index = pushButtons.indexOf(static_cast<QPushButton*>(box.clickedButton()));
  // No clicked button counts as the last one, in line with the escape button.
  const qsizetype chosen = index < 0 ? pushButtons.size() - 1 : index;
  return chosen == 0 ? Answer::Yes : (chosen == 1 ? Answer::No : Answer::Cancel);
}

void QtToolkit::Information(QWidget* parent, const QString& text, const QString& caption) {
  QMessageBox::information(parent, caption, text);
}

void QtToolkit::PlainMessage(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok, parent);
  box.exec();
}

void QtToolkit::ErrorMessage(QWidget* parent, const QString& text) {
  QMessageBox::critical(parent, QApplication::applicationName(), text);
}

// A folder of "." says no more than an empty one and also falls back to the last folder, then to
// the current directory.
QString QtToolkit::StartFolder(const QString& folder) const {
  if (!folder.isEmpty() && folder != QLatin1String(".")) return folder;
  return !lastFolder_.isEmpty() ? lastFolder_ : QDir::currentPath();
}

// Keeps the folder and not the file: "/a/b.txt" leaves "/a". An empty path leaves the earlier
// folder in place.
void QtToolkit::Remember(const QString& chosenPath) {
  if (!chosenPath.isEmpty()) lastFolder_ = QFileInfo(chosenPath).absolutePath();
}

QString QtToolkit::OpenDialog(QWidget* parent, const QString& title, const QString& folder, const QString& filter) {
  QFileDialog dialog(parent, title, StartFolder(folder), QtFilter(filter));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setViewMode(QFileDialog::Detail);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // Cancelling returns an empty path and leaves the remembered folder alone.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  Remember(dialog.selectedFiles().first());
  return dialog.selectedFiles().first();
}

QString QtToolkit::SaveDialogWith(QWidget* parent, const QString& title, const QString& filter,
                                  const QString& defaultExtension, const QString& path, bool confirmOverwrite) {
  // A name without a folder (an untitled text) is proposed in the last folder used.
  QString start = path;
  if (start.isEmpty() || QFileInfo(start).isRelative()) {
    // Only the file name of a relative path survives: "sub/a.txt" with "/docs" as last folder
    // proposes "/docs/a.txt".
    start = QDir(StartFolder({})).filePath(QFileInfo(path).fileName());
  }
  QFileDialog dialog(parent, title, start, QtFilter(filter));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // Qt's option is the negative one, hence the inversion.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !confirmOverwrite);
  QString suffix = defaultExtension;
  if (suffix.startsWith(QLatin1Char('.'))) suffix.remove(0, 1);
  // The dialog adds this to a name typed without an extension; ".txt" is passed as "txt".
  dialog.setDefaultSuffix(suffix);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  Remember(dialog.selectedFiles().first());
  return dialog.selectedFiles().first();
}

QString QtToolkit::SaveDialog(QWidget* parent, const QString& filter, const QString& defaultExtension,
                              const QString& path) {
  // With no title given, the dialog shows Qt's own caption.
  return SaveDialogWith(parent, QString(), filter, defaultExtension, path, true);
}

QString QtToolkit::ExportDialog(QWidget* parent, const QString& title, const QString& filter,
                                const QString& defaultExtension, const QString& path) {
  // The dialog does not ask before an existing file is chosen, so the returned path may name one.
  return SaveDialogWith(parent, title, filter, defaultExtension, path, false);
}

std::optional<QFont> QtToolkit::FontDialog(QWidget* parent, const QFont& font) {
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, font, parent);
  // On cancel Qt hands back the initial font, so only `ok` tells a choice from a refusal.
  if (!ok) return std::nullopt;
  return chosen;
}

// Accepting stores the user's settings in `printer`; the printing itself is left to the caller.
bool QtToolkit::PrintDialog(QWidget* parent, QPrinter& printer) {
  QPrintDialog dialog(&printer, parent);
  return dialog.exec() == QDialog::Accepted;
}

bool QtToolkit::ClipboardHasText() {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  return data != nullptr && data->hasText();
}

// The program runs on independently of this one. True means that it started, and says nothing
// about how it ends.
bool QtToolkit::StartProcess(const QString& program, const QStringList& arguments, const QString& folder) {
  return QProcess::startDetached(program, arguments, folder);
}

// Searches the PATH; the result is empty when nothing executable is found.
QString QtToolkit::FindProgram(const QString& name) { return QStandardPaths::findExecutable(name); }

// Building the URL from a local path escapes characters such as "#" that would otherwise have a
// meaning in a URL.
bool QtToolkit::OpenDocument(const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); }

QSize QtToolkit::ScreenSize() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // The fixed size stands in when no screen is connected.
  return screen != nullptr ? screen->size() : QSize(1024, 768);
}

QString QtToolkit::ProgramPath() { return QCoreApplication::applicationFilePath(); }

}  // namespace ostrel
