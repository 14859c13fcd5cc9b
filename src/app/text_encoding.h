// Encodings of the files the window edits. The editor always holds UTF-8 (the highlighters read
// its bytes); a file in another encoding is decoded on the way in and encoded again on the way
// out, so that an unchanged file is written back byte for byte. A file that is neither text in a
// known encoding nor meant to be read as such (binary) is kept as its bytes.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct uchardet;

namespace ostrel {

struct TextEncoding {
  enum class Form : std::uint8_t { Utf8, Utf16LE, Utf16BE, Utf32LE, Utf32BE, SingleByte, Bytes };

  Form form = Form::Utf8;
  // The file starts with a byte order mark (the forms of Unicode only).
  bool bom = false;
  // SingleByte: which of the 8-bit encodings (an index into their table).
  std::uint8_t table = 0;

  bool operator==(const TextEncoding&) const = default;

  // As the menus and the status bar show it: "UTF-8", "UTF-8 with BOM", "UTF-16 LE",
  // "Windows-1251", "Bytes".
  [[nodiscard]] QString Name() const;
  // The name in the window's language ("UTF-16 LE без BOM"); Name stays the English one that
  // items' names come from.
  [[nodiscard]] QString ShownName() const;
  // The name's letters and digits only ("UTF8withBOM", "Windows1251"): part of the menu items'
  // names.
  [[nodiscard]] QString Id() const;
  [[nodiscard]] bool IsUnicode() const { return form != Form::SingleByte && form != Form::Bytes; }
  // The file's bytes are the editor's bytes: UTF-8 without a byte order mark, or bytes.
  [[nodiscard]] bool StoredAsIs() const { return form == Form::Bytes || (form == Form::Utf8 && !bom); }
};

// The encodings the menus offer, Unicode first. "UTF-8 with BOM" is one of them; the forms of
// UTF-16 and UTF-32 carry their byte order mark.
[[nodiscard]] std::span<const TextEncoding> KnownEncodings();
// One of KnownEncodings (or Bytes) by any usual spelling of its name: "windows-1251", "CP1251",
// "koi8_r", "ISO-8859-1", "latin1". None for names of encodings it does not know.
[[nodiscard]] std::optional<TextEncoding> EncodingNamed(std::string_view name);

// The byte order mark `bytes` starts with, and its length.
[[nodiscard]] std::optional<TextEncoding> EncodingOfBom(std::string_view bytes);
[[nodiscard]] std::string_view BomOf(const TextEncoding& encoding);

// Whether the start of a file is binary rather than text: a NUL byte in it, or more than half of
// it control bytes other than tab, line ends, form feed and escape.
inline constexpr std::size_t kBinaryProbeBytes = 64 << 10;
[[nodiscard]] bool LooksBinary(std::string_view start);

// Checks UTF-8 fed in pieces; a character may be split between two pieces.
class Utf8Validator {
 public:
  // False from the first byte that cannot stand where it is.
  bool Feed(std::string_view bytes);
  // False when the text ended inside a character (or was invalid before).
  [[nodiscard]] bool Finish() const { return ok_ && need_ == 0; }

 private:
  bool ok_ = true;
  std::uint8_t need_ = 0;  // continuation bytes still due
  std::uint8_t low_ = 0x80, high_ = 0xBF;
};

// Turns the bytes of a file, fed in pieces, into UTF-8. The byte order mark is not its business:
// the caller skips it. Bytes and UTF-8 pass through (UTF-8 checked).
class TextDecoder {
 public:
  explicit TextDecoder(const TextEncoding& encoding);
  // Appends the UTF-8 of `bytes` to `out`; false when they are not valid in the encoding.
  bool Decode(std::string_view bytes, std::string& out);
  // False when the text ended inside a character.
  [[nodiscard]] bool Finish() const;

 private:
  bool Unit(char32_t unit, std::string& out);

  TextEncoding encoding_;
  Utf8Validator utf8_;
  std::array<unsigned char, 4> carry_{};
  std::size_t carried_ = 0;
  char32_t highSurrogate_ = 0;
};

// The bytes of the file for the editor's UTF-8 `text` in `encoding`, byte order mark first:
// `text` itself for UTF-8 without one and for Bytes (no copy), otherwise `storage` filled. None
// when a character does not fit the encoding; invalid UTF-8 fits only UTF-8 and Bytes, which
// write it as it stands.
[[nodiscard]] std::optional<std::string_view> EncodeText(std::string_view text, const TextEncoding& encoding,
                                                         std::string& storage);
// The first line (from 1) holding a character that `encoding` cannot hold; 0 when all fit.
[[nodiscard]] int FirstUnencodableLine(std::string_view text, const TextEncoding& encoding);

// Guesses the 8-bit encoding of text that is not UTF-8, from the bytes it is fed: the detector
// library's answer when it names one of KnownEncodings, else the locale's 8-bit encoding, else
// Windows-1252 (which takes every byte).
class LegacyEncodingGuess {
 public:
  LegacyEncodingGuess();
  ~LegacyEncodingGuess();
  LegacyEncodingGuess(const LegacyEncodingGuess&) = delete;
  LegacyEncodingGuess& operator=(const LegacyEncodingGuess&) = delete;

  void Feed(std::string_view bytes);
  // The guesses in the order to try them (the last one decodes any bytes).
  [[nodiscard]] std::vector<TextEncoding> Candidates();

 private:
  ::uchardet* detector_;
};

}  // namespace ostrel
