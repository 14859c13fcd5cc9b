#include "export/html_format.h"

namespace ostrel {

void SetUpHtmlExporter(HtmlExporter& exporter, CustomHighlighter* highlighter, bool document) {
  ApplyWindowExportSettings(exporter);
  if (document) exporter.SetOptions({heoDoctype, heoCharset});
  // As the window's export command does before exporting to a file.
  exporter.SetForFileOutput(true);
  exporter.SetHighlighter(highlighter);
}

std::optional<std::string> FormatHtml(CustomHighlighter* highlighter, TextBuffer& text, bool document) {
  HtmlExporter exporter;
  SetUpHtmlExporter(exporter, highlighter, document);
  if (exporter.ExportWholeText(&text) == ExportResult::Aborted) return std::nullopt;
  return exporter.TakeBuffer();
}

bool StreamHtml(CustomHighlighter* highlighter, TextBuffer& text, bool document,
                const std::function<void(std::string_view)>& write) {
  HtmlExporter exporter;
  SetUpHtmlExporter(exporter, highlighter, document);
  exporter.SetOutputSink(write);
  if (exporter.ExportWholeText(&text) == ExportResult::Aborted) return false;
  // An exporter that could not stream left everything in its buffer.
  if (!exporter.Buffer().empty()) write(exporter.Buffer());
  return true;
}

}  // namespace ostrel
