// Edits whose size has no bound, offscreen: keyword-pair markup and fold queries on lines holding
// hundreds of thousands of fold nodes, Replace All of about two million matches on a
// 1,000,000-line C file and its undo, and pasting 50 MB. Prints wall-clock and CPU figures; it
// never fails.  Usage: ostrel-edit-bench [markup|replace|runs|paste]...
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "app/editor_control.h"
#include "app/find_bar.h"
#include "highlight/fold_highlighter.h"
#include "highlight/lang/registry.h"
#include "measure.h"

namespace {

using namespace ostrel::bench;

void Caret(ostrel::EditorControl& e, long pos) {
  e.SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(pos), pos);
}

bool Marked(ostrel::EditorControl& e, long pos) {
  return e.SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, ostrel::EditorControl::kPairIndicator, pos) != 0;
}

// One JavaScript line of many fold nodes: the markup after a caret move to its start, middle and
// end, and the fold queries of the line.
void MarkupCase(const char* name, const std::string& line) {
  ostrel::EditorControl e;
  e.resize(900, 700);
  e.show();
  std::unique_ptr<ostrel::CustomHighlighter> hl = ostrel::FindLanguage("js")->create();
  e.SetHighlighter(hl.get());
  e.SetBytes(line + "\nvar after = 1;\n");
  e.Settle();
  QCoreApplication::processEvents();
  std::printf("%s (%.0f KB line):", name, line.size() / 1024.0);
  // On the first opener, an opener in the middle and the last closer.
  for (const long pos : {static_cast<long>(line.find('{')), static_cast<long>(line.find('{', line.size() / 2)),
                         static_cast<long>(line.rfind('}'))}) {
    Caret(e, pos);
    const Timed t = Time([&] { e.UpdatePairMarkup(); });
    std::printf(" caret at %ld: markup %.1f ms (CPU %.1f, marked: %s);", pos, t.wall, t.cpu,
                Marked(e, pos) ? "yes" : "no");
  }
  auto* folds = dynamic_cast<ostrel::CustomFoldHighlighter*>(hl.get());
  folds->SetCurrentText(&e);
  size_t nodes = 0;
  const Timed q = Time([&] {
    nodes = folds->FoldNodeList(0)->Nodes().size();
    for (int i = 0;; ++i) {
      if (folds->FoldNodeList(0)->Item(i, {ostrel::FaMarkup}).Actions.Has(ostrel::FaNone)) break;
    }
  });
  std::printf(" the line's %zu nodes, each by index: %.1f ms\n", nodes, q.wall);
  e.SetHighlighter(nullptr);
}

void Markup() {
  std::string pairs20k = "var a = [";
  for (int i = 0; i < 20000; ++i) pairs20k += "{ k: 1, v: 2 }, ";
  pairs20k.resize(200000);
  MarkupCase("20,000 {} pairs", pairs20k + "];");
  std::string pairs100k = "f(";
  for (int i = 0; i < 100000; ++i) pairs100k += "{}";
  MarkupCase("100,000 {} pairs", pairs100k + ");");
  MarkupCase("300,000 nested braces", std::string(300000, '{') + std::string(300000, '}'));
}

// A C file of 1,000,000 lines (34 MB) in which "count" occurs 2,250,000 times.
std::string CFile() {
  std::string text;
  text.reserve(36u << 20);
  for (int i = 0; i < 1000000; ++i) {
    switch (i % 4) {
      case 0: text += "int f" + std::to_string(i) + "(int count, int count_max) {\n"; break;
      case 1: text += "  count += count * " + std::to_string(i % 97) + "; /* count */\n"; break;
      case 2: text += "  return g(count, count_max, count);\n"; break;
      default: text += "} /* count */\n"; break;
    }
  }
  return text;
}

