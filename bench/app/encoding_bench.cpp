// Loading and saving a 1,000,000-line file in each kind of encoding the editor reads: UTF-8 (the
// bytes go straight into the control, checked on the way), UTF-16 LE after a byte order mark, and
// Windows-1251 (found not to be UTF-8 at its first Cyrillic byte, guessed, and read again
// decoded). Prints wall-clock and CPU milliseconds per round, rounds interleaved; it never fails.
// Usage: ostrel-encoding-bench [LINES] [ROUNDS]
#include <QApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "app/document_file.h"
#include "app/editor_control.h"
#include "app/text_encoding.h"
#include "measure.h"

namespace {

using namespace ostrel::bench;

}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int lines = argc > 1 ? std::atoi(argv[1]) : 1000000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;

  // One text, an INI file with Russian values, in three encodings.
  std::string utf8;
  for (int i = 0; i < lines; ++i) {
    utf8 += i % 50 == 0 ? "[section" + std::to_string(i) + "]\n"
                        : "key" + std::to_string(i) + "=значение " + std::to_string(i * 7) + " ; заметка\n";
  }
  QTemporaryDir dir;
  struct Kind {
    const char* name;
    ostrel::TextEncoding encoding;
    QString path;
    std::vector<double> load, loadCpu, save;
  };
  std::vector<Kind> kinds = {
      {"UTF-8", {}, dir.filePath("utf8.ini"), {}, {}, {}},
      {"UTF-16 LE", {ostrel::TextEncoding::Form::Utf16LE, true}, dir.filePath("utf16.ini"), {}, {}, {}},
      {"Windows-1251", *ostrel::EncodingNamed("Windows-1251"), dir.filePath("cp1251.ini"), {}, {}, {}}};
  for (Kind& k : kinds) {
    std::string storage;
    const std::string_view bytes = *ostrel::EncodeText(utf8, k.encoding, storage);
    std::ofstream(k.path.toStdString(), std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  for (int r = 0; r < rounds; ++r) {
    for (Kind& k : kinds) {
      ostrel::EditorControl e;
      const double c0 = CpuMs();
      const auto t0 = Clock::now();
      ostrel::LoadDocument(k.path, e);
      const auto t1 = Clock::now();
      const double c1 = CpuMs();
      if (!(e.FileEncoding() == k.encoding) || e.Bytes() != utf8) std::printf("%s: WRONG TEXT OR ENCODING\n", k.name);
      ostrel::SaveDocument(dir.filePath("out"), e);
      const auto t2 = Clock::now();
      k.load.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      k.loadCpu.push_back(c1 - c0);
      k.save.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
  }
  std::printf("%d lines, %.1f MB as UTF-8; median of %d rounds\n", lines, utf8.size() / 1e6, rounds);
  for (const Kind& k : kinds) {
    std::printf("%-13s load %7.1f ms (CPU %7.1f ms), save %7.1f ms\n", k.name, Median(k.load), Median(k.loadCpu),
                Median(k.save));
  }
  return 0;
}
