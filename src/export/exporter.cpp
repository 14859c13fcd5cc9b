#include "export/exporter.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "highlight/large_pages.h"
#include "highlight/text_lines.h"
#include "highlight/token_walk.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ostrel {

namespace {

constexpr bool IsContinuation(unsigned char b) { return b >= 0x80 && b <= 0xBF; }

// Byte length of the character starting at `i`. Broken UTF-8 never makes a character swallow
// bytes that do not belong to it: a stray continuation byte is a character of its own.
size_t CharSize(std::string_view s, size_t i) {
  const auto lead = static_cast<unsigned char>(s[i]);
  size_t want = lead >= 0xF0 && lead <= 0xF7   ? 4
                : lead >= 0xE0 && lead <= 0xEF ? 3
                : lead >= 0xC0 && lead <= 0xDF ? 2
                                               : 1;
  size_t n = 1;
  while (n < want && i + n < s.size() && IsContinuation(static_cast<unsigned char>(s[i + n]))) ++n;
  return n;
}

int CharCount(std::string_view s) {
  int count = 0;
  for (size_t i = 0; i < s.size(); i += CharSize(s, i)) ++count;
  return count;
}

// The byte offset just after the first `n` characters (the whole string when it has fewer).
size_t OffsetOfChar(std::string_view s, int n) {
  size_t i = 0;
  for (; n > 0 && i < s.size(); --n) i += CharSize(s, i);
  return i;
}

FontStyles Minus(FontStyles a, FontStyles b) {
  return FontStyles::FromBits(static_cast<std::uint8_t>(a.Bits() & ~b.Bits()));
}

}  // namespace

::ostrel::Color LightThemeColor(::ostrel::Color systemColor) {
  switch (systemColor) {
    case clWindow: return clWhite;
    case clWindowText: return clBlack;
    case clBtnFace: return 0xF0F0F0;
    default: return clBlack;
  }
}

::ostrel::Color ColorToRgb(::ostrel::Color c, const ColorResolver& resolver) {
  if (IsSystemColor(c)) c = resolver ? resolver(c) : LightThemeColor(c);
  return c & 0xFFFFFFu;
}

CustomExporter::CustomExporter() {
  for (int b = 0; b < 256; ++b) byteClass_[static_cast<size_t>(b)] = b != ' ' ? kNotBlank : 0;
  Clear();
}

CustomExporter::~CustomExporter() {
  if (highlighter_ != nullptr) highlighter_->RemoveDestroyHandler(destroyHandlerId_);
}

void CustomExporter::SetForFileOutput(bool value) {
  if (forFileOutput_ == value) return;
  forFileOutput_ = value;
  Clear();
}

void CustomExporter::SetFont(const ExportFont* value) { font_ = value != nullptr ? *value : ExportFont{}; }

void CustomExporter::SetHighlighter(CustomHighlighter* value) {
  if (highlighter_ == value) return;
  if (highlighter_ != nullptr) highlighter_->RemoveDestroyHandler(destroyHandlerId_);
  highlighter_ = value;
  destroyHandlerId_ = 0;
  if (value != nullptr) {
    destroyHandlerId_ = value->AddDestroyHandler([this](CustomHighlighter*) { ForgetHighlighter(); });
  }
  Clear();
}

void CustomExporter::ForgetHighlighter() {
  highlighter_ = nullptr;
  destroyHandlerId_ = 0;
}

void CustomExporter::SetTitle(const std::string& value) {
  if (title_ == value) return;
  title_ = value.empty() ? "Untitled" : value;
}

