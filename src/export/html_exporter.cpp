/*
 * Turns changes of formatting into nested HTML elements: a background span outermost, a font
 * element inside it, the style tags innermost. ApplyTokenAttribute notes the coming style before
 * the base runs the close and open hooks, which read the formatting in force through
 * LastBackground, LastForeground and LastStyle. The header and footer wrap that body in a pre and
 * code block, as a full page or a bare fragment. With the clipboard option the header also states
 * byte offsets into the finished output, so it depends on the lengths of body and footer.
 */
#include "export/html_exporter.h"

#include <cstdio>

namespace ostrel {

namespace {

constexpr std::string_view kStartFragment = "<!--StartFragment-->";
constexpr std::string_view kEndFragment = "<!--EndFragment-->";

// The offsets are zero-padded to at least eight digits, so the text keeps one length while they
// stay below 100000000: 60 fixed bytes plus 4 * 8 digits make 92. Even four 20-digit numbers fit
// the buffer, at 140 bytes and the terminator.
std::string ClipboardDescription(size_t startHtml, size_t endHtml, size_t startFragment, size_t endFragment) {
  char buf[160];
  std::snprintf(buf, sizeof buf,
                "Version:0.9\nStartHTML:%.8zu\nEndHTML:%.8zu\nStartFragment:%.8zu\nEndFragment:%.8zu\n", startHtml,
                endHtml, startFragment, endFragment);
  return buf;
}

}  // namespace

HtmlExporter::HtmlExporter() {
  SetDefaultFilter("HTML Document (*.htm,*.html)|*.htm;*.html");
  // Replacement works byte by byte on the source text, so the ampersand in an inserted entity is
  // not escaped again and the order of these calls does not matter.
  SetReplacement('&', "&amp;");
  SetReplacement('<', "&lt;");
  SetReplacement('>', "&gt;");
}

void HtmlExporter::SetOptions(ExportHtmlOptions value) {
  if (options_ == value) return;
  // Output made under the old options is dropped, as it would no longer match them.
  Clear();
  options_ = value;
  if (ForFileOutput()) options_.Exclude(heoWinClipHeader);
  // A fragment never carries a document type or a character set.
  if (value.Has(heoFragmentOnly)) {
    options_.Exclude(heoDoctype);
    options_.Exclude(heoCharset);
  }
}

void HtmlExporter::SetCreateHTMLFragment(bool value) {
  ExportHtmlOptions options = options_;
  if (value) {
    options.Include(heoFragmentOnly);
  } else {
    options.Exclude(heoFragmentOnly);
  }
  SetOptions(options);
}

void HtmlExporter::SetForFileOutput(bool value) {
  // Only removes the clipboard header; passing false later does not bring it back, the caller has
  // to set the option again.
  CustomExporter::SetForFileOutput(value);
  if (value) options_.Exclude(heoWinClipHeader);
}

std::string HtmlExporter::HtmlColorText(::ostrel::Color c) const {
  // Colours are $00BBGGRR, red in the low byte, so 255 is red and 16711680 is blue. System colours
  // have the top bit set and match no case: they go through the resolver and come out in hex, even
  // when they resolve to white.
  switch (c) {
    case 0: return "black";
    case 128: return "maroon";
    case 255: return "red";
    case 32768: return "green";
    case 65280: return "lime";
    case 65535: return "yellow";
    case 8388608: return "navy";
    case 8388736: return "purple";
    case 8421376: return "teal";
    case 8421504: return "gray";
    case 12632256: return "silver";
    case 16711680: return "blue";
    case 16711935: return "fuchsia";
    case 16776960: return "aqua";
    case 16777215: return "white";
    default: break;
  }
  const ::ostrel::Color rgb = ColorToRgb(c, SystemColorResolver());
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X", rgb & 0xFFu, (rgb >> 8) & 0xFFu, (rgb >> 16) & 0xFFu);
  return buf;
}

void HtmlExporter::OpenBackground() {
  AppendToBuffer("<span style=\"background-color: ");
  AppendToBuffer(HtmlColorText(LastBackground()));
  AppendToBuffer("\">");
}

void HtmlExporter::OpenForeground() {
  // Text switches between a handful of colours: their elements are made once per export.
  const ::ostrel::Color c = LastForeground();
  for (const auto& [color, tag] : fontTags_) {
    if (color == c) {
      AppendToBuffer(tag);
      return;
    }
  }
  // Keeps the linear search above short: a 65th distinct colour empties the list and starts it
  // again. Only the lookup is affected, not the text written.
  if (fontTags_.size() >= 64) fontTags_.clear();
  fontTags_.emplace_back(c, "<font color=\"" + HtmlColorText(c) + "\">");
  AppendToBuffer(fontTags_.back().second);
}

void HtmlExporter::OpenStyles() {
  const FontStyles s = LastStyle();
  if (s.Empty()) return;
  if (s.Has(fsBold)) AppendToBuffer("<b>");
  if (s.Has(fsItalic)) AppendToBuffer("<i>");
  if (s.Has(fsUnderline)) AppendToBuffer("<u>");
  if (s.Has(fsStrikeOut)) AppendToBuffer("<strike>");
}

// Closes in the reverse order of OpenStyles so that the tags nest properly; a style added to one
// must be added to the other in mirrored position.
void HtmlExporter::CloseStyles() {
  const FontStyles s = LastStyle();
  if (s.Empty()) return;
  if (s.Has(fsStrikeOut)) AppendToBuffer("</strike>");
  if (s.Has(fsUnderline)) AppendToBuffer("</u>");
  if (s.Has(fsItalic)) AppendToBuffer("</i>");
  if (s.Has(fsBold)) AppendToBuffer("</b>");
}

void HtmlExporter::ApplyTokenAttribute(bool isSpace, const HighlighterAttributes* attribute) {
  // Blanks keep the styles of the text before them.
  nextStyle_ = isSpace ? LastStyle() : attribute != nullptr ? attribute->Style() : FontStyles{};
  CustomExporter::ApplyTokenAttribute(isSpace, attribute);
}

void HtmlExporter::OpenFirstAttribute(bool backgroundDiffers, bool foregroundDiffers, FontStyles style) {
  fontTags_.clear();  // the colour resolver may have changed since the last export
  if (backgroundDiffers) OpenBackground();
  if (foregroundDiffers) OpenForeground();
  if (!style.Empty()) OpenStyles();
}

// A span is open exactly while backgrounds are written and the current one is not the document's,
// and a font element exactly while the current foreground is not the default; every change closes
// what is open from the inside out and opens the new set again.
void HtmlExporter::CloseAttribute(bool backgroundChanged, bool foregroundChanged, FontStyles stylesRemoved) {
  // A style that is only added also forces a close, since OpenStyles writes the full set. Going
  // from bold to bold italic removes nothing, but nextStyle_ differs: </b> is written here and
  // <b><i> in OpenAttribute. Without that test the bold tag would be opened twice.
  stylesClosed_ = backgroundChanged || foregroundChanged || !stylesRemoved.Empty() || nextStyle_ != LastStyle();
  if (stylesClosed_) CloseStyles();
  // The font element sits inside the span, so a new background closes it even when the foreground
  // stays. Red text going from the document's background to yellow writes </font> here, then the
  // yellow span and the red font element again in OpenAttribute.
  if ((backgroundChanged || foregroundChanged) && Font().Color != LastForeground()) AppendToBuffer("</font>");
  if (backgroundChanged && LastBackground() != Color()) AppendToBuffer("</span>");
}

void HtmlExporter::OpenAttribute(bool backgroundChanged, bool foregroundChanged, FontStyles stylesAdded) {
  if (backgroundChanged && LastBackground() != Color()) OpenBackground();
  if ((backgroundChanged || foregroundChanged) && Font().Color != LastForeground()) OpenForeground();
  // stylesClosed_ carries over from CloseAttribute: after a mere colour change no style was added,
  // yet the tags closed there have to be opened again.
  if (stylesClosed_ || !stylesAdded.Empty()) OpenStyles();
  stylesClosed_ = false;
}

void HtmlExporter::CloseLastAttribute() {
  CloseStyles();
  if (Font().Color != LastForeground()) AppendToBuffer("</font>");
  // No change flag is passed in here, so UseBackground has to tell whether a span can be open at
  // all.
  if (UseBackground() && LastBackground() != Color()) AppendToBuffer("</span>");
}

std::string HtmlExporter::HeaderText() {
  const bool clip = options_.Has(heoWinClipHeader);
  std::string h;
  if (!options_.Has(heoFragmentOnly)) {
    if (options_.Has(heoDoctype)) {
      h += "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"\n"
           "\"http://www.w3.org/TR/html4/loose.dtd\">\n";
    }
    std::string meta = "<meta name=\"generator\" content=\"Ostrel Html Exporter\">";
    if (options_.Has(heoCharset)) meta += "\n<meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\">";
    meta += "\n<title>" + Title() + "</title>";
    // The body element carries the default colours, which is why the hooks write no element for
    // them. A fragment has no body element, so there these colours are left to the surrounding
    // page.
    h += "<html>\n<head>\n" + meta + "\n</head>\n<body text=\"" + HtmlColorText(Font().Color) + "\" bgcolor=\"" +
         HtmlColorText(Color()) + "\">";
    if (clip) {
      h += '\n';
      h += kStartFragment;
    }
    h += "<pre><code>";
  } else {
    if (clip) h += kStartFragment;
    h += "<pre><code>";
  }
  // The size attribute is the enum's value plus one, so a value of 2 gives size=3; fsDefault
  // leaves the attribute out.
  const std::string size =
      htmlFontSize_ == fsDefault ? std::string() : " size=" + std::to_string(static_cast<int>(htmlFontSize_) + 1);
  h += "<font " + size + " face=\"" + Font().Name + "\">";

  if (clip) {
    // EndHTML is computed as header plus body plus footer, so BodySize must cover the complete
    // body but not yet the footer. FooterText depends on the options alone and gives the same text
    // whenever it is called.
    const std::string footer = FooterText();
    const size_t body = BodySize();
    const size_t startMarker = h.find(kStartFragment);
    const size_t endMarker = footer.find(kEndFragment);
    // The description's own length enters its numbers; it stays 92 bytes until an offset needs a
    // ninth digit, and then grows until it is consistent.
    std::string description;
    for (size_t n = 92;;) {
      // h does not contain the description yet, so n stands for its length in each offset. In a
      // fragment the start marker is at 0 and 20 bytes long, so StartFragment is 92 + 0 + 20 =
      // 112, the first byte behind the marker; EndFragment is the first byte of the end marker.
      description = ClipboardDescription(n, n + h.size() + body + footer.size(),
                                         n + startMarker + kStartFragment.size(), n + h.size() + body + endMarker);
      if (description.size() == n) break;
      n = description.size();
    }
    h.insert(0, description);
  }
  return h;
}

std::string HtmlExporter::FooterText() {
  // The font element closed first is the one HeaderText opened around the whole body. The end
  // marker follows the pre element directly, mirroring the start marker in front of it.
  std::string f = "</font>\n</code></pre>";
  if (options_.Has(heoWinClipHeader)) f += kEndFragment;
  if (!options_.Has(heoFragmentOnly)) f += "\n</body>\n</html>";
  return f;
}

void ApplyWindowExportSettings(HtmlExporter& exporter) {
  exporter.SetColor(clWindow);
  exporter.SetCreateHTMLFragment(true);
  // Leaves the fragment flag as the only option, so a clipboard header set earlier on this
  // exporter is dropped too.
  exporter.SetOptions({heoFragmentOnly});
  exporter.SetDefaultFilter("HTML documents (*.htm,*.html)|*.htm;*.html");
  ExportFont font;
  font.Name = "Courier New";
  font.PixelHeight = 13;
  font.Size = 10;  // 13 pixels at 96 dots per inch
  font.Color = clBlack;
  exporter.SetFont(font);
  exporter.SetHTMLFontSize(fsDefault);
  exporter.SetTitle("Без имени");
  exporter.SetUseBackground(false);
}

}  // namespace ostrel
