// A toolkit that answers from a script and records what the window asked, so every dialog path
// can be tested without a person.
#pragma once

#include <QMap>
#include <QPrinter>
#include <QStringList>
#include <deque>

#include "app/toolkit.h"

namespace ostrel::test {

class ScriptedToolkit : public Toolkit {
 public:
  std::deque<Answer> answers;     // for Question, SaveQuestion and Choice, in order; unscripted: No
  std::deque<QString> openPaths;  // for OpenDialog; empty string = Cancel
  std::deque<QString> savePaths;  // for SaveDialog; empty string = Cancel
  std::optional<QFont> font;      // for FontDialog; none = Cancel
  bool printOk = false;
  QString printTo;  // with printOk: the PDF file the print dialog chose
  bool clipboardHasText = true;
  QSize screen{1000, 800};
  QString programPath = QStringLiteral("/opt/ostrel/bin/ostrel");
  QString firstArgument;
  QStringList log;  // "kind|caption|text" for each box and dialog
  QStringList started;
  QList<QStringList> startedCalls;  // program followed by its arguments, one per start
  QMap<QString, QString> programs;  // name → path for FindProgram; missing = not installed
  QStringList opened;               // documents handed to the desktop

  Answer Question(QWidget*, const QString& text, const QString& caption) override {
    log << QStringLiteral("question|%1|%2").arg(caption, text);
    if (answers.empty()) {
      log << QStringLiteral("unscripted question");
      return Answer::No;
    }
    Answer a = answers.front();
    answers.pop_front();
    return a;
  }
  Answer SaveQuestion(QWidget* w, const QString& text, const QString& caption) override {
    return Question(w, text, caption);
  }
  Answer Choice(QWidget* w, const QString& text, const QString& caption, const QStringList& buttons,
                int defaultButton) override {
    log << QStringLiteral("choice|%1|%2").arg(buttons.join(QLatin1Char('/'))).arg(defaultButton);
    return Question(w, text, caption);
  }
  void Information(QWidget*, const QString& text, const QString& caption) override {
    log << QStringLiteral("information|%1|%2").arg(caption, text);
  }
  void PlainMessage(QWidget*, const QString& text) override { log << QStringLiteral("message||%1").arg(text); }
  void ErrorMessage(QWidget*, const QString& text) override { log << QStringLiteral("error||%1").arg(text); }
  QString OpenDialog(QWidget*, const QString& title, const QString& folder, const QString& filter) override {
    log << QStringLiteral("open|%1|%2").arg(title, folder);
    lastFilter = filter;
    if (openPaths.empty()) return {};
    QString p = openPaths.front();
    openPaths.pop_front();
    return p;
  }
  QString SaveDialog(QWidget*, const QString& filter, const QString& defaultExtension, const QString&) override {
    log << QStringLiteral("save|%1|").arg(defaultExtension);
    lastFilter = filter;
    if (savePaths.empty()) return {};
    QString p = savePaths.front();
    savePaths.pop_front();
    return p;
  }
  QString ExportDialog(QWidget*, const QString& title, const QString& filter, const QString& defaultExtension,
                       const QString& path) override {
    log << QStringLiteral("export|%1|%2|%3").arg(title, defaultExtension, path);
    lastFilter = filter;
    if (savePaths.empty()) return {};
    QString p = savePaths.front();
    savePaths.pop_front();
    return p;
  }
  std::optional<QFont> FontDialog(QWidget*, const QFont&) override {
    log << QStringLiteral("font||");
    return font;
  }
  bool PrintDialog(QWidget*, QPrinter& printer) override {
    log << QStringLiteral("print||");
    if (printOk && !printTo.isEmpty()) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(printTo);
    }
    return printOk;
  }
  bool ClipboardHasText() override { return clipboardHasText; }
  bool StartProcess(const QString& program, const QStringList& arguments, const QString&) override {
    started << program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
    startedCalls << (QStringList{program} + arguments);
    return true;
  }
  QString FindProgram(const QString& name) override { return programs.value(name); }
  bool OpenDocument(const QString& path) override {
    opened << path;
    return true;
  }
  QSize ScreenSize() override { return screen; }
  QString ProgramPath() override { return programPath; }
  QString FirstArgument() override { return firstArgument; }
  // Every file on the command line; empty: firstArgument alone.
  QStringList Arguments() override { return arguments.isEmpty() ? Toolkit::Arguments() : arguments; }
  QStringList arguments;
  std::optional<int> AskLineNumber(QWidget*, int current, int count) override {
    log << QStringLiteral("line|%1|%2").arg(current).arg(count);
    if (lines.empty()) return std::nullopt;
    const int line = lines.front();
    lines.pop_front();
    return line;
  }
  std::deque<int> lines;  // for AskLineNumber; none left = Cancel

  QString lastFilter;
};

}  // namespace ostrel::test