void CustomExporter::SetReplacement(unsigned char byte, std::string text) {
  replaced_[byte] = !text.empty();
  byteClass_[byte] = static_cast<std::uint8_t>((byte != ' ' ? kNotBlank : 0) | (replaced_[byte] ? kReplaced : 0));
  replacements_[byte] = std::move(text);
  longestReplacement_ = 1;
  int count = 0;
  for (int b = 0; b < 256; ++b) {
    if (!replaced_[static_cast<size_t>(b)]) continue;
    longestReplacement_ = std::max(longestReplacement_, replacements_[static_cast<size_t>(b)].size());
    if (count < 4) replacedBytes_[static_cast<size_t>(count)] = static_cast<unsigned char>(b);
    ++count;
  }
  fewReplaced_ = count > 0 && count <= 4;
  for (int i = count; fewReplaced_ && i < 4; ++i) replacedBytes_[static_cast<size_t>(i)] = replacedBytes_[0];
}

void CustomExporter::SetSystemColorResolver(ColorResolver value) { resolver_ = std::move(value); }

void CustomExporter::Clear() {
  std::string().swap(buffer_);  // also gives back the memory of a large export
  used_ = 0;
  lastStyle_ = {};
  lastBackground_ = clWindow;
  lastForeground_ = clWindowText;
}

void CustomExporter::EscapeToken(std::string_view token, std::string& text, bool& isSpace) const {
  text.clear();
  isSpace = token.find_first_not_of(' ') == std::string_view::npos;
  AppendEscaped(token, text);
}

void CustomExporter::AppendEscaped(std::string_view token, std::string& out) const {
  size_t copied = 0;  // bytes before this offset are already in `out`
  for (size_t i = 0; i < token.size(); ++i) {
    const auto b = static_cast<unsigned char>(token[i]);
    if (replaced_[b]) {
      out.append(token.data() + copied, i - copied);
      out += replacements_[b];
      copied = i + 1;
    }
  }
  out.append(token.data() + copied, token.size() - copied);
}

size_t CustomExporter::WriteLongEscaped(const unsigned char* s, size_t n, char*& o) const {
  size_t i = 0;
#if defined(__SSE2__)
  // Sixteen bytes are copied at a time up to the first one to replace. Every byte read becomes
  // at most longestReplacement_ bytes, so the room WriteEscaped asks for holds the whole store.
  const __m128i r0 = _mm_set1_epi8(static_cast<char>(replacedBytes_[0]));
  const __m128i r1 = _mm_set1_epi8(static_cast<char>(replacedBytes_[1]));
  const __m128i r2 = _mm_set1_epi8(static_cast<char>(replacedBytes_[2]));
  const __m128i r3 = _mm_set1_epi8(static_cast<char>(replacedBytes_[3]));
  while (i + 16 <= n) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, r0), _mm_cmpeq_epi8(v, r1)),
                                     _mm_or_si128(_mm_cmpeq_epi8(v, r2), _mm_cmpeq_epi8(v, r3)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), v);
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
    if (mask == 0) {
      o += 16;
      i += 16;
      continue;
    }
    const auto at = static_cast<size_t>(__builtin_ctz(mask));
    o += at;
    i += at;
    const std::string& r = replacements_[s[i++]];
    std::memcpy(o, r.data(), r.size());
    o += r.size();
  }
#else
  (void)s;
  (void)n;
  (void)o;
#endif
  return i;
}

inline void CustomExporter::WriteEscaped(std::string_view token) {
  const size_t n = token.size();
  const auto* s = reinterpret_cast<const unsigned char*>(token.data());
  char* const start = Room(n * longestReplacement_ + 16);
  char* o = start;
  // Most tokens are short: they are copied byte by byte, which costs less than setting up the
  // search of longer ones.
  size_t i = n >= 16 && fewReplaced_ ? WriteLongEscaped(s, n, o) : 0;
  for (; i < n; ++i) {
    const unsigned char b = s[i];
    if (replaced_[b]) [[unlikely]] {
      const std::string& r = replacements_[b];
      std::memcpy(o, r.data(), r.size());
      o += r.size();
    } else {
      *o++ = static_cast<char>(b);
    }
  }
  used_ += static_cast<size_t>(o - start);
}

[[gnu::always_inline]] inline void CustomExporter::WriteCachedToken(std::string_view token,
                                                                    const HighlighterAttributes* attribute) {
  const bool isSpace = IsBlank(token);
  ApplyTokenAttributeCached(isSpace, attribute);
  WriteEscaped(token);
}

