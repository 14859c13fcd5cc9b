// The window's commands that hand the text to something outside the editor (Export to HTML, Run,
// Print), and opening a file of every language the registry offers.
#include <QAction>
#include <QFile>
#include <QProcess>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QtTest>

#include "app/editor_control.h"
#include "app/fold_levels.h"
#include "app/main_window.h"
#include "highlight/fold_highlighter.h"
#include "highlight/lang/registry.h"
#include "scripted_toolkit.h"

using namespace ostrel;
using ostrel::test::ScriptedToolkit;
using Answer = Toolkit::Answer;

namespace {

QString WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return {};
  f.write(bytes);
  return path;
}

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The command-line tool sits beside this test's build tree.
QString HighlightTool() { return QStringLiteral(OSTREL_HIGHLIGHT_PATH); }

QByteArray ToolHtml(const QString& file) {
  QProcess p;
  p.start(HighlightTool(), {QStringLiteral("--format"), QStringLiteral("html"), file});
  if (!p.waitForFinished(30000)) return "timeout";
  return p.readAllStandardOutput();
}

}  // namespace

class WindowCommandsTest : public QObject {
  Q_OBJECT

 private slots:
  void ExportWritesTheBytesOfTheCommandLineTool();
  void ExportAbortsSilentlyAndReportsWithoutFile();
  void RunJavaWritesAQuotedScript_data();
  void RunJavaWritesAQuotedScript();
  void RunJavaFromAThreeCharacterFolder();
  void RunJavaScriptThatCannotBeWrittenStartsNothing();
  void RunPageSavesFirstAndOpensIt();
  void PrintToPdfAndItsErrorPath();
  void EveryLanguageAttachesAndColours();
  void CopyAsHtmlPutsColouredAndPlainTextOnTheClipboard();
};

void WindowCommandsTest::ExportWritesTheBytesOfTheCommandLineTool() {
  QTemporaryDir dir;
  struct Case {
    const char* name;
    QByteArray text;
  };
  const Case cases[] = {
      {"a.ini", "; comment <&>\r\n[Section]\r\nkey = \"value\"\r\n\r\n"},
      {"u.pas",
       "unit U;\n{$mode objfpc}\ninterface\ntype\n  TA = class\n    procedure P; // note\n  end;\nimplementation\n"
       "procedure TA.P;\nbegin\n  case 1 of\n    1: Writeln('x');\n  end;\nend;\nend.\n"},
      {"m.cpp", "#include <x>\nint main() { /* a\n b */ return 0x1F; }\n\tno final line end"},
      {"s.java", "class S { String s = \"\\u00e9 é\"; }\n"},
  };
  for (const Case& c : cases) {
    const QString path = WriteFile(dir.filePath(QString::fromLatin1(c.name)), c.text);
    ScriptedToolkit tk;
    MainWindow w(tk);
    tk.openPaths = {path};
    w.Item("mfOpen")->trigger();
    QVERIFY2(w.mText()->Highlighter() != nullptr, c.name);
    const QString out = dir.filePath(QString::fromLatin1(c.name) + ".html");
    tk.savePaths = {out};
    w.Item("mfExpHtml")->trigger();
    QCOMPARE(tk.log.last(), QStringLiteral("save|.html|"));
    QCOMPARE(tk.lastFilter, QStringLiteral("HTML documents (*.htm,*.html)|*.htm;*.html|All files (*.*)|*.*"));
    const QByteArray want = ToolHtml(path);
    QVERIFY2(want.startsWith("<pre><code>"), c.name);
    QCOMPARE(ReadFile(out), want);
    QCOMPARE(w.StatusText(), "File " + path + " was exported to " + out);
    // The editor's own text and styles are untouched by the export's scan.
    QCOMPARE(QByteArray::fromStdString(w.mText()->Bytes()), c.text);
  }
}

