// The exporter base: runs a highlighter over lines of text and writes every token with the
// formatting of its attribute into an in-memory buffer. What the formatting looks like (tags,
// colours, header, footer, line breaks) comes from a concrete exporter through the virtual hooks;
// the base owns the walk, the clipping of a range, the escaping and the bookkeeping of what is open.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "highlight/highlighter.h"
#include "highlight/text_buffer.h"
#include "highlight/types.h"

namespace ostrel {

// The font of the output. Only the name and the colour reach HTML; size and style are kept for
// exporters that use them.
struct ExportFont {
  std::string Name = "Courier New";
  int Size = 10;        // points
  int PixelHeight = 0;  // the height in pixels when the font was given that way, else 0
  ::ostrel::Color Color = clBlack;
  FontStyles Style;
  friend bool operator==(const ExportFont&, const ExportFont&) = default;
};

// A (column, line) pair counted from 1, columns in characters.
struct TextPosition {
  int Column = 1;
  int Line = 1;
};

// An export either writes the buffer or stops without output and without a message (no
// highlighter, no lines, an empty range). The caller ends its command on Aborted; it is not an
// error. Errors (writing a file) are thrown as ExportError.
enum class ExportResult : std::uint8_t { Exported, Aborted };

class ExportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Maps a system colour (top bit set) to a plain $00BBGGRR colour. The window backs it with its
// palette; the default gives the fixed light-theme values.
using ColorResolver = std::function<::ostrel::Color(::ostrel::Color systemColor)>;

// clWindow white, clWindowText black, clBtnFace #F0F0F0; any other system colour black.
[[nodiscard]] ::ostrel::Color LightThemeColor(::ostrel::Color systemColor);

// A colour as red, green and blue: system colours through `resolver`, others by their low 24 bits.
[[nodiscard]] ::ostrel::Color ColorToRgb(::ostrel::Color c, const ColorResolver& resolver);

class CustomExporter {
 public:
  CustomExporter();
  CustomExporter(const CustomExporter&) = delete;
  CustomExporter& operator=(const CustomExporter&) = delete;
  virtual ~CustomExporter();

  // --- exporting
  // The whole text; `lines` is used as it is (the highlighter is attached to it for the export).
  ExportResult ExportWholeText(TextBuffer* lines);
  // A plain list of lines is copied into a text of its own first.
  ExportResult ExportWholeText(const std::vector<std::string>* lines);
  ExportResult ExportLineRange(TextBuffer* lines, TextPosition start, TextPosition stop);
  ExportResult ExportLineRange(const std::vector<std::string>* lines, TextPosition start, TextPosition stop);

  // Writes the whole buffer to a file created or replaced at `path`; throws ExportError.
  void SaveToFile(const std::string& path) const;

  // With a sink, an export whose header does not depend on its body hands its output to the sink
  // in pieces as it goes (header first), and the buffer keeps none of it: a large text is
  // exported without holding all of its output. Other exports fill the buffer as usual. The sink
  // is called only once the export is under way, never for an export that stops at once; an
  // exception it throws ends the export.
  using OutputSink = std::function<void(std::string_view)>;
  void SetOutputSink(OutputSink sink) { sink_ = std::move(sink); }

  // Called when a line of the range (0-based) has been written, with the formatting and OutputSize
  // standing after it. Returning false ends the export there as if the text ended, except that the
  // formatting stays open and neither closing elements nor the footer are written: an export of the
  // same text that has the same formatting open after the same line writes the rest. The command
  // line so joins the beginning and the end of a large text, exported on two threads.
  using LineEndHook = std::function<bool(int line)>;
  void SetLineEndHook(LineEndHook hook) { lineEnd_ = std::move(hook); }
  // Bytes the current export has written so far, those handed to the sink included. A streamed
  // export counts its header, which comes first; otherwise the header is put in front at the end
  // and not counted here.
  [[nodiscard]] size_t OutputSize() const { return handedOver_ + used_; }

  // The output of the last export (or empty after Clear).
  [[nodiscard]] const std::string& Buffer() const { return buffer_; }
  // Hands the output over without a copy and leaves the buffer empty.
  [[nodiscard]] std::string TakeBuffer() {
    used_ = 0;
    return std::exchange(buffer_, std::string());
  }