void CustomExporter::Grow(size_t n) {
  const size_t want = used_ + n;
  if (want > buffer_.capacity()) {
    buffer_.reserve(std::max(want, 2 * buffer_.capacity()));
    // A large output touches tens of megabytes of fresh memory, and first touches of small pages
    // are what an export of a big file spends most of its time on; large pages cut their number.
    AdviseLargePages(buffer_.data(), buffer_.capacity());
  }
  // The string fills fresh room with zeros: it is made a step at a time, so that no more memory
  // is touched than the output is about to use.
  constexpr size_t kStep = size_t{64} << 10;
  buffer_.resize(std::min(buffer_.capacity(), std::max(want, buffer_.size() + kStep)));
}

void CustomExporter::HandOver() {
  sink_(std::string_view(buffer_.data(), used_));
  handedOver_ += used_;
  used_ = 0;
}

void CustomExporter::InsertAtStart(std::string_view text) {
  if (text.empty()) return;
  buffer_.insert(0, text);
  used_ += text.size();
}

ExportResult CustomExporter::ExportWholeText(TextBuffer* lines) {
  return ExportLineRange(lines, {1, 1}, {INT32_MAX, INT32_MAX});
}

ExportResult CustomExporter::ExportWholeText(const std::vector<std::string>* lines) {
  return ExportLineRange(lines, {1, 1}, {INT32_MAX, INT32_MAX});
}

ExportResult CustomExporter::ExportLineRange(TextBuffer* lines, TextPosition start, TextPosition stop) {
  if (lines == nullptr) return ExportResult::Aborted;
  return Run(*lines, start, stop);
}

ExportResult CustomExporter::ExportLineRange(const std::vector<std::string>* lines, TextPosition start,
                                             TextPosition stop) {
  // The cheap reasons to stop come before the copy.
  if (lines == nullptr || highlighter_ == nullptr || lines->empty()) return ExportResult::Aborted;
  TextLines copy(*lines);
  return Run(copy, start, stop);
}

void CustomExporter::ResetFormattingCache() {
  noChange_[0].rest = noChange_[1].rest = kNoChange;
  formattings_.clear();
  for (FormattingChange& c : changes_) c.key.rest = kNoChange;
  changeTexts_.clear();
  formatting_ = FormattingIndex();
}

int CustomExporter::FormattingIndex() {
  const Formatting f = CurrentFormatting();
  for (size_t i = 0; i < formattings_.size(); ++i) {
    if (formattings_[i] == f) return static_cast<int>(i);
  }
  formattings_.push_back(f);
  return static_cast<int>(formattings_.size() - 1);
}

[[gnu::always_inline]] inline CustomExporter::ChangeKey CustomExporter::KeyOf(
    bool isSpace, const HighlighterAttributes* attribute) const {
  ChangeKey key;
  if (attribute != nullptr) {
    key.colors = attribute->Background() | static_cast<std::uint64_t>(attribute->Foreground()) << 32;
    key.rest = attribute->Style().Bits();
  } else {
    key.colors = clNone | static_cast<std::uint64_t>(clNone) << 32;
    key.rest = 1u << 9;
  }
  key.rest |= (isSpace ? 1u << 8 : 0u) | static_cast<std::uint32_t>(formatting_) << 10;
  return key;
}

[[gnu::always_inline]] inline void CustomExporter::ApplyTokenAttributeCached(bool isSpace,
                                                                             const HighlighterAttributes* attribute) {
  ApplyChange(KeyOf(isSpace, attribute), isSpace, attribute);
}