void WindowCommandsTest::ExportAbortsSilentlyAndReportsWithoutFile() {
  QTemporaryDir dir;
  ScriptedToolkit tk;
  MainWindow w(tk);
  const QString out = dir.filePath("x.html");
  // No highlighter attached: nothing is written and the status bar keeps its text.
  w.mText()->SetBytes("plain text\n");
  const QString status = w.StatusText();
  tk.savePaths = {out};
  w.Item("mfExpHtml")->trigger();
  QVERIFY(!QFile::exists(out));
  QCOMPARE(w.StatusText(), status);
  // Cancel writes nothing either.
  w.Item("mvhIni")->trigger();
  w.Item("mfExpHtml")->trigger();
  QVERIFY(!QFile::exists(out));
  // A text without a file of its own is reported as unknown.txt.
  w.mText()->SetBytes("[a]\n");
  tk.savePaths = {out};
  w.Item("mfExpHtml")->trigger();
  QVERIFY(ReadFile(out).startsWith("<pre><code>"));
  QCOMPARE(w.StatusText(), "File unknown.txt was exported to " + out);
  // A write that fails is an error box; the status bar keeps its text.
  tk.savePaths = {dir.filePath("no/such/folder/x.html")};
  w.Item("mfExpHtml")->trigger();
  QVERIFY(tk.log.last().startsWith("error||"));
  QCOMPARE(w.StatusText(), "File unknown.txt was exported to " + out);
}

void WindowCommandsTest::RunJavaWritesAQuotedScript_data() {
  QTest::addColumn<QString>("folder");
  QTest::addColumn<QString>("quoted");
  QTest::addColumn<QString>("file");
  QTest::addColumn<QString>("base");
  QTest::newRow("plain") << "u"
                         << "u"
                         << "Main.java"
                         << "Main";
  QTest::newRow("hostile folder") << "a b; rm -rf x"
                                  << "a b; rm -rf x"
                                  << "Main.java"
                                  << "Main";
  QTest::newRow("quotes and expansions") << "it's $(touch y) `z` \"q\""
                                         << "it'\\''s $(touch y) `z` \"q\""
                                         << "M'a$x.JAVA"
                                         << "M'\\''a$x";
}

