// The window's commands that hand the text to something outside the editor (Export to HTML, Run,
// Print), and opening a file of every language the registry offers.
#include <QAction>
#include <QFile>
#include <QProcess>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QDockWidget>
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
  void ExportNeverProposesOrReplacesTheOpenFile();
  void RunJavaWritesAQuotedScript_data();
  void RunJavaWritesAQuotedScript();
  void RunJavaFromAThreeCharacterFolder();
  void RunJavaWithoutJdkSaysSoAndStartsNothing();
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
    QCOMPARE(tk.log.last(), "export|Export to HTML|.html|" + path.left(path.lastIndexOf('.')) + ".html");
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
  // No highlighter attached: the text goes out escaped, in the same fragment.
  w.mText()->SetBytes("plain <text> & \"more\"\n\tsecond\n");
  tk.savePaths = {out};
  w.Item("mfExpHtml")->trigger();
  QCOMPARE(ReadFile(out), QByteArray("<pre><code><font  face=\"Courier New\">plain &lt;text&gt; &amp; \"more\""
                                     "\r\n\tsecond\r\n</font>\n</code></pre>"));
  QCOMPARE(w.StatusText(), "File unknown.txt was exported to " + out);
  QVERIFY(w.mText()->Highlighter() == nullptr);
  // Cancel writes nothing.
  QVERIFY(QFile::remove(out));
  w.Item("mvhIni")->trigger();
  w.Item("mfExpHtml")->trigger();
  QVERIFY(!QFile::exists(out));
  // An empty text writes nothing and the status bar keeps its text.
  w.mText()->SetBytes("");
  const QString status = w.StatusText();
  tk.savePaths = {out};
  w.Item("mfExpHtml")->trigger();
  QVERIFY(!QFile::exists(out));
  QCOMPARE(w.StatusText(), status);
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

void WindowCommandsTest::ExportNeverProposesOrReplacesTheOpenFile() {
  QTemporaryDir dir;
  const QString page = WriteFile(dir.filePath("page.html"), "<p>page</p>\n");
  const QString other = WriteFile(dir.filePath("other.html"), "keep\n");
  ScriptedToolkit tk;
  MainWindow w(tk);
  tk.openPaths = {page};
  w.Item("mfOpen")->trigger();
  // The proposal is another name.
  w.Item("mfExpHtml")->trigger();
  QCOMPARE(tk.log.last(), "export|Export to HTML|.html|" + dir.filePath("page.export.html"));
  // Choosing the open file anyway (by its name or through a link) is refused; it stays whole.
  QVERIFY(QFile::link(page, dir.filePath("link.html")));
  for (const QString& chosen : {page, dir.filePath("link.html")}) {
    tk.savePaths = {chosen};
    w.Item("mfExpHtml")->trigger();
    QVERIFY2(tk.log.last().startsWith("error||"), qPrintable(tk.log.last()));
    QCOMPARE(ReadFile(page), QByteArray("<p>page</p>\n"));
  }
  // Another existing file is replaced only after Yes.
  tk.savePaths = {other};
  tk.answers = {Answer::No};
  w.Item("mfExpHtml")->trigger();
  QCOMPARE(tk.log.last(), "question|Export to HTML|File " + other + " already exists. Replace it?");
  QCOMPARE(ReadFile(other), QByteArray("keep\n"));
  tk.savePaths = {other};
  tk.answers = {Answer::Yes};
  w.Item("mfExpHtml")->trigger();
  QVERIFY(ReadFile(other).startsWith("<pre><code>"));
  // Names without an .html clash keep the plain proposal.
  QCOMPARE(ExportSuggestion("/x/a.pas"), QStringLiteral("/x/a.html"));
  QCOMPARE(ExportSuggestion("/x/a.HTML"), QStringLiteral("/x/a.html"));
  QCOMPARE(ExportSuggestion("/x/a.html"), QStringLiteral("/x/a.export.html"));
}

void WindowCommandsTest::RunJavaWritesAQuotedScript_data() {
  QTest::addColumn<QString>("folder");
  QTest::addColumn<QString>("file");
  QTest::newRow("plain") << "u"
                         << "Main.java";
  QTest::newRow("hostile folder") << "a b; rm -rf x"
                                  << "Main.java";
  QTest::newRow("quotes and expansions") << "it's $(touch y) `z` \"q\""
                                         << "M'a$x.JAVA";
}