[[gnu::always_inline]] inline void CustomExporter::ApplyChange(const ChangeKey& key, bool isSpace,
                                                               const HighlighterAttributes* attribute) {
  const std::uint64_t hash = key.colors * 0x9E3779B97F4A7C15ull ^ key.rest * 0xC2B2AE3D27D4EB4Full;
  static_assert(std::tuple_size_v<decltype(changes_)> == 512);
  // Two slots per key, the one used last first: frequent changes that land on the same slot
  // would otherwise push each other out on every token (a TeX text relearnt tens of thousands).
  FormattingChange* const pair = &changes_[(hash >> 56) * 2];
  if (pair[0].key == key) [[likely]] {
    // A change that writes nothing and keeps the formatting is remembered apart: the tokens
    // after it that make it again only add their text (runs of one attribute, such as TeX text
    // whose every character is a token, then go out in one piece).
    if (pair[0].textSize == 0 && pair[0].to == formatting_) noChange_[isSpace ? 1 : 0] = key;
    ReplayChange(pair[0]);
    return;
  }
  if (pair[1].key == key) {
    std::swap(pair[0], pair[1]);
    ReplayChange(pair[0]);
    return;
  }
  pair[1] = pair[0];
  LearnFormattingChange(pair[0], key, isSpace, attribute);
}

[[gnu::always_inline]] inline void CustomExporter::ReplayChange(const FormattingChange& c) {
  if (c.textSize != 0) WriteChangeText(c);
  if (c.to != formatting_) {
    const Formatting& f = formattings_[static_cast<size_t>(c.to)];
    firstAttribute_ = f.first;
    lastBackground_ = f.background;
    lastForeground_ = f.foreground;
    lastStyle_ = f.style;
    formatting_ = c.to;
  }
}

[[gnu::always_inline]] inline void CustomExporter::WriteChangeText(const FormattingChange& c) {
  // Nearly every token of a colourful text changes the formatting, and most change texts are a
  // few dozen bytes: whole chunks are copied without a call, the room taking what lies beyond.
  const size_t n = c.textSize;
  char* o = Room(n + kChangeChunk);
  const char* from = changeTexts_.data() + c.textStart;
  for (size_t i = 0; i < n; i += kChangeChunk) {
    char chunk[kChangeChunk];
    std::memcpy(chunk, from + i, kChangeChunk);
    std::memcpy(o + i, chunk, kChangeChunk);
  }
  used_ += n;
}

void CustomExporter::LearnFormattingChange(FormattingChange& c, const ChangeKey& key, bool isSpace,
                                           const HighlighterAttributes* attribute) {
  const size_t before = used_;
  ApplyTokenAttribute(isSpace, attribute);
  // A pathological number of distinct formattings (a highlighter with thousands of attributes),
  // or of changes learnt again and again as they push each other out of their slots, only costs
  // the cache its hits: it starts over.
  const size_t size = used_ - before;
  if (formattings_.size() >= kMaxFormattings || changeTexts_.size() + size > kMaxChangeTexts) {
    ResetFormattingCache();
    return;
  }
  c.key = key;
  c.to = FormattingIndex();
  c.textStart = static_cast<std::uint32_t>(changeTexts_.size());
  c.textSize = static_cast<std::uint32_t>(size);
  changeTexts_.append(buffer_.data() + before, size);
  // Padded to whole chunks, which WriteChangeText copies.
  changeTexts_.append((kChangeChunk - size % kChangeChunk) % kChangeChunk, '\0');
  formatting_ = c.to;
}

