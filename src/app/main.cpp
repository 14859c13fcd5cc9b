// The program: parses the command line (which needs no display), then runs the window.
#include <QApplication>
#include <QCommandLineParser>
#include <QMessageBox>
#include <cstdio>
#include <string_view>

#include "app/main_window.h"
#include "app/toolkit.h"
#include "app/translations.h"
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

constexpr const char* kHelp = "ostrel " OSTREL_VERSION
                              ", a small text editor with syntax highlighting\n"
                              "\n"
                              "Usage: ostrel [OPTION]... [FILE]\n"
                              "Edits FILE in a window. A FILE that does not exist yet is written by the first Save.\n"
                              "Ostrel edits one file at a time: of several FILEs the first is opened.\n"
                              "\n"
                              "  --lang LANGUAGE  show the window in LANGUAGE (such as ru or ru_RU.UTF-8); without\n"
                              "                   it, the language comes from LANGUAGE, LC_ALL, LC_MESSAGES or LANG\n"
                              "  -h, --help       print this help and exit\n"
                              "  -v, --version    print the version and exit\n";

int main(int argc, char* argv[]) {
  // --help and --version are answered before any connection to the display, in the usual form
  // of command-line programs.
  for (int i = 1; i < argc; ++i) {
    const std::string_view a(argv[i]);
    if (a == "--") break;
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      return 0;
    }
    if (a == "--version" || a == "-v") {
      std::fputs("ostrel " OSTREL_VERSION "\n", stdout);
      return 0;
    }
  }
  Application app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Ostrel"));
  QCoreApplication::setApplicationVersion(QStringLiteral(OSTREL_VERSION));
  // The desktop finds the entry, and with it the icon, of the windows by this name.
  QGuiApplication::setDesktopFileName(QStringLiteral(OSTREL_DESKTOP_ID));

  QCommandLineParser parser;
  parser.addOption(QCommandLineOption(QStringLiteral("lang"), QStringLiteral("Language of the window's texts."),
                                      QStringLiteral("language")));
  parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The file to open."), QStringLiteral("[file]"));
  parser.process(app);

  // The window's language: the catalogue named by --lang or by the environment, found beside the
  // program (installed or in the build folder); English when there is none.
  ostrel::InstallTranslations(app,
                              ostrel::WantedLanguages(parser.value(QStringLiteral("lang")),
                                                      [](const char* name) { return qEnvironmentVariable(name); }),
                              ostrel::CatalogueFolder(QCoreApplication::applicationDirPath()));

  ostrel::QtToolkit toolkit(parser.positionalArguments());
  ostrel::MainWindow window(toolkit);
  window.show();
  return QCoreApplication::exec();
}
