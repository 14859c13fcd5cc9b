// The editor control on a 1,000,000-line INI file (or, with the argument "pas", a Pascal unit with
// folds, dividers and keyword-pair markup), offscreen: load to the first styled screen, a keystroke
// at line 500,000 until restyled, a caret move there, a jump to the middle, and peak memory.
// Prints the figures; it never fails.  Usage: ostrel-window-bench [LINES] [ini|pas]
// With the argument "longlines [BYTES]": a key's cost against the length of the line it is typed on
// (up to 13.3 MB, held in pieces past 16 KB; BYTES picks one length); with "open FILE": opening FILE
// with the C++ highlighter, then a key at its end; with "files FILE": the whole window opening FILE,
// then Save As, Export to HTML and Replace All on it, each with the progress box it shows when slow.
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/document_file.h"
#include "app/editor_control.h"
#include "app/find_bar.h"
#include "app/main_window.h"
#include "highlight/lang/ini.h"
#include "highlight/lang/registry.h"
#include "scripted_toolkit.h"
#include "measure.h"

namespace {

using namespace ostrel::bench;

bool Styled(ostrel::EditorControl& e, int line) {
  const long pos = e.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(line));
  return e.SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(pos)) != 0;
}

// One line of minified-looking JavaScript of `length` bytes.
std::string LongLine(size_t length) {
  static const std::string unit =
      "function f(a,b){var c=a.length,d=[];for(var i=0;i<c;i++){if(a[i]>b)d.push(\"x\"+a[i]);else "
      "d.push('y');}return d.join(\",\")};var o={k:1,v:[2,3],s:\"str\"};/*c*/";
  std::string s;
  while (s.size() < length) s += unit;
  s.resize(length);
  return s;
}

// A key's cost against the length of the line it is typed on: the widget's own (no highlighter)
// and with the JavaScript highlighter, typed at the start, the middle and the end of the line.
int LongLines(size_t only) {
  std::printf("line bytes | highlighter | key at start ms | middle ms | end ms (CPU, median of 5, painted)\n");
  for (const size_t length : {1000UL, 3000UL, 10000UL, 30000UL, 100000UL, 300000UL, 1000000UL, 13300000UL}) {
    if (only != 0 && length != only) continue;
    for (const bool highlighted : {false, true}) {
      ostrel::EditorControl e;
      e.resize(900, 700);
      e.show();
      std::unique_ptr<ostrel::CustomHighlighter> hl = highlighted ? ostrel::FindLanguage("js")->create() : nullptr;
      e.SetHighlighter(hl.get());
      e.SetBytes("// before\n" + LongLine(length) + "\n// after\n");
      e.viewport()->repaint();
      double at[3];
      for (int where = 0; where < 3; ++where) {
        // Line 1 starts after "// before\n"; the control may hold it in pieces.
        const long offset = where == 0 ? 0 : (where == 1 ? static_cast<long>(length / 2) : static_cast<long>(length));
        e.SendScintilla(QsciScintillaBase::SCI_GOTOPOS, static_cast<unsigned long>(e.ToWidgetPosition(10 + offset)));
        e.viewport()->repaint();
        QCoreApplication::processEvents();
        std::vector<double> cpu;
        for (int i = 0; i < 5; ++i) {
          const double c0 = CpuMs();
          Key(&e, Qt::Key_X, QStringLiteral("x"));
          e.Settle();
          e.viewport()->repaint();
          QCoreApplication::processEvents();
          cpu.push_back(CpuMs() - c0);
        }
        at[where] = Median(cpu);
      }
      std::printf("%zu | %s | %.2f | %.2f | %.2f\n", length, highlighted ? "js" : "none", at[0], at[1], at[2]);
      std::fflush(stdout);
      e.SetHighlighter(nullptr);
    }
  }
  return 0;
}

// Opens a file as the window does (highlighter from its extension), then styles its last screen
// and types there: how long, how much memory, and whether the end of the text is where it should be.
int OpenFile(const QString& path) {
  ostrel::EditorControl e;
  e.resize(900, 700);
  e.show();
  std::unique_ptr<ostrel::CustomHighlighter> hl = ostrel::FindLanguage("cpp")->create();
  e.SetHighlighter(hl.get());
  const double c0 = CpuMs();
  const auto t0 = Clock::now();
  QString error;
  const bool ok = ostrel::LoadDocument(path, e, &error);
  e.viewport()->repaint();
  const auto t1 = Clock::now();
  std::printf("open %s: %s in %.0f ms (CPU %.0f ms), %d lines, %ld bytes, peak RSS %.0f MB\n",
              qPrintable(path), ok ? "loaded" : qPrintable(error), Ms(t0, t1), CpuMs() - c0, e.LineCount(),
              e.SendScintilla(QsciScintillaBase::SCI_GETLENGTH), PeakRssKb() / 1024.0);
  if (!ok) return 0;
  const int last = e.LineCount() - 1;
  const auto k0 = Clock::now();
  e.SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
  e.viewport()->repaint();
  Key(&e, Qt::Key_X, QStringLiteral("x"));
  e.Settle();
  e.viewport()->repaint();
  std::printf("end of the text, a key there, painted: %.0f ms; the line before the last: \"%s\"; peak RSS %.0f MB\n",
              Ms(k0, Clock::now()), std::string(e.Line(std::max(0, last - 1))).c_str(), PeakRssKb() / 1024.0);
  e.SetHighlighter(nullptr);
  return 0;
}