ExportResult CustomExporter::Run(TextBuffer& lines, TextPosition start, TextPosition stop) {
  const int count = lines.LineCount();
  if (highlighter_ == nullptr || count <= 0 || start.Line > count || stop.Line < start.Line) {
    return ExportResult::Aborted;
  }
  // A start before the first line would ask the highlighter for line -1: start at the first one.
  start.Line = std::max(start.Line, 1);
  stop.Line = std::clamp(stop.Line, 1, count);
  auto byteLength = [&](int line) { return static_cast<int>(lines.Line(line - 1).size()); };
  stop.Column = std::clamp(stop.Column, 1, byteLength(stop.Line) + 1);
  start.Column = std::clamp(start.Column, 1, byteLength(start.Line) + 1);
  if (start.Line == stop.Line && start.Column >= stop.Column) return ExportResult::Aborted;

  CustomHighlighter& hl = *highlighter_;
  // The window's highlighter keeps serving the editor: after the export it is current on the
  // text it was current on before, and the state list of `lines` is given back whatever happens.
  struct Attachment {
    CustomHighlighter& hl;
    TextBuffer& lines;
    TextBuffer* previous;
    ~Attachment() {
      hl.DetachFromText(lines);
      if (previous != &lines || lines.Storage(hl.StateListKey()) != nullptr) hl.SetCurrentText(previous);
    }
  } attachment{hl, lines, hl.CurrentText()};
  // Line states stored in a text attached for this export alone would go with the attachment.
  const bool keepStates = lines.Storage(hl.StateListKey()) != nullptr;
  hl.AttachToText(lines);
  hl.SetCurrentText(&lines);

  const bool streaming = sink_ && !HeaderNeedsBody();
  pieceLimit_ = streaming ? kPiece : SIZE_MAX;
  used_ = 0;  // what the string holds beyond is room
  // Whatever ends the export, the buffer is the output again afterwards.
  struct Closer {
    CustomExporter& exporter;
    ~Closer() { exporter.CloseBuffer(); }
  } closer{*this};
  if (streaming) {
    buffer_.reserve(2 * kPiece);
    AppendToBuffer(HeaderText());
  } else {
    buffer_.reserve(std::max<size_t>(4096, static_cast<size_t>(stop.Line - start.Line) * 128));
    AdviseLargePages(buffer_.data(), buffer_.capacity());
  }
  firstAttribute_ = true;
  handedOver_ = 0;
  const bool cached = FormattingHooksArePure();
  if (cached) ResetFormattingCache();

  std::string escaped;
  struct Receiver final : TokenReceiver {
    explicit Receiver(CustomExporter& e) : exporter(e) {}
    void Tokens(const WalkedToken* tokens, size_t count) override {
      CustomExporter& e = exporter;
      // The text of the tokens since the last change of formatting, while it lies in one piece.
      const char* from = nullptr;
      const char* to = nullptr;
      for (size_t i = 0; i < count; ++i) {
        const WalkedToken& t = tokens[i];
        const bool isSpace = IsBlank({t.text, t.length});
        const ChangeKey key = e.KeyOf(isSpace, t.attribute);
        if (key == e.noChange_[isSpace ? 1 : 0] && t.text == to) {
          to += t.length;
          continue;
        }
        if (from != to) e.WriteEscaped({from, static_cast<size_t>(to - from)});
        e.ApplyChange(key, isSpace, t.attribute);
        from = t.text;
        to = t.text + t.length;
      }
      if (from != to) e.WriteEscaped({from, static_cast<size_t>(to - from)});
      // A line of megabytes goes out in pieces too, rather than growing the buffer to its size.
      if (e.used_ >= e.pieceLimit_) [[unlikely]]
        e.HandOver();
    }
    CustomExporter& exporter;
  } receiver(*this);
  // Line `line` (1-based) of the range, with the highlighter standing at its start.
  auto exportLine = [&](int line) {
    const bool clipStart = line == start.Line && start.Column > 1;
    const bool clipStop = line == stop.Line;
    if (cached && !clipStart && !clipStop) {
      const std::string_view text = hl.LineText();
      const auto end = static_cast<size_t>(hl.WalkLine(&receiver));
      // Whatever follows a NUL byte in the line is written without an attribute.
      if (end < text.size()) WriteCachedToken(text.substr(end), nullptr);
      WriteLineBreak();
      if (used_ >= pieceLimit_) HandOver();
      return;
    }
    int col = 1;
    ForEachTokenOfStartedLine<TokenFields::NoKind>(hl, [&](const TokenInfo& t) {
      std::string_view token = t.text;
      if (clipStart || clipStop) {
        const int len = CharCount(token);
        if (clipStart && col < start.Column) token.remove_prefix(OffsetOfChar(token, start.Column - col));
        col += len;
        if (clipStop && col > stop.Column) {
          const int keep = CharCount(token) - (col - stop.Column);
          token = token.substr(0, keep > 0 ? OffsetOfChar(token, keep) : 0);
        }
        if (token.empty()) return;
      }
      if (cached) {
        WriteCachedToken(token, t.attribute);
        return;
      }
      // Most tokens need no replacement: they go to the buffer without an escaped copy.
      std::uint8_t seen = 0;
      for (char c : token) seen |= byteClass_[static_cast<unsigned char>(c)];
      bool isSpace = (seen & kNotBlank) == 0;
      ApplyTokenAttribute(isSpace, t.attribute);
      if ((seen & kReplaced) == 0) {
        AppendToBuffer(token);
      } else {
        EscapeToken(token, escaped, isSpace);
        AppendToBuffer(escaped);
      }
      if (used_ >= pieceLimit_) [[unlikely]]
        HandOver();
    });
    WriteLineBreak();
    if (used_ >= pieceLimit_) HandOver();
  };
  bool stopped = false;
  // Line `line` (1-based) of the range is written: whether the export goes on.
  auto goOn = [&](int line) {
    stopped = lineEnd_ && !lineEnd_(line - 1);
    return !stopped;
  };
  // A text not scanned yet (an export's own copy, the command line's input) is scanned once,
  // exporting each line of the range as the scan passes it; a scanned one is walked again.
  const bool walked = hl.ScanPendingTextWalking(
      [&](int i) {
        if (i + 1 < start.Line || i + 1 > stop.Line) return true;
        exportLine(i + 1);
        return goOn(i + 1);
      },
      keepStates);
  if (!walked) {
    hl.ScanInvalidLines();
    for (int line = start.Line; line <= stop.Line; ++line) {
      hl.StartAtLine(line - 1);
      exportLine(line);
      if (!goOn(line)) break;
    }
  }
  if (!stopped && !firstAttribute_) CloseLastAttribute();
  // The header may tell the size of the body, so it is made before the footer is written; it is
  // put in front once the buffer is cut to the output.
  const std::string header = streaming ? std::string() : HeaderText();
  if (!stopped) AppendToBuffer(FooterText());
  CloseBuffer();
  InsertAtStart(header);
  if (streaming) HandOver();
  return ExportResult::Exported;
}

