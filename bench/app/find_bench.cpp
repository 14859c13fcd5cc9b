// Find on a 1,000,000-line file, offscreen: a word that occurs once, looked for from the top with
// the find bar (the first search decodes the text, later ones reuse it), backward, as a whole word,
// as a regular expression across a line end, and the highlighting of the matches on screen.
// Prints the figures; it never fails.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/editor_control.h"
#include "app/find_bar.h"
#include "measure.h"

namespace {

using namespace ostrel::bench;

void Caret(ostrel::EditorControl& e, long pos) {
  e.SendScintilla(QsciScintillaBase::SCI_SETSEL, static_cast<unsigned long>(pos), pos);
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int lines = argc > 1 ? std::atoi(argv[1]) : 1000000;

  std::string text;
  text.reserve(static_cast<size_t>(lines) * 40);
  for (int i = 0; i < lines; ++i) {
    if (i == lines - 10) text += "the needle is here, once\n";
    text += "key" + std::to_string(i) + "=value " + std::to_string(i * 7) + " \"text\" ; note\n";
  }

  ostrel::EditorControl e;
  e.resize(900, 700);
  e.show();
  QCoreApplication::processEvents();
  e.SetBytes(text);
  ostrel::FindBar bar(&e);
  bar.ShowFind();
  QCoreApplication::processEvents();
  // What the first search pays for: the text's UTF-16 form.
  e.Settle();
  const std::string bytes = e.Bytes();
  const auto c0 = Clock::now();
  const ostrel::DecodedText decoded(bytes);
  const auto c1 = Clock::now();

  // From the top to a word near the end: the whole text is searched.
  bar.FindEdit()->setText(QStringLiteral("needle"));
  Caret(e, 0);
  const auto f0 = Clock::now();
  const bool found = bar.FindNext(true);
  const auto f1 = Clock::now();
  std::vector<double> again;
  for (int i = 0; i < 5; ++i) {
    Caret(e, 0);
    const auto a0 = Clock::now();
    bar.FindNext(true);
    again.push_back(Ms(a0, Clock::now()));
  }
  const long length = e.SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
  Caret(e, length);
  const auto b0 = Clock::now();
  bar.FindNext(false);
  const auto b1 = Clock::now();
  bar.WordsBox()->setChecked(true);
  Caret(e, 0);
  const auto w0 = Clock::now();
  bar.FindNext(true);
  const auto w1 = Clock::now();
  bar.WordsBox()->setChecked(false);
  bar.RegexBox()->setChecked(true);
  bar.FindEdit()->setText(QStringLiteral("once\\nkey\\d+="));
  Caret(e, 0);
  const auto r0 = Clock::now();
  const bool regexFound = bar.FindNext(true);
  const auto r1 = Clock::now();
  // A word on every line: highlighting covers the screen only.
  bar.RegexBox()->setChecked(false);
  bar.FindEdit()->setText(QStringLiteral("value"));
  std::vector<double> highlights;
  for (int i = 0; i < 5; ++i) {
    e.SendScintilla(QsciScintillaBase::SCI_GOTOLINE, static_cast<unsigned long>(lines / 2 + i * 1000));
    const auto h0 = Clock::now();
    QCoreApplication::processEvents();
    highlights.push_back(Ms(h0, Clock::now()));
  }
  // The first search after an edit decodes the text again.
  Caret(e, 0);
  e.insert(QStringLiteral("x"));
  bar.FindEdit()->setText(QStringLiteral("needle"));
  const auto d0 = Clock::now();
  bar.FindNext(true);
  const auto d1 = Clock::now();

  std::printf("lines %d, text %.1f MB\n", e.LineCount(), static_cast<double>(text.size()) / 1e6);
  std::printf("first search from the top for a word once near the end: %.1f ms (found: %s)\n", Ms(f0, f1),
              found ? "yes" : "NO");
  std::printf("  (decoding the text alone: %.1f ms)\n", Ms(c0, c1));
  std::printf("same search again (decoded text kept): median %.1f ms\n", Median(again));
  std::printf("backward search from the end: %.1f ms\n", Ms(b0, b1));
  std::printf("whole-word search: %.1f ms\n", Ms(w0, w1));
  std::printf("regular expression across a line end: %.1f ms (found: %s)\n", Ms(r0, r1), regexFound ? "yes" : "NO");
  std::printf("first search after an edit: %.1f ms\n", Ms(d0, d1));
  std::printf("highlighting the screen after a jump: median %.2f ms (%d matches shown)\n", Median(highlights),
              bar.HighlightCount());
  std::printf("peak RSS: %.1f MB\n", PeakRssKb() / 1024.0);
  return 0;
}