// The window's file commands on FILE, one after the other, as a person would run them; the saved
// and exported files go to a temporary folder beside nothing else.
int FileCommands(const QString& path) {
  QTemporaryDir dir;
  // The recovery record of the changed text goes there too.
  qputenv("XDG_STATE_HOME", QFile::encodeName(dir.filePath("state")));
  ostrel::test::ScriptedToolkit tk;
  ostrel::MainWindow w(tk);
  w.resize(900, 700);
  w.show();
  const auto timed = [&](const char* what, const std::function<void()>& run, const QString& out = {}) {
    const double c0 = CpuMs();
    const auto t0 = Clock::now();
    run();
    const auto t1 = Clock::now();
    std::printf("%-14s %8.0f ms (CPU %6.0f ms)%s; status \"%s\"; peak RSS %.0f MB\n", what, Ms(t0, t1), CpuMs() - c0,
                out.isEmpty() ? "" : qPrintable(QStringLiteral(", %1 MB written").arg(QFileInfo(out).size() >> 20)),
                qPrintable(w.StatusText()), PeakRssKb() / 1024.0);
    std::fflush(stdout);
  };
  tk.openPaths = {path};
  timed("open", [&] { w.Item("mfOpen")->trigger(); });
  w.mText()->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
  Key(w.mText(), Qt::Key_X, QStringLiteral("x"));
  w.mText()->Settle();
  const QString saved = dir.filePath("saved" + ostrel::ExtensionOf(path));
  tk.savePaths = {saved};
  const auto saveAs = [&] { w.Item("mfSaveAs")->trigger(); };
  timed("save as", saveAs, saved);
  const QString exported = dir.filePath("exported.html");
  tk.savePaths = {exported};
  const auto exportHtml = [&] { w.Item("mfExpHtml")->trigger(); };
  timed("export", exportHtml, exported);
  w.Item("MenuItem12")->trigger();
  // A word found once in a few lines: the runs of lines Replace All changes stay one line long.
  w.FindBarWidget()->FindEdit()->setText(QStringLiteral("large"));
  w.FindBarWidget()->ReplaceEdit()->setText(QStringLiteral("big"));
  timed("replace all", [&] { w.FindBarWidget()->ReplaceAll(); });
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc > 1 && std::string(argv[1]) == "longlines") return LongLines(argc > 2 ? std::stoul(argv[2]) : 0);
  if (argc > 2 && std::string(argv[1]) == "open") return OpenFile(QString::fromLocal8Bit(argv[2]));
  if (argc > 2 && std::string(argv[1]) == "files") return FileCommands(QString::fromLocal8Bit(argv[2]));
  const int lines = argc > 1 ? std::atoi(argv[1]) : 1000000;

  const bool pascal = argc > 2 && std::string(argv[2]) == "pas";

  QTemporaryDir dir;
  const QString path = dir.filePath(pascal ? "big.pas" : "big.ini");
  {
    std::ofstream out(path.toStdString(), std::ios::binary);
    if (pascal) {
      // Routines of 10 lines: a divider after each, nested begin/end and case blocks to fold.
      out << "unit Big;\ninterface\nimplementation\n";
      for (int i = 3; i + 10 <= lines; i += 10) {
        out << "procedure P" << i << "(A: Integer);\nvar X: Integer;\nbegin\n  if A > " << i
            << " then\n  begin\n    X := A * 7; { note }\n  end else begin\n    case A of 1: X := 0; end;\n"
               "  end;\nend;\n";
      }
      out << "end.\n";
    } else {
      for (int i = 0; i < lines; ++i) {
        if (i % 50 == 0)
          out << "[section" << i << "]\n";
        else
          out << "key" << i << "=value " << i * 7 << " \"text\" ; note\n";
      }
    }
  }
  const long fileBytes = static_cast<long>(QFileInfo(path).size());

  ostrel::EditorControl e;
  e.resize(900, 700);
  e.show();
  QCoreApplication::processEvents();
  std::unique_ptr<ostrel::CustomHighlighter> owned =
      pascal ? ostrel::FindLanguage("pas")->create() : std::make_unique<ostrel::IniHighlighter>();
  ostrel::CustomHighlighter& hl = *owned;
  e.SetHighlighter(&hl);

  const double c0 = CpuMs();
  const auto t0 = Clock::now();
  ostrel::LoadDocument(path, e);
  const auto tLoaded = Clock::now();
  e.viewport()->repaint();
  const auto t1 = Clock::now();
  const double c1 = CpuMs();
  const bool firstStyled = Styled(e, 0) && Styled(e, 20);

  // Let the idle slices finish the scan of the rest.
  const auto s0 = Clock::now();
  hl.SetCurrentText(&e);
  while (hl.HasInvalidLines() && Ms(s0, Clock::now()) < 60000) QCoreApplication::processEvents();
  const auto s1 = Clock::now();

  const int middle = e.LineCount() / 2;
  const double cj0 = CpuMs();
  const auto j0 = Clock::now();
  e.SendScintilla(QsciScintillaBase::SCI_GOTOLINE, static_cast<unsigned long>(middle));
  e.viewport()->repaint();
  const auto j1 = Clock::now();
  const double cj1 = CpuMs();
  const bool jumpStyled = Styled(e, middle);

  std::vector<double> keys, moves, keysCpu;
  e.setCursorPosition(middle, 3);
  e.viewport()->repaint();
  for (int i = 0; i < 21; ++i) {
    const double ck0 = CpuMs();
    const auto k0 = Clock::now();
    Key(&e, Qt::Key_X, QStringLiteral("x"));
    e.Settle();
    e.viewport()->repaint();
    keys.push_back(Ms(k0, Clock::now()));
    keysCpu.push_back(CpuMs() - ck0);
  }
  for (int i = 0; i < 21; ++i) {
    const auto m0 = Clock::now();
    Key(&e, i % 2 == 0 ? Qt::Key_Down : Qt::Key_Up);
    moves.push_back(Ms(m0, Clock::now()));
  }
  // The keyword-pair markup that follows a caret move, with the caret on a routine's "begin".
  std::vector<double> markups;
  const int beginLine = pascal ? middle - middle % 10 + 5 : middle;
  for (int i = 0; i < 21; ++i) {
    e.setCursorPosition(beginLine, 1 + i % 3);
    const auto p0 = Clock::now();
    e.UpdatePairMarkup();
    markups.push_back(Ms(p0, Clock::now()));
  }
  const bool marked = e.SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, ostrel::EditorControl::kPairIndicator,
                                      e.SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE,
                                                      static_cast<unsigned long>(beginLine))) != 0;
  // The status bar's fields after a keystroke and with the whole text selected.
  std::vector<double> fields;
  e.setCursorPosition(middle, 3);
  for (int i = 0; i < 21; ++i) {
    Key(&e, Qt::Key_X, QStringLiteral("x"));
    e.Settle();
    const auto f0 = Clock::now();
    const ostrel::StatusFieldTexts texts = ostrel::StatusFieldsOf(e);
    fields.push_back(Ms(f0, Clock::now()));
    if (texts.lineEnd.isEmpty()) std::printf("no line-end field\n");
  }
  e.SendScintilla(QsciScintillaBase::SCI_SELECTALL);
  const auto a0 = Clock::now();
  const ostrel::StatusFieldTexts all = ostrel::StatusFieldsOf(e);
  const double allMs = Ms(a0, Clock::now());
  e.SendScintilla(QsciScintillaBase::SCI_GOTOLINE, static_cast<unsigned long>(middle));
  const long rss = PeakRssKb();

  std::printf("lines %d, file %.1f MB\n", e.LineCount(), fileBytes / 1e6);
  std::printf(
      "load to first styled screen: %.1f ms (styled: %s; reading into the control %.1f ms, first paint %.1f ms)\n",
      Ms(t0, t1), firstStyled ? "yes" : "NO", Ms(t0, tLoaded), Ms(tLoaded, t1));
  std::printf("rest scanned from idle time: %.1f ms\n", Ms(s0, s1));
  std::printf("  (CPU time of the load to first styled screen: %.1f ms)\n", c1 - c0);
  std::printf("jump to line %d: %.2f ms, CPU %.2f ms (styled: %s)\n", middle, Ms(j0, j1), cj1 - cj0,
              jumpStyled ? "yes" : "NO");
  std::printf("keystroke at line %d until restyled and painted: median %.2f ms, max %.2f ms\n", middle, Median(keys),
              *std::max_element(keys.begin(), keys.end()));
  std::printf(
      "  (CPU time of a keystroke: median %.2f ms; the first keystroke %.2f ms, the slowest later one %.2f ms)\n",
      Median(keysCpu), keys.front(), *std::max_element(keys.begin() + 1, keys.end()));
  std::printf("caret move there: median %.3f ms, max %.3f ms\n", Median(moves),
              *std::max_element(moves.begin(), moves.end()));
  std::printf("keyword-pair markup after a caret move: median %.3f ms, max %.3f ms (marked: %s)\n", Median(markups),
              *std::max_element(markups.begin(), markups.end()), marked ? "yes" : "no");
  std::printf("status-bar fields after a keystroke there: median %.3f ms, max %.3f ms (%s)\n", Median(fields),
              *std::max_element(fields.begin(), fields.end()), all.lineEnd.toUtf8().constData());
  std::printf("status-bar fields with the whole text selected: %.3f ms (%s)\n", allMs,
              all.selection.toUtf8().constData());
  std::printf("peak RSS: %.1f MB (target under %.1f MB)\n", rss / 1024.0, (4.0 * fileBytes + 60e6) / 1048576.0);
  e.SetHighlighter(nullptr);
  return 0;
}
