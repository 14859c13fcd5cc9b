// The program: parses the command line (which needs no display), then runs the window.
#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>
#include <cstdio>

#include "app/main_window.h"
#include "app/toolkit.h"
#include "ostrel_version.h"

namespace {

// The last line of defence: an error that escapes an event handler is shown, and the window stays.
class Application : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    try {
      return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
      QMessageBox::critical(activeWindow(), applicationName(), QString::fromUtf8(e.what()));
    }
    return false;
  }
};

}  // namespace

int main(int argc, char* argv[]) {
  // --help and --version are answered before any connection to the display.
  bool wantsInfo = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a(argv[i]);
    if (a == "--help" || a == "-h" || a == "--version" || a == "-v") wantsInfo = true;
  }
  std::unique_ptr<QCoreApplication> app;
  if (wantsInfo) {
    app = std::make_unique<QCoreApplication>(argc, argv);
  } else {
    app = std::make_unique<Application>(argc, argv);
  }
  QCoreApplication::setApplicationName(QStringLiteral("Ostrel"));
  QCoreApplication::setApplicationVersion(QStringLiteral(OSTREL_VERSION));
  // The desktop finds the entry, and with it the icon, of the windows by this name.
  QGuiApplication::setDesktopFileName(QStringLiteral(OSTREL_DESKTOP_ID));

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Ostrel, a small text editor with syntax highlighting."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addOption(QCommandLineOption(QStringLiteral("lang"), QStringLiteral("Language of the window's texts."),
                                      QStringLiteral("language")));
  parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The file to open."), QStringLiteral("[file]"));
  parser.process(*app);

  const QStringList files = parser.positionalArguments();
  ostrel::QtToolkit toolkit(files.isEmpty() ? QString() : files.first());
  ostrel::MainWindow window(toolkit);
  window.show();
  return QCoreApplication::exec();
}