  // --- settings
  [[nodiscard]] ::ostrel::Color Color() const { return color_; }
  void SetColor(::ostrel::Color value) { color_ = value; }
  [[nodiscard]] const std::string& DefaultFilter() const { return defaultFilter_; }
  void SetDefaultFilter(const std::string& value) { defaultFilter_ = value; }
  [[nodiscard]] bool ForFileOutput() const { return forFileOutput_; }
  virtual void SetForFileOutput(bool value);
  [[nodiscard]] const ExportFont& Font() const { return font_; }
  void SetFont(const ExportFont* value);  // null puts back the defaults
  void SetFont(const ExportFont& value) { SetFont(&value); }
  [[nodiscard]] CustomHighlighter* Highlighter() const { return highlighter_; }
  void SetHighlighter(CustomHighlighter* value);
  [[nodiscard]] const std::string& Title() const { return title_; }
  void SetTitle(const std::string& value);
  [[nodiscard]] bool UseBackground() const { return useBackground_; }
  void SetUseBackground(bool value) { useBackground_ = value; }
  [[nodiscard]] const std::string& Replacement(unsigned char byte) const { return replacements_[byte]; }
  void SetReplacement(unsigned char byte, std::string text);
  [[nodiscard]] const ColorResolver& SystemColorResolver() const { return resolver_; }
  void SetSystemColorResolver(ColorResolver value);  // null: the light-theme values

  // --- the formatting currently open
  struct Formatting {
    bool first = true;  // no token written yet
    ::ostrel::Color background = clWindow;
    ::ostrel::Color foreground = clWindowText;
    FontStyles style;
    friend bool operator==(const Formatting&, const Formatting&) = default;
  };
  // Two exports of the same text that stand at the same line with the same line state and the
  // same formatting write the same bytes from there on.
  [[nodiscard]] Formatting CurrentFormatting() const {
    return {firstAttribute_, lastBackground_, lastForeground_, lastStyle_};
  }
  [[nodiscard]] bool FirstAttribute() const { return firstAttribute_; }
  [[nodiscard]] ::ostrel::Color LastBackground() const { return lastBackground_; }
  [[nodiscard]] ::ostrel::Color LastForeground() const { return lastForeground_; }
  [[nodiscard]] FontStyles LastStyle() const { return lastStyle_; }

  [[nodiscard]] virtual std::string FormatName() const { return {}; }
  virtual void Clear();

  // --- helpers the hooks use
  [[nodiscard]] static ::ostrel::Color EffectiveColor(::ostrel::Color value, ::ostrel::Color defaultColor) {
    return value == clNone ? defaultColor : value;
  }
  // Every byte replaced by its non-empty Replacement, others copied; `isSpace` is true exactly when
  // every byte is a blank (code 32).
  void EscapeToken(std::string_view token, std::string& text, bool& isSpace) const;
  void InsertAtStart(std::string_view text);

 protected:
  virtual void CloseAttribute(bool backgroundChanged, bool foregroundChanged, FontStyles stylesRemoved) = 0;
  virtual void OpenAttribute(bool backgroundChanged, bool foregroundChanged, FontStyles stylesAdded) = 0;
  virtual void CloseLastAttribute() = 0;
  virtual void OpenFirstAttribute(bool backgroundDiffers, bool foregroundDiffers, FontStyles style) = 0;
  virtual void AppendToBuffer(std::string_view text) { Write(text); }
  virtual void WriteLineBreak() = 0;
  [[nodiscard]] virtual std::string FooterText() { return {}; }
  [[nodiscard]] virtual std::string HeaderText() { return {}; }
  // `attribute` may be null (the rest of a line behind a NUL byte): the default formatting.
  virtual void ApplyTokenAttribute(bool isSpace, const HighlighterAttributes* attribute);

  // True when the exporter does not override AppendToBuffer, and its formatting hooks
  // (ApplyTokenAttribute and the Open/Close hooks it calls) write the same bytes whenever they
  // start from the same formatting with the same arguments. The walk then calls the hooks once per
  // distinct change of formatting in an export and replays what they wrote for every later token
  // that makes the same change (most tokens of a text only switch between a handful of
  // attributes), and appends token text to the buffer directly.
  [[nodiscard]] virtual bool FormattingHooksArePure() const { return false; }

  // The body written so far (the header is put in front of it at the end of an export).
  [[nodiscard]] size_t BodySize() const { return used_; }
  // The header needs BodySize, so it can only be written once the body is complete.
  [[nodiscard]] virtual bool HeaderNeedsBody() const { return false; }

 private:
  ExportResult Run(TextBuffer& lines, TextPosition start, TextPosition stop);
  void ForgetHighlighter();