void WindowCommandsTest::RunJavaWritesAQuotedScript() {
  QFETCH(QString, folder);
  QFETCH(QString, quoted);
  QFETCH(QString, file);
  QFETCH(QString, base);
  QTemporaryDir root;
  QVERIFY(QDir(root.path()).mkpath(folder));
  const QString dir = root.path() + '/' + folder + '/';
  const QString path = WriteFile(dir + file, "class Main {}\n");
  ScriptedToolkit tk;
  MainWindow w(tk);
  tk.openPaths = {path};
  w.Item("mfOpen")->trigger();
  w.meRunClick(w.Item("meRun"));
  const QString script = dir + file.left(file.lastIndexOf('.')) + ".sh";
  const QString qdir = "'" + root.path() + '/' + quoted + "/'";
  const QString qfile = "'" + QString(file).replace("'", "'\\''") + "'";
  QCOMPARE(QString::fromUtf8(ReadFile(script)), "cd " + qdir + "\njavac " + qfile + "\njava '" + base +
                                                    "'\nread -r -s -n 1 -p 'Press any key to continue . . .'; echo\n");
  // Without a terminal emulator the script runs with bash; the script path is one argument.
  QCOMPARE(tk.startedCalls.size(), 1);
  QCOMPARE(tk.startedCalls.last(), (QStringList{"/bin/bash", script}));
  // The script, run by bash with stub javac and java, passes every name through unchanged.
  QTemporaryDir bin;
  for (const char* tool : {"javac", "java"}) {
    const QString stub = bin.filePath(QString::fromLatin1(tool));
    WriteFile(stub, QByteArray("#!/bin/sh\nprintf '%s|%s\\n' \"$(pwd -P)\" \"$1\" >> ") +
                        QFile::encodeName(bin.filePath("calls")) + "\n");
    QFile::setPermissions(stub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  QProcess bash;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("PATH", bin.path() + ":" + env.value("PATH"));
  bash.setProcessEnvironment(env);
  bash.setWorkingDirectory(bin.path());
  bash.start("/bin/bash", {script});
  bash.write("k");
  bash.closeWriteChannel();
  QVERIFY(bash.waitForFinished(10000));
  const QString real = QDir(dir).canonicalPath();
  QCOMPARE(QString::fromUtf8(ReadFile(bin.filePath("calls"))),
           real + "|" + file + "\n" + real + "|" + file.left(file.lastIndexOf('.')) + "\n");
  QVERIFY(!QFile::exists(bin.filePath("y")));
  QVERIFY(!QFile::exists(QDir(dir).filePath("y")));

  // With a terminal emulator the script runs inside it.
  tk.programs["x-terminal-emulator"] = "/usr/bin/x-terminal-emulator";
  w.meRunClick(w.Item("meRun"));
  QCOMPARE(tk.startedCalls.last(), (QStringList{"/usr/bin/x-terminal-emulator", "-e", "/bin/bash", script}));
}

void WindowCommandsTest::RunJavaFromAThreeCharacterFolder() {
  QCOMPARE(JavaRunScript("/a/Main.java"), (QStringList{"'/a'", "cd '/a/'", "javac 'Main.java'", "java 'Main'",
                                                       "read -r -s -n 1 -p 'Press any key to continue . . .'; echo"}));
  QCOMPARE(ShellQuote(""), QStringLiteral("''"));
}

void WindowCommandsTest::RunJavaScriptThatCannotBeWrittenStartsNothing() {
  QTemporaryDir dir;
  const QString path = WriteFile(dir.filePath("Main.java"), "class Main {}\n");
  ScriptedToolkit tk;
  MainWindow w(tk);
  tk.openPaths = {path};
  w.Item("mfOpen")->trigger();
  QVERIFY(QDir(dir.path()).mkdir("Main.sh"));  // a folder where the script should go
  w.Item("meRun")->trigger();
  QVERIFY(tk.log.last().startsWith("error||"));
  QVERIFY(tk.startedCalls.isEmpty());
}

void WindowCommandsTest::RunPageSavesFirstAndOpensIt() {
  QTemporaryDir dir;
  const QString path = WriteFile(dir.filePath("page.html"), "<p>old</p>\n");
  ScriptedToolkit tk;
  MainWindow w(tk);
  tk.openPaths = {path};
  w.Item("mfOpen")->trigger();
  QVERIFY(w.Item("meRun")->isVisible());
  w.mText()->setFocus();
  w.mText()->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
  QTest::keyClicks(w.mText(), "<p>new</p>");
  w.mText()->Settle();
  QVERIFY(w.TextChanged());
  w.Item("meRun")->trigger();
  // Saved without a question, then handed to the desktop.
  QVERIFY(!tk.log.join('\n').contains("question"));
  QVERIFY(ReadFile(path).contains("<p>new</p>"));
  QCOMPARE(tk.opened, QStringList{path});
  QVERIFY(tk.startedCalls.isEmpty());
}

void WindowCommandsTest::PrintToPdfAndItsErrorPath() {
  QTemporaryDir dir;
  ScriptedToolkit tk;
  MainWindow w(tk);
  w.mText()->SetBytes("[section]\nkey=value\n");
  w.Item("mvhIni")->trigger();
  // Cancel prints nothing.
  w.Item("mfPrint")->trigger();
  QCOMPARE(tk.log.last(), QStringLiteral("print||"));
  tk.printOk = true;
  tk.printTo = dir.filePath("out.pdf");
  w.Item("mfPrint")->trigger();
  QVERIFY(ReadFile(tk.printTo).startsWith("%PDF"));
  QCOMPARE(tk.log.last(), QStringLiteral("print||"));
  // A printer that cannot be opened: the error box, and the text stays.
  tk.printTo = dir.filePath("no/such/folder/out.pdf");
  w.Item("mfPrint")->trigger();
  QCOMPARE(tk.log.last(), QStringLiteral("error||Error Printing text"));
  QCOMPARE(w.mText()->Bytes(), std::string("[section]\nkey=value\n"));
}

void WindowCommandsTest::EveryLanguageAttachesAndColours() {
  QTemporaryDir dir;
  ScriptedToolkit tk;
  MainWindow w(tk);
  w.resize(800, 600);
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  // A line that gives most languages a keyword, a string, a number and a comment.
  // Then markup and blocks for the folding languages (tags, braces, begin/end, form objects).
  const QByteArray sample =
      "begin if x then \"str\" 'a' 123 end // c # c ; c -- c % c\nvoid class def SELECT\n"
      "<tag attr=\"v\"><!-- c --></tag>\n<div>\n</div>\nobject A: TForm\n  f = {\n    x: 1\n  }\nend\nbegin\n  y;\nend;\n";
  int tried = 0;
  for (const Language& language : Languages()) {
    if (language.create == nullptr || language.extensions.empty()) continue;
    ++tried;
    const QString name = QString::fromLatin1(language.name.data(), static_cast<int>(language.name.size()));
    const QString ext =
        QString::fromLatin1(language.extensions.front().data(), static_cast<int>(language.extensions.front().size()));
    const QString path = WriteFile(dir.filePath("file." + ext), sample);
    tk.openPaths = {path};
    w.Item("mfOpen")->trigger();
    CustomHighlighter* want = w.OwnedHighlighter(language.name.data());
    // The language chosen for the extension, by the same table the command-line tool uses.
    const Language* chosen = LanguageForFileName(("file." + ext).toStdString());
    QVERIFY2(chosen != nullptr, qPrintable(ext));
    QCOMPARE(w.mText()->Highlighter(), w.OwnedHighlighter(std::string(chosen->name)));
    if (chosen != &language) continue;  // an extension another language claims last
    QVERIFY2(want != nullptr, qPrintable(name));
    // Its colours are on screen: some styled byte carries a style of one of its attributes, and
    // the style's foreground is that attribute's colour.
    QCoreApplication::processEvents();
    w.mText()->StyleLines(0, w.mText()->LineCount() - 1);
    bool coloured = false;
    for (int i = 0; i < want->AttributeCount() && !coloured; ++i) {
      const HighlighterAttributes* a = want->AttributeAt(i);
      const int style = w.mText()->StyleOf(a);
      if (style == 0 || a->Foreground() == clNone || (a->Foreground() & 0x80000000u) != 0) continue;
      for (int pos = 0; pos < sample.size(); ++pos) {
        if (w.mText()->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(pos)) != style) {
          continue;
        }
        const long fore =
            w.mText()->SendScintilla(QsciScintillaBase::SCI_STYLEGETFORE, static_cast<unsigned long>(style));
        QCOMPARE(static_cast<Color>(fore), a->Foreground() & 0xFFFFFF);
        coloured = true;
        break;
      }
    }
    QVERIFY2(coloured, qPrintable(name));
    // A folding language folds: the levels Scintilla holds are those its fold queries give.
    if (auto* folds = dynamic_cast<CustomFoldHighlighter*>(want)) {
      folds->SetCurrentText(w.mText());
      bool header = false;
      for (int line = 0; line < w.mText()->LineCount(); ++line) {
        const int level =
            ScintillaFoldLevel(folds->FoldEndLevel(line - 1), folds->FoldMinLevel(line), folds->FoldEndLevel(line));
        const long got =
            w.mText()->SendScintilla(QsciScintillaBase::SCI_GETFOLDLEVEL, static_cast<unsigned long>(line));
        QCOMPARE(got & (QsciScintillaBase::SC_FOLDLEVELNUMBERMASK | QsciScintillaBase::SC_FOLDLEVELHEADERFLAG),
                 static_cast<long>(level));
        header = header || (level & QsciScintillaBase::SC_FOLDLEVELHEADERFLAG) != 0;
      }
      QVERIFY2(header, qPrintable(name));
    }
  }
  QVERIFY(tried >= 16);
}

void WindowCommandsTest::CopyAsHtmlPutsColouredAndPlainTextOnTheClipboard() {
  QTemporaryDir dir;
  const QString path = WriteFile(dir.filePath("c.ini"), "[Sect]\nkey=\"välue\"\n");
  ScriptedToolkit tk;
  MainWindow w(tk);
  tk.openPaths = {path};
  w.Item("mfOpen")->trigger();

  // Nothing selected: the whole text, as the export writes it (without the file's header).
  w.Item("meCopyHtml")->trigger();
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  QVERIFY(data != nullptr);
  QCOMPARE(data->text(), QStringLiteral("[Sect]\nkey=\"välue\"\n"));
  QVERIFY(data->hasHtml());
  QVERIFY2(data->html().contains("<b>[Sect]"), qPrintable(data->html()));
  QVERIFY2(data->html().contains("<font color=\"blue\">key</font>"), qPrintable(data->html()));

  // A selection from inside the string (after the multi-byte letter) to the line's end; the
  // control's indexes count characters.
  w.mText()->setSelection(1, QStringLiteral("key=\"vä").size(), 1, QStringLiteral("key=\"välue\"").size());
  w.Item("ppCopyHtml")->trigger();
  data = QGuiApplication::clipboard()->mimeData();
  QCOMPARE(data->text(), QStringLiteral("lue\""));
  QVERIFY2(data->html().contains("lue\"") || data->html().contains("lue&quot;"), qPrintable(data->html()));
  QVERIFY2(!data->html().contains("key"), qPrintable(data->html()));
}

QTEST_MAIN(WindowCommandsTest)
#include "window_commands_test.moc"
