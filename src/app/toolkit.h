// What the window needs from the desktop: message boxes, dialogs, clipboard, processes, screen
// and command line. The window talks only to this interface, so tests can answer every question
// and dialog without a person.
#pragma once

#include <QFont>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;
class QPrinter;

namespace ostrel {

class Toolkit {
 public:
  enum class Answer { Yes, No, Cancel };

  virtual ~Toolkit() = default;

  // Modal boxes.
  virtual Answer Question(QWidget* parent, const QString& text, const QString& caption) = 0;
  // The question before a changed text is given up: Yes, No or Cancel, where Esc and closing the
  // box are Cancel.
  virtual Answer SaveQuestion(QWidget* parent, const QString& text, const QString& caption) = 0;
  // A question whose two or three answers are named by `buttons` (Yes, No, Cancel in that order);
  // `defaultButton` is the one Enter takes; Esc and closing the box take the last.
  virtual Answer Choice(QWidget* parent, const QString& text, const QString& caption, const QStringList& buttons,
                        int defaultButton) = 0;
  virtual void Information(QWidget* parent, const QString& text, const QString& caption) = 0;
  virtual void PlainMessage(QWidget* parent, const QString& text) = 0;
  virtual void ErrorMessage(QWidget* parent, const QString& text) = 0;

  // Dialogs; an empty path or no font means cancelled. Filters are "description|pattern;pattern|...".
  virtual QString OpenDialog(QWidget* parent, const QString& title, const QString& folder, const QString& filter) = 0;
  virtual QString SaveDialog(QWidget* parent, const QString& filter, const QString& defaultExtension,
                             const QString& path) = 0;
  // A save dialog with a title of its own that leaves the question about replacing a file to the
  // caller; the plain save dialog by default.
  virtual QString ExportDialog(QWidget* parent, const QString& /*title*/, const QString& filter,
                               const QString& defaultExtension, const QString& path) {
    return SaveDialog(parent, filter, defaultExtension, path);
  }
  virtual std::optional<QFont> FontDialog(QWidget* parent, const QFont& font) = 0;
  virtual bool PrintDialog(QWidget* parent, QPrinter& printer) = 0;

  virtual bool ClipboardHasText() = 0;
  // Starts a program without waiting for it.
  virtual bool StartProcess(const QString& program, const QStringList& arguments, const QString& folder) = 0;
  // The full path of a program found on the search path; empty when there is none.
  virtual QString FindProgram(const QString& name) = 0;
  // Opens a file with the desktop's handler for its type.
  virtual bool OpenDocument(const QString& path) = 0;
  virtual QSize ScreenSize() = 0;
  // The areas of the desktop's screens a window may take (without panels).
  virtual QList<QRect> ScreenGeometries();
  // Full path of the running executable.
  virtual QString ProgramPath() = 0;
  // The first command-line argument; empty when there is none.
  virtual QString FirstArgument() = 0;
  // Every file named on the command line, the first one included.
  virtual QStringList Arguments();
  // Asks for a line number from 1 to `count`, proposing `current`; none when cancelled.
  virtual std::optional<int> AskLineNumber(QWidget* parent, int current, int count);
};

// The dialog filter "description|pattern;pattern|..." in Qt's form "description (pattern pattern);;...".
[[nodiscard]] QString QtFilter(const QString& filter);

class QtToolkit : public Toolkit {
 public:
  explicit QtToolkit(QStringList arguments) : arguments_(std::move(arguments)) {}

  Answer Question(QWidget* parent, const QString& text, const QString& caption) override;
  Answer SaveQuestion(QWidget* parent, const QString& text, const QString& caption) override;
  Answer Choice(QWidget* parent, const QString& text, const QString& caption, const QStringList& buttons,
                int defaultButton) override;
  void Information(QWidget* parent, const QString& text, const QString& caption) override;
  void PlainMessage(QWidget* parent, const QString& text) override;
  void ErrorMessage(QWidget* parent, const QString& text) override;
  QString OpenDialog(QWidget* parent, const QString& title, const QString& folder, const QString& filter) override;
  QString SaveDialog(QWidget* parent, const QString& filter, const QString& defaultExtension,
                     const QString& path) override;
  QString ExportDialog(QWidget* parent, const QString& title, const QString& filter, const QString& defaultExtension,
                       const QString& path) override;
  std::optional<QFont> FontDialog(QWidget* parent, const QFont& font) override;
  bool PrintDialog(QWidget* parent, QPrinter& printer) override;
  bool ClipboardHasText() override;
  bool StartProcess(const QString& program, const QStringList& arguments, const QString& folder) override;
  QString FindProgram(const QString& name) override;
  bool OpenDocument(const QString& path) override;
  QSize ScreenSize() override;
  QString ProgramPath() override;
  QString FirstArgument() override { return arguments_.isEmpty() ? QString() : arguments_.first(); }
  QStringList Arguments() override { return arguments_; }

 private:
  QString SaveDialogWith(QWidget* parent, const QString& title, const QString& filter,
                         const QString& defaultExtension, const QString& path, bool confirmOverwrite);
  // A dialog given no folder starts in the last folder a dialog was left in.
  [[nodiscard]] QString StartFolder(const QString& folder) const;
  void Remember(const QString& chosenPath);

  QString lastFolder_;
  QStringList arguments_;
};

}  // namespace ostrel