  // What the hooks wrote for one change of formatting, and where it led. A change is known by
  // the attribute's colours and styles, not by the attribute: some highlighters hand out one
  // attribute object whose values they set per token. The key is packed into two words so that a
  // lookup costs a multiplication and two comparisons.
  struct ChangeKey {
    std::uint64_t colors = 0;  // background, and foreground in the high half
    // The style's bits, isSpace (bit 8), no attribute (bit 9), and from bit 10 on the index of
    // the formatting the change starts from (below kMaxFormattings).
    std::uint32_t rest = kNoChange;
    friend bool operator==(const ChangeKey&, const ChangeKey&) = default;
  };
  static constexpr std::uint32_t kNoChange = 0xFFFFFFFFu;  // an empty slot: no key has it
  static constexpr size_t kMaxFormattings = 4096;
  static constexpr size_t kMaxChangeTexts = size_t{1} << 20;
  struct FormattingChange {
    ChangeKey key;
    int to = -1;                  // index into formattings_
    std::uint32_t textStart = 0;  // what the hooks wrote, in changeTexts_
    std::uint32_t textSize = 0;
  };
  void ResetFormattingCache();
  // Change texts are kept and copied in chunks of this size.
  static constexpr size_t kChangeChunk = 16;
  void WriteChangeText(const FormattingChange& c);
  // A cached change: its text, then the formatting it leads to.
  void ReplayChange(const FormattingChange& c);
  // ApplyTokenAttribute through the cache of FormattingHooksArePure exporters.
  void ApplyTokenAttributeCached(bool isSpace, const HighlighterAttributes* attribute);
  // The cache's key of a token's change of formatting, and the change it stands for.
  [[nodiscard]] ChangeKey KeyOf(bool isSpace, const HighlighterAttributes* attribute) const;
  void ApplyChange(const ChangeKey& key, bool isSpace, const HighlighterAttributes* attribute);
  // Whether every byte of a token is a blank (code 32); most tokens tell at their first byte.
  static bool IsBlank(std::string_view token) {
    for (char c : token) {
      if (c != ' ') return false;
    }
    return true;
  }
  // A token of such an exporter: its change of formatting, then its text.
  void WriteCachedToken(std::string_view token, const HighlighterAttributes* attribute);
  // A change not in the cache: calls the hooks and keeps what they wrote in slot `c`.
  void LearnFormattingChange(FormattingChange& c, const ChangeKey& key, bool isSpace,
                             const HighlighterAttributes* attribute);
  // `token` with its replacements, appended to `out`.
  void AppendEscaped(std::string_view token, std::string& out) const;
  // The same into the buffer.
  void WriteEscaped(std::string_view token);
  // Of a token of `n` bytes at `s`, writes to `o` and moves it on as many bytes as it can take
  // sixteen at a time; returns how many it took.
  size_t WriteLongEscaped(const unsigned char* s, size_t n, char*& o) const;

  // While an export runs, the buffer's string is longer than the output: the bytes behind the
  // first `used_` are room to write into without the string's own checks on every token.
  // Room(n) makes at least n bytes of room and returns where the output goes on.
  char* Room(size_t n) {
    if (buffer_.size() - used_ < n) [[unlikely]]
      Grow(n);
    return buffer_.data() + used_;
  }
  void Grow(size_t n);
  // Gives the output so far to the sink.
  void HandOver();
  void Write(std::string_view text) {
    char* to = Room(text.size());
    if (!text.empty()) std::memcpy(to, text.data(), text.size());
    used_ += text.size();
  }
  // Cuts the string to the output: outside an export the buffer is exactly the output.
  void CloseBuffer() { buffer_.resize(used_); }
  int FormattingIndex();  // of the current formatting, added when new

  std::vector<Formatting> formattings_;
  std::array<FormattingChange, 512> changes_;
  // The last change found that writes nothing and keeps the formatting, for a token with text and
  // for a blank one (its key names the formatting it starts from, so it holds until the cache
  // starts over).
  ChangeKey noChange_[2];
  std::string changeTexts_;
  int formatting_ = 0;

  std::string buffer_;
  size_t used_ = 0;  // the bytes of buffer_ that are output
  OutputSink sink_;
  LineEndHook lineEnd_;
  size_t handedOver_ = 0;  // bytes of the current export given to the sink
  // Streaming hands the output over in pieces of about this size: small enough that the buffer
  // costs few page faults, large enough that writing a piece is one cheap call.
  static constexpr size_t kPiece = size_t{256} << 10;
  size_t pieceLimit_ = SIZE_MAX;  // kPiece while an export streams
  bool firstAttribute_ = true;
  ::ostrel::Color color_ = clWindow;
  std::string defaultFilter_;
  bool forFileOutput_ = false;
  ExportFont font_;
  CustomHighlighter* highlighter_ = nullptr;
  int destroyHandlerId_ = 0;
  ::ostrel::Color lastBackground_ = clWindow;
  ::ostrel::Color lastForeground_ = clWindowText;
  FontStyles lastStyle_;
  std::array<std::string, 256> replacements_;
  std::array<bool, 256> replaced_{};
  size_t longestReplacement_ = 1;  // at least 1: a byte not replaced stays one byte
  // The replaced bytes when there are at most four of them (unused places repeat the first),
  // searched for sixteen bytes at a time; `fewReplaced_` false: more, or none.
  std::array<unsigned char, 4> replacedBytes_{};
  bool fewReplaced_ = false;
  // Per byte: kNotBlank and kReplaced, so one pass over a token answers both questions.
  static constexpr std::uint8_t kNotBlank = 1, kReplaced = 2;
  std::array<std::uint8_t, 256> byteClass_{};
  std::string title_ = "Untitled";
  bool useBackground_ = false;
  ColorResolver resolver_;
};

}  // namespace ostrel
