// The crash-recovery record on a 1,000,000-line C file, offscreen: what keeping the record costs a
// keystroke (the window's thread; rounds with and without recovery, interleaved), and the time
// from a SIGKILL to a recovered, styled first screen in a new window. Prints the figures; it never
// fails.  Usage: ostrel-recovery-bench [LINES]
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <vector>

#include "app/editor_control.h"
#include "app/main_window.h"
#include "app/recovery.h"
#include "app/state_folder.h"
#include "scripted_toolkit.h"
#include "measure.h"

namespace {

using namespace ostrel::bench;

using ostrel::test::ScriptedToolkit;

// Window-thread CPU per keystroke over `keys` keys at the middle line, flushes included.
double CostPerKey(const QString& path, bool recovery, int keys) {
  if (!recovery) qputenv("XDG_STATE_HOME", "/proc/no-state-here");
  ScriptedToolkit tk;
  tk.firstArgument = path;
  tk.answers = {ostrel::Toolkit::Answer::Cancel};
  auto w = std::make_unique<ostrel::MainWindow>(tk);
  w->show();
  QCoreApplication::processEvents();
  ostrel::EditorControl* e = w->mText();
  e->setCursorPosition(e->LineCount() / 2, 0);
  const double c0 = ThreadCpuMs();
  for (int i = 0; i < keys; ++i) {
    Key(e, Qt::Key_X, QStringLiteral("x"));
    e->Settle();
    QCoreApplication::processEvents();
  }
  w->SyncRecovery();
  const double perKey = (ThreadCpuMs() - c0) / keys;
  w.reset();
  qunsetenv("XDG_STATE_HOME");
  return perKey;
}

int Child(const QString& path) {
  ScriptedToolkit tk;
  tk.firstArgument = path;
  tk.answers = {ostrel::Toolkit::Answer::Cancel};
  ostrel::MainWindow w(tk);
  w.show();
  QCoreApplication::processEvents();
  w.mText()->setCursorPosition(w.mText()->LineCount() / 2, 0);
  for (int i = 0; i < 50; ++i) Key(w.mText(), Qt::Key_X, QStringLiteral("x"));
  w.mText()->Settle();
  w.SyncRecovery();
  std::printf("ready\n");
  std::fflush(stdout);
  for (;;) ::pause();
}

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  if (argc == 3 && std::string_view(argv[1]) == "--child") return Child(QString::fromLocal8Bit(argv[2]));
  const int lines = argc > 1 ? std::atoi(argv[1]) : 1000000;

  QTemporaryDir dir;
  const QString path = dir.filePath("big.c");
  {
    std::ofstream out(path.toStdString(), std::ios::binary);
    for (int i = 0; i < lines; ++i) out << "int value_" << i << " = " << i * 7 << "; /* note */\n";
  }

  std::vector<double> with, without;
  for (int round = 0; round < 3; ++round) {
    without.push_back(CostPerKey(path, false, 300));
    with.push_back(CostPerKey(path, true, 300));
  }
  std::sort(with.begin(), with.end());
  std::sort(without.begin(), without.end());
  std::printf("lines %d: window-thread CPU per keystroke, median of 3 rounds of 300 keys: %.3f ms with the recovery "
              "record, %.3f ms without (the record: %.3f ms)\n",
              lines, with[1], without[1], with[1] - without[1]);

  // A window killed with its record on disk, then a new window that recovers it.
  QDir(ostrel::StateSubfolder(QStringLiteral("recovery"))).removeRecursively();
  QProcess child;
  child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), path});
  child.waitForReadyRead(120000);
  ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
  child.waitForFinished();
  const auto t0 = Clock::now();
  ScriptedToolkit tk;
  tk.answers = {ostrel::Toolkit::Answer::Yes};
  ostrel::MainWindow w(tk);
  w.show();
  w.OfferRecovery();
  // The caret is where the edits were: the first screen is there.
  ostrel::EditorControl* e = w.mText();
  const long caretLine = e->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION,
                                          static_cast<unsigned long>(e->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS)));
  const long at = e->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, static_cast<unsigned long>(caretLine));
  bool styled = false;
  while (!styled && Ms(t0, Clock::now()) < 60000) {
    e->viewport()->repaint();
    styled = e->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(at)) != 0;
    if (!styled) QCoreApplication::processEvents();
  }
  const auto t1 = Clock::now();
  std::printf("SIGKILL to a recovered, styled first screen in a new window: %.0f ms (recovered: %s, styled: %s)\n",
              Ms(t0, t1), w.TextChanged() ? "yes" : "NO", styled ? "yes" : "NO");
  return 0;
}