// Stub javac and java that log where they ran and their last argument; javac also logs the source
// it was given, java prints a line and ends with status 3.
static void WriteJavaStubs(const QTemporaryDir& bin) {
  const QByteArray calls = QFile::encodeName(bin.filePath("calls"));
  WriteFile(bin.filePath("javac"), "#!/bin/bash\nprintf 'javac|%s|%s\\n' \"$(pwd -P)\" \"$(basename \"${@: -1}\")\" >> '" +
                                       calls + "'\ncat \"${@: -1}\" >> '" + calls + "'\n");
  WriteFile(bin.filePath("java"), "#!/bin/bash\nprintf 'java|%s|%s\\n' \"$(pwd -P)\" \"${@: -1}\" >> '" + calls +
                                      "'\necho 'hello from java'\nexit 3\n");
  for (const char* tool : {"javac", "java"}) {
    QFile::setPermissions(bin.filePath(QString::fromLatin1(tool)),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
}

void WindowCommandsTest::RunJavaWritesAQuotedScript() {
  QFETCH(QString, folder);
  QFETCH(QString, file);
  QTemporaryDir root;
  QVERIFY(QDir(root.path()).mkpath(folder));
  const QString dir = root.path() + '/' + folder + '/';
  const QString path = WriteFile(dir + file, "class Main {}\n");
  // The user's own script beside the source stays as it is.
  const QString userScript = WriteFile(dir + file.left(file.lastIndexOf('.')) + ".sh", "echo mine\n");
  const QStringList before = QDir(dir).entryList(QDir::Files);
  QTemporaryDir bin;
  WriteJavaStubs(bin);
  ScriptedToolkit tk;
  tk.programs["javac"] = bin.filePath("javac");
  tk.programs["java"] = bin.filePath("java");
  MainWindow w(tk);
  tk.openPaths = {path};
  w.Item("mfOpen")->trigger();
  // Changed and not saved: the question comes first; after No the text on screen is what runs.
  w.mText()->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
  QTest::keyClicks(w.mText(), "// on screen");
  w.mText()->Settle();
  // Cancel runs nothing.
  tk.answers = {Answer::Cancel};
  w.meRunClick(w.Item("meRun"));
  QVERIFY(tk.log.last().startsWith("question|Oops!|Save this file?"));
  QVERIFY(w.RunProcess() == nullptr);
  QVERIFY(!QFile::exists(bin.filePath("calls")));
  tk.answers = {Answer::No};
  w.meRunClick(w.Item("meRun"));
  QVERIFY(tk.log.last().startsWith("question|Oops!|Save this file?"));
  // Without a terminal emulator the program runs under the editor, its output in the panel.
  QVERIFY(tk.startedCalls.isEmpty());
  QVERIFY(w.RunProcess() != nullptr);
  QVERIFY(w.RunPanel()->isVisibleTo(&w));
  QTRY_VERIFY_WITH_TIMEOUT(w.RunProcess()->state() == QProcess::NotRunning &&
                               w.StatusText().contains("ended"),
                           10000);
  const QString name = file;
  QCOMPARE(w.StatusText(), name + " ran and ended with exit status 3");
  QVERIFY(w.RunOutput()->toPlainText().contains("hello from java"));
  QVERIFY(w.RunOutput()->toPlainText().contains("exit status 3"));
  const QString real = QDir(dir).canonicalPath();
  QCOMPARE(QString::fromUtf8(ReadFile(bin.filePath("calls"))),
           "javac|" + real + "|" + file + "\nclass Main {}\n// on screen" + "java|" + real + "|" +
               file.left(file.lastIndexOf('.')) + "\n");
  QCOMPARE(ReadFile(userScript), QByteArray("echo mine\n"));
  QCOMPARE(QDir(dir).entryList(QDir::Files), before);
  QVERIFY(!QFile::exists(QDir(dir).filePath("y")));

  // With a terminal emulator the script, in a private folder of its own, runs inside it.
  tk.programs["x-terminal-emulator"] = "/usr/bin/x-terminal-emulator";
  w.meRunClick(w.Item("meRun"));
  QCOMPARE(tk.startedCalls.size(), 1);
  const QStringList call = tk.startedCalls.last();
  QCOMPARE(call.mid(0, 3), (QStringList{"/usr/bin/x-terminal-emulator", "-e", "/bin/bash"}));
  const QString script = call.value(3);
  QVERIFY(!script.startsWith(dir));
  QVERIFY(QFileInfo(script).isFile());
  QCOMPARE(QFileInfo(QFileInfo(script).path()).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
  QVERIFY(ReadFile(script).contains("read -r -s -n 1"));
  QCOMPARE(ReadFile(userScript), QByteArray("echo mine\n"));
}

void WindowCommandsTest::RunJavaFromAThreeCharacterFolder() {
  QCOMPARE(JavaRunScript("/a/Main.java", "/tmp/b", "/usr/bin/javac", "/usr/bin/java", true),
           (QStringList{"'/a'", "cd '/a/'",
                        "'/usr/bin/javac' -encoding UTF-8 -d '/tmp/b/' -sourcepath '/a/' '/tmp/b/Main.java' &&",
                        "'/usr/bin/java' -cp '/tmp/b/' 'Main'", "status=$?",
                        "read -r -s -n 1 -p 'Press any key to continue . . .'; echo", "exit $status"}));
  QCOMPARE(ShellQuote(""), QStringLiteral("''"));
}

void WindowCommandsTest::RunJavaWithoutJdkSaysSoAndStartsNothing() {
  QTemporaryDir dir;
  const QString path = WriteFile(dir.filePath("Main.java"), "class Main {}\n");
  for (const char* missing : {"javac", "java"}) {
    ScriptedToolkit tk;
    tk.programs["javac"] = "/usr/bin/javac";
    tk.programs["java"] = "/usr/bin/java";
    tk.programs.remove(QString::fromLatin1(missing));
    MainWindow w(tk);
    tk.openPaths = {path};
    w.Item("mfOpen")->trigger();
    w.Item("meRun")->trigger();
    QVERIFY2(tk.log.last().startsWith("error||Cannot run Main.java: the Java"), qPrintable(tk.log.last()));
    QVERIFY(tk.log.last().contains(QStringLiteral("\"%1\" was not found").arg(missing)));
    QVERIFY(w.StatusText().startsWith("Cannot run Main.java"));
    QVERIFY(tk.startedCalls.isEmpty());
    QVERIFY(w.RunProcess() == nullptr);
  }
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
