// Fuzzes the HTML exporter: any text, any highlighter, any range and options must export without
// a crash, a hang or a read out of bounds; a range covering the whole text, an export of a text
// the highlighter has already scanned (walked again instead of scanned while exporting) and an
// export handed out in pieces must all give the same bytes as the whole-text export, and so must
// the command line's export on two threads, wherever the second thread starts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "cli/text_view.h"
#include "cli/two_thread_html.h"
#include "export/html_exporter.h"
#include "export/html_format.h"
#include "highlight/lang/registry.h"
#include "highlight/text_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size < 4 || size > 32 * 1024) return 0;
  static std::vector<const ostrel::Language*> languages = [] {
    std::vector<const ostrel::Language*> all;
    for (const auto& l : ostrel::Languages()) {
      if (l.create != nullptr) all.push_back(&l);
    }
    return all;
  }();
  const std::uint8_t languageByte = data[0], optionBits = data[1], a = data[2], b = data[3];
  std::string_view body(reinterpret_cast<const char*>(data) + 4, size - 4);

  std::unique_ptr<ostrel::CustomHighlighter> hl;
  if (!languages.empty() && languageByte % (languages.size() + 1) != 0) {
    hl = languages[languageByte % (languages.size() + 1) - 1]->create();
  }
  ostrel::TextLines text(ostrel::TextLines::SplitLines(body));

  ostrel::HtmlExporter exporter;
  ostrel::ApplyWindowExportSettings(exporter);
  ostrel::ExportHtmlOptions options;
  for (int bit = 0; bit < 4; ++bit) {
    if (optionBits & (1 << bit)) options.Include(static_cast<ostrel::ExportHtmlOption>(bit));
  }
  exporter.SetOptions(options);
  exporter.SetUseBackground((optionBits & 0x10) != 0);
  exporter.SetForFileOutput((optionBits & 0x20) != 0);
  exporter.SetHighlighter(hl.get());

  const auto whole = exporter.ExportWholeText(&text);
  const std::string wholeBytes = exporter.Buffer();

  // An arbitrary range, inside or outside the text.
  const int n = text.LineCount();
  exporter.ExportLineRange(&text, {1 + a % 40, 1 + a / 40 % (n + 2)}, {1 + b % 40, 1 + b / 40 % (n + 2)});

  auto differs = [&](const char* what) {
    std::fprintf(stderr, "%s exports differently from the whole text\n", what);
    std::abort();
  };
  if (hl && whole == ostrel::ExportResult::Exported) {
    hl->AttachToText(text);
    hl->SetCurrentText(&text);
    hl->ScanInvalidLines();
    if (exporter.ExportWholeText(&text) != whole || exporter.Buffer() != wholeBytes) differs("a scanned text");
    hl->DetachFromText(text);

    std::string pieces;
    exporter.SetOutputSink([&](std::string_view piece) { pieces += piece; });
    if (exporter.ExportWholeText(&text) != whole || pieces + exporter.Buffer() != wholeBytes) differs("streaming");
    exporter.SetOutputSink(nullptr);
  }

  if (hl && n > 0) {
    const ostrel::Language* language = languages[languageByte % (languages.size() + 1) - 1];
    ostrel::cli::TextView view(body);
    if (view.LineCount() > 0) {
      std::string one, two;
      auto other = language->create();
      const bool exported = ostrel::StreamHtml(other.get(), view, false, [&](std::string_view piece) { one += piece; });
      const int split = (a * 256 + b) % view.LineCount();
      const bool exportedInTwo = ostrel::cli::StreamHtmlInTwo([language] { return language->create(); }, view, false,
                                                              [&](std::string_view piece) { two += piece; }, split);
      if (exported != exportedInTwo || one != two) differs("the export on two threads");
    }
  }

  if (n > 0) {
    const int lastLength = static_cast<int>(text.Line(n - 1).size());
    const auto range = exporter.ExportLineRange(&text, {1, 1}, {lastLength + 1, n});
    if (range != whole || (whole == ostrel::ExportResult::Exported && exporter.Buffer() != wholeBytes)) {
      differs("a range over the whole text");
    }
  }
  return 0;
}