void CustomExporter::ApplyTokenAttribute(bool isSpace, const HighlighterAttributes* attribute) {
  const ::ostrel::Color bg = EffectiveColor(attribute != nullptr ? attribute->Background() : clNone, color_);
  const ::ostrel::Color fg = EffectiveColor(attribute != nullptr ? attribute->Foreground() : clNone, font_.Color);
  const FontStyles style = attribute != nullptr ? attribute->Style() : FontStyles{};
  if (firstAttribute_) {
    firstAttribute_ = false;
    lastBackground_ = bg;
    lastForeground_ = fg;
    lastStyle_ = style;
    OpenFirstAttribute(useBackground_ && lastBackground_ != color_, font_.Color != lastForeground_, style);
    return;
  }
  const bool backgroundChanged = useBackground_ && bg != lastBackground_;
  const bool foregroundChanged = !isSpace && fg != lastForeground_;
  if (!backgroundChanged && !foregroundChanged && lastStyle_ == style) return;
  CloseAttribute(backgroundChanged, foregroundChanged, isSpace ? FontStyles{} : Minus(lastStyle_, style));
  const FontStyles added = isSpace ? FontStyles{} : Minus(style, lastStyle_);
  lastBackground_ = bg;
  if (!isSpace) {
    lastForeground_ = fg;
    lastStyle_ = style;
  }
  OpenAttribute(backgroundChanged, foregroundChanged, added);
}

void CustomExporter::SaveToFile(const std::string& path) const {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) throw ExportError("Unable to create file \"" + path + "\": " + std::strerror(errno));
  bool ok = std::fwrite(buffer_.data(), 1, buffer_.size(), f) == buffer_.size();
  int err = errno;
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (!ok) throw ExportError("Unable to write file \"" + path + "\": " + std::strerror(err));
}

}  // namespace ostrel
