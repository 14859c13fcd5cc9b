// Highlighted text as HTML: a whole document or a fragment, optionally with the description header
// of the HTML clipboard format. The text sits in <pre><code>; each token is wrapped in span (background),
// font (colour) and b/i/u/strike elements, always properly nested.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "export/exporter.h"

namespace ostrel {

enum class ExportHtmlOption : std::uint8_t {
  heoFragmentOnly = 0,
  heoDoctype = 1,
  heoCharset = 2,
  heoWinClipHeader = 3,
};
using enum ExportHtmlOption;

// A set of ExportHtmlOption, bit n standing for ordinal n.
class ExportHtmlOptions {
 public:
  constexpr ExportHtmlOptions() = default;
  constexpr ExportHtmlOptions(std::initializer_list<ExportHtmlOption> options) {
    for (ExportHtmlOption o : options) Include(o);
  }
  [[nodiscard]] constexpr bool Has(ExportHtmlOption o) const { return (bits_ & Bit(o)) != 0; }
  constexpr void Include(ExportHtmlOption o) { bits_ |= Bit(o); }
  constexpr void Exclude(ExportHtmlOption o) { bits_ &= static_cast<std::uint8_t>(~Bit(o)); }
  [[nodiscard]] constexpr std::uint8_t Bits() const { return bits_; }
  friend constexpr bool operator==(ExportHtmlOptions, ExportHtmlOptions) = default;

 private:
  static constexpr std::uint8_t Bit(ExportHtmlOption o) { return static_cast<std::uint8_t>(1u << static_cast<int>(o)); }
  std::uint8_t bits_ = 0;
};

enum class HtmlFontSize : std::uint8_t { fs01, fs02, fs03, fs04, fs05, fs06, fs07, fsDefault };
using enum HtmlFontSize;

class HtmlExporter : public CustomExporter {
 public:
  HtmlExporter();

  [[nodiscard]] ExportHtmlOptions Options() const { return options_; }
  void SetOptions(ExportHtmlOptions value);
  [[nodiscard]] bool CreateHTMLFragment() const { return options_.Has(heoFragmentOnly); }
  void SetCreateHTMLFragment(bool value);
  [[nodiscard]] ::ostrel::HtmlFontSize HTMLFontSize() const { return htmlFontSize_; }
  void SetHTMLFontSize(::ostrel::HtmlFontSize value) { htmlFontSize_ = value; }

  void SetForFileOutput(bool value) override;
  [[nodiscard]] std::string FormatName() const override { return "HTML"; }

  // A colour as HTML writes it: one of fifteen names, otherwise "#RRGGBB" (system colours through
  // the colour resolver, never by name).
  [[nodiscard]] std::string HtmlColorText(::ostrel::Color c) const;

  // Public so tests and the clipboard can see the framing of an export.
  [[nodiscard]] std::string HeaderText() override;
  // The clipboard header counts the bytes of the body.
  [[nodiscard]] bool HeaderNeedsBody() const override { return options_.Has(heoWinClipHeader); }
  [[nodiscard]] std::string FooterText() override;

 protected:
  void CloseAttribute(bool backgroundChanged, bool foregroundChanged, FontStyles stylesRemoved) override;
  void OpenAttribute(bool backgroundChanged, bool foregroundChanged, FontStyles stylesAdded) override;
  void CloseLastAttribute() override;
  void OpenFirstAttribute(bool backgroundDiffers, bool foregroundDiffers, FontStyles style) override;
  void WriteLineBreak() override { AppendToBuffer("\r\n"); }
  void ApplyTokenAttribute(bool isSpace, const HighlighterAttributes* attribute) override;
  [[nodiscard]] bool FormattingHooksArePure() const override { return true; }

 private:
  void OpenBackground();
  void OpenForeground();
  void OpenStyles();
  void CloseStyles();

  ExportHtmlOptions options_{heoDoctype, heoCharset};
  ::ostrel::HtmlFontSize htmlFontSize_ = fs03;
  // The style of the token being formatted and whether the style elements were closed for it, so
  // that a change of styles alone closes and reopens the whole set like any other change.
  FontStyles nextStyle_;
  bool stylesClosed_ = false;
  std::vector<std::pair<::ostrel::Color, std::string>> fontTags_;
};

// The exporter settings of the window's Export to HTML, which the command line uses too so that
// both write the same bytes: a fragment in "Courier New" without a size, no backgrounds.
void ApplyWindowExportSettings(HtmlExporter& exporter);

}  // namespace ostrel