void Replace() {
  ostrel::EditorControl e;
  e.resize(900, 700);
  e.show();
  std::unique_ptr<ostrel::CustomHighlighter> hl = ostrel::FindLanguage("cpp")->create();
  e.SetHighlighter(hl.get());
  const std::string text = CFile();
  e.SetBytes(text);
  e.Settle();
  QCoreApplication::processEvents();
  ostrel::FindBar bar(&e);
  bar.ShowReplace();
  bar.FindEdit()->setText(QStringLiteral("count"));
  bar.ReplaceEdit()->setText(QStringLiteral("total"));
  QCoreApplication::processEvents();
  int replaced = 0;
  const Timed r = Time([&] {
    replaced = bar.ReplaceAll();
    e.viewport()->repaint();
  });
  const long lengthAfter = e.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
  const Timed u = Time([&] {
    e.undo();
    e.Settle();
    e.viewport()->repaint();
  });
  const bool restored = e.Bytes() == text;
  const Timed d = Time([&] {
    e.redo();
    e.Settle();
    e.viewport()->repaint();
  });
  const bool redone = e.SendScintilla(QsciScintillaBase::SCI_GETLENGTH) == lengthAfter;
  std::printf("Replace All, %d matches in %.1f MB: %.0f ms (CPU %.0f); undo %.0f ms (CPU %.0f, text restored: %s); "
              "redo %.0f ms (CPU %.0f, same length: %s)\n",
              replaced, text.size() / 1e6, r.wall, r.cpu, u.wall, u.cpu, restored ? "yes" : "NO", d.wall, d.cpu,
              redone ? "yes" : "NO");
  e.SetHighlighter(nullptr);
}

// Replace All whose runs each span two lines (a line without a match between runs), on a
// 1,000,000-line text: each replacement removes and adds a line, which once moved the per-line
// storages behind it twice per run.
void ReplaceRuns() {
  ostrel::EditorControl e;
  e.resize(900, 700);
  e.show();
  std::unique_ptr<ostrel::CustomHighlighter> hl = ostrel::FindLanguage("cpp")->create();
  e.SetHighlighter(hl.get());
  std::string text;
  for (int i = 0; i < 333334; ++i) text += "int a = x;\nint b = x;\n}\n";
  e.SetBytes(text);
  e.Settle();
  QCoreApplication::processEvents();
  ostrel::FindBar bar(&e);
  bar.ShowReplace();
  bar.FindEdit()->setText(QStringLiteral("x"));
  bar.ReplaceEdit()->setText(QStringLiteral("y"));
  QCoreApplication::processEvents();
  int replaced = 0;
  const Timed r = Time([&] {
    replaced = bar.ReplaceAll();
    e.viewport()->repaint();
  });
  std::printf("Replace All in runs of two lines, %d matches on %d lines: %.0f ms (CPU %.0f)\n", replaced, e.LineCount(),
              r.wall, r.cpu);
  e.SetHighlighter(nullptr);
}

void Paste() {
  ostrel::EditorControl e;
  e.resize(900, 700);
  e.show();
  std::unique_ptr<ostrel::CustomHighlighter> hl = ostrel::FindLanguage("cpp")->create();
  e.SetHighlighter(hl.get());
  e.SetBytes("int main() {\n  return 0;\n}\n");
  e.Settle();
  QCoreApplication::processEvents();
  const std::string file = CFile();
  std::string text;
  while (text.size() + file.size() <= (50u << 20)) text += file;
  text.append(file, 0, file.rfind('\n', (50u << 20) - text.size()) + 1);
  QApplication::clipboard()->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  Caret(e, 13);
  const Timed p = Time([&] {
    e.paste();
    e.Settle();
    e.viewport()->repaint();
  });
  const long length = e.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
  const Timed u = Time([&] {
    e.undo();
    e.Settle();
    e.viewport()->repaint();
  });
  std::printf("paste %.1f MB: %.0f ms (CPU %.0f, length now %ld); undo %.0f ms (CPU %.0f)\n", text.size() / 1e6,
              p.wall, p.cpu, length, u.wall, u.cpu);
  e.SetHighlighter(nullptr);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::vector<std::string> what(argv + 1, argv + argc);
  if (what.empty()) what = {"markup", "replace", "runs", "paste"};
  for (const std::string& w : what) {
    if (w == "markup") Markup();
    if (w == "replace") Replace();
    if (w == "paste") Paste();
    if (w == "runs") ReplaceRuns();
  }
  return 0;
}
