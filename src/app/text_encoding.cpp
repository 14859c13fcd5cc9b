/*
 * Converts file bytes to the editor's UTF-8 and back, and helps find out which encoding a file is
 * in. TextDecoder takes a file in pieces and holds split units and surrogate halves between calls,
 * so its result counts only after Finish. EncodeText and FirstUnencodableLine run the same
 * character loop, which makes them agree on what fits. Both directions of an 8-bit encoding use
 * one table, built on first use and kept for the life of the program. Names from menus, the
 * detector library or the locale become TextEncoding values through EncodingNamed.
 */
#include "app/text_encoding.h"

#include <iconv.h>
#include <langinfo.h>
#include <uchardet.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "app/translate.h"

namespace ostrel {

namespace {

using Form = TextEncoding::Form;

// The 8-bit encodings, in the order the menus list them (by script). `conversion` is the name
// the C library's converter knows; `aliases` are further spellings, separated by blanks.
struct SingleByteInfo {
  const char* name;
  // Passed to iconv_open as it stands, and also accepted as a name by EncodingNamed.
  const char* conversion;
  // Rows may leave this out, but it must not be null, since EncodingNamed makes a string_view of
  // it.
  const char* aliases = "";
};

// A row's position is the value kept in TextEncoding::table and the slot used by TableOf, so
// moving a row changes what an existing value means. Positions have to fit in eight bits.
constexpr SingleByteInfo kSingleByte[] = {
    {"ISO-8859-1", "ISO-8859-1", "LATIN1 L1 ISO885911987"},
    {"ISO-8859-15", "ISO-8859-15", "LATIN9 LATIN0"},
    {"Windows-1252", "CP1252", "XCP1252"},
    {"ISO-8859-2", "ISO-8859-2", "LATIN2 L2"},
    {"Windows-1250", "CP1250", "XCP1250"},
    {"Windows-1251", "CP1251", "XCP1251"},
    {"KOI8-R", "KOI8-R"},
    {"KOI8-U", "KOI8-U"},
    {"ISO-8859-5", "ISO-8859-5", "CYRILLIC"},
    {"IBM866", "IBM866", "CP866 866"},
    {"ISO-8859-7", "ISO-8859-7", "GREEK"},
    {"Windows-1253", "CP1253"},
    {"ISO-8859-9", "ISO-8859-9", "LATIN5 L5"},
    {"Windows-1254", "CP1254"},
    {"Windows-1257", "CP1257"},
};
constexpr std::size_t kSingleByteCount = std::size(kSingleByte);

// Upper-case letters and digits only: "iso_8859-1" and "ISO-8859-1" are one name.
std::string Normalized(std::string_view name) {
  // The ranges are compared by hand so that the result does not depend on the locale. A name with
  // no ASCII letter or digit comes out empty, which EncodingNamed treats as unknown.
  std::string result;
  for (const char c : name) {
    if (c >= 'a' && c <= 'z') {
      result += static_cast<char>(c - 'a' + 'A');
    } else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      result += c;
    }
  }
  return result;
}

TextEncoding SingleByte(std::size_t index) {
  return {.form = Form::SingleByte, .bom = false, .table = static_cast<std::uint8_t>(index)};
}

// One 8-bit encoding both ways. Bytes below 0x80 are ASCII in all of them.
struct ByteTable {
  // Holding ready UTF-8 lets the decoder append a string for each high byte without computing
  // anything.
  std::array<std::string, 128> utf8;                      // of bytes 0x80–0xFF; empty: undefined
  // The order is what allows the binary search in EncodeChars; each code point occurs once.
  std::vector<std::pair<char32_t, unsigned char>> bytes;  // code point → byte, sorted
};

// Expects a valid code point: surrogates and values above 0x10FFFF are not checked here, so
// callers filter them. For example, U+20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Built from the C library's converter the first time the encoding is used. A byte it leaves
// undefined in 0x80–0x9F stands for the control character of the same number (as browsers read
// these encodings), so every such file decodes and writes back unchanged.
ByteTable BuildTable(const SingleByteInfo& info) {
  ByteTable table;
  // The byte order is named in the target so that the converter writes no byte order mark, which
  // would break the four-byte check below. If the converter cannot be opened, only 0x80–0x9F get
  // defined, as control characters.
  const iconv_t cd = iconv_open("UTF-32LE", info.conversion);
  for (unsigned b = 0x80; b <= 0xFF; ++b) {
    char32_t code = 0;
    bool defined = false;
    if (cd != reinterpret_cast<iconv_t>(-1)) {
      char in = static_cast<char>(b);
      unsigned char out[8] = {};
      char* inPtr = &in;
      char* outPtr = reinterpret_cast<char*>(out);
      std::size_t inLeft = 1;
      std::size_t outLeft = sizeof out;
      // Returns the converter to its initial state, so that a failed byte cannot affect the next
      // one.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      // A byte counts as defined only when it was consumed whole and gave exactly one UTF-32 unit,
      // that is, four bytes.
      if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0 &&
          sizeof out - outLeft == 4) {
        code = out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<char32_t>(out[3]) << 24);
        defined = true;
      }
    }
    // In Windows-1252, for example, 0x81 has no character and becomes U+0081. From 0xA0 up a gap
    // stays a gap, and decoding such a byte fails.
    if (!defined && b <= 0x9F) {
      code = b;
      defined = true;
    }
    if (!defined) continue;
    // Two bytes with one code point could not both be written back unchanged. The lower byte keeps
    // the code point and the later one stays undefined, so a file that uses it is refused instead
    // of altered.
    const bool taken =
        std::any_of(table.bytes.begin(), table.bytes.end(), [&](const auto& p) { return p.first == code; });
    if (taken) continue;
    AppendUtf8(code, table.utf8[b - 0x80]);
    table.bytes.emplace_back(code, static_cast<unsigned char>(b));
  }
  if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  std::sort(table.bytes.begin(), table.bytes.end());
  return table;
}

// The reference stays good until the program ends, because a filled slot is not replaced. An index
// past the list throws from at() before kSingleByte is read.
const ByteTable& TableOf(std::uint8_t index) {
  static std::array<std::unique_ptr<ByteTable>, kSingleByteCount> tables;
  std::unique_ptr<ByteTable>& table = tables.at(index);
  if (table == nullptr) table = std::make_unique<ByteTable>(BuildTable(kSingleByte[index]));
  return *table;
}

// Lies above 0x10FFFF, so no decoded character can equal it.
constexpr char32_t kInvalid = 0xFFFFFFFF;

// The character at `text[i]`, moving `i` past it; kInvalid (and `i` unmoved) for bytes that are
// not UTF-8.
char32_t NextChar(std::string_view text, std::size_t& i) {
  const auto c = static_cast<unsigned char>(text[i]);
  if (c < 0x80) {
    ++i;
    return c;
  }
  std::size_t need = 0;
  char32_t code = 0;
  // The range allowed for the next continuation byte. Some lead bytes narrow it for the first one:
  // after E0 and F0 it shuts out overlong forms, after ED the surrogates, and after F4 anything
  // above U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  // C0 and C1 are left out because they could only begin overlong forms of ASCII.
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1;
    code = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2;
    code = c & 0x0F;
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3;
    code = c & 0x07;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return kInvalid;
  }
  // The lead byte and `need` more must all be there; a character cut off by the end of the text is
  // invalid.
  if (text.size() - i <= need) return kInvalid;
  for (std::size_t k = 1; k <= need; ++k) {
    const auto b = static_cast<unsigned char>(text[i + k]);
    if (b < low || b > high) return kInvalid;
    // Only the first continuation byte has a narrowed range.
    low = 0x80;
    high = 0xBF;
    code = (code << 6) | (b & 0x3F);
  }
  i += need + 1;
  return code;
}

// Writes `text` in `encoding` (a form other than UTF-8 and Bytes) through `put`; the offset of
// the first character that does not fit, or npos when all do.
template <class Put>
std::size_t EncodeChars(std::string_view text, const TextEncoding& encoding, Put put) {
  const ByteTable* table = encoding.form == Form::SingleByte ? &TableOf(encoding.table) : nullptr;
  std::size_t i = 0;
  while (i < text.size()) {
    // Kept because NextChar moves `i` on, while a character that does not fit is reported by where
    // it starts.
    const std::size_t at = i;
    const char32_t c = NextChar(text, i);
    if (c == kInvalid) return at;
    switch (encoding.form) {
      case Form::SingleByte: {
        if (c < 0x80) {
          put(static_cast<char>(c));
          break;
        }
        // Zero is below every stored byte, so the search lands on the entry for `c` itself if
        // there is one.
        const auto it =
            std::lower_bound(table->bytes.begin(), table->bytes.end(), std::pair(c, static_cast<unsigned char>(0)));
        if (it == table->bytes.end() || it->first != c) return at;
        put(static_cast<char>(it->second));
        break;
      }
      case Form::Utf16LE:
      case Form::Utf16BE: {
        const bool le = encoding.form == Form::Utf16LE;
        const auto unit = [&](char32_t u) {
          put(static_cast<char>(le ? u & 0xFF : u >> 8));
          put(static_cast<char>(le ? u >> 8 : u & 0xFF));
        };
        // Characters beyond 16 bits become a surrogate pair. For U+1F600 the remainder is 0xF600,
        // whose upper ten bits give D83D and lower ten bits DE00.
        if (c >= 0x10000) {
          unit(0xD800 + ((c - 0x10000) >> 10));
          unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
          unit(c);
        }
        break;
      }
      case Form::Utf32LE:
        for (int shift = 0; shift <= 24; shift += 8) put(static_cast<char>((c >> shift) & 0xFF));
        break;
      case Form::Utf32BE:
        for (int shift = 24; shift >= 0; shift -= 8) put(static_cast<char>((c >> shift) & 0xFF));
        break;
      case Form::Utf8:
      case Form::Bytes: break;
    }
  }
  return std::string_view::npos;
}

// The line (from 1) that holds byte `offset`; a line ends in LF, CR LF or CR.
int LineOfOffset(std::string_view text, std::size_t offset) {
  int line = 1;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) ++line;
  }
  return line;
}

}  // namespace

// Stays untranslated because Id is derived from it. For UTF-16 and UTF-32 the missing mark is the
// case that gets named, for UTF-8 the present one. An 8-bit index past the list is clamped to the
// last row.
QString TextEncoding::Name() const {
  const QString noBom = bom ? QString() : QStringLiteral(" without BOM");
  switch (form) {
    case Form::Utf8: return bom ? QStringLiteral("UTF-8 with BOM") : QStringLiteral("UTF-8");
    case Form::Utf16LE: return QStringLiteral("UTF-16 LE") + noBom;
    case Form::Utf16BE: return QStringLiteral("UTF-16 BE") + noBom;
    case Form::Utf32LE: return QStringLiteral("UTF-32 LE") + noBom;
    case Form::Utf32BE: return QStringLiteral("UTF-32 BE") + noBom;
    case Form::SingleByte: return QLatin1String(kSingleByte[std::min<std::size_t>(table, kSingleByteCount - 1)].name);
    case Form::Bytes: return QStringLiteral("Bytes");
  }
  return {};
}

QString TextEncoding::ShownName() const {
  switch (form) {
    case Form::Utf8: return bom ? Tr("UTF-8 with BOM") : Name();
    case Form::Utf16LE:
    case Form::Utf16BE:
    case Form::Utf32LE:
    // The name with a mark is put into the translated pattern, so one translation serves all four
    // forms.
    case Form::Utf32BE: return bom ? Name() : Tr("%1 without BOM").arg(TextEncoding{form, true}.Name());
    case Form::Bytes: return Tr("Bytes");
    case Form::SingleByte: break;
  }
  return Name();
}

QString TextEncoding::Id() const {
  QString id;
  for (const QChar c : Name()) {
    if (c.isLetterOrNumber()) id += c;
  }
  return id;
}

std::span<const TextEncoding> KnownEncodings() {
  // Built once on the first call, so the returned span stays valid for the rest of the program.
  static const std::vector<TextEncoding> known = [] {
    std::vector<TextEncoding> list = {{Form::Utf8, false},   {Form::Utf8, true},    {Form::Utf16LE, true},
                                      {Form::Utf16BE, true}, {Form::Utf32LE, true}, {Form::Utf32BE, true}};
    for (std::size_t i = 0; i < kSingleByteCount; ++i) list.push_back(SingleByte(i));
    return list;
  }();
  return known;
}

// UTF-16 and UTF-32 names yield the form with a byte order mark, as KnownEncodings lists them,
// while plain UTF-8 yields the one without. The byte order must be given: "UTF-16" alone matches
// nothing.
std::optional<TextEncoding> EncodingNamed(std::string_view name) {
  const std::string wanted = Normalized(name);
  if (wanted.empty()) return std::nullopt;
  if (wanted == "UTF8") return TextEncoding{Form::Utf8, false};
  if (wanted == "UTF16LE") return TextEncoding{Form::Utf16LE, true};
  if (wanted == "UTF16BE") return TextEncoding{Form::Utf16BE, true};
  if (wanted == "UTF32LE") return TextEncoding{Form::Utf32LE, true};
  if (wanted == "UTF32BE") return TextEncoding{Form::Utf32BE, true};
  for (std::size_t i = 0; i < kSingleByteCount; ++i) {
    const SingleByteInfo& info = kSingleByte[i];
    if (wanted == Normalized(info.name) || wanted == Normalized(info.conversion)) return SingleByte(i);
    std::string_view aliases = info.aliases;
    while (!aliases.empty()) {
      const std::size_t blank = aliases.find(' ');
      if (Normalized(aliases.substr(0, blank)) == wanted) return SingleByte(i);
      // Steps past the blank, so "LATIN9 LATIN0" is tried as "LATIN9" and then "LATIN0"; after the
      // last alias the view becomes empty and ends the loop.
      aliases = blank == std::string_view::npos ? std::string_view() : aliases.substr(blank + 1);
    }
  }
  return std::nullopt;
}

std::string_view BomOf(const TextEncoding& encoding) {
  using namespace std::string_view_literals;
  if (!encoding.bom) return {};
  switch (encoding.form) {
    // The sv suffix keeps the length of each literal. The UTF-32 marks contain NUL bytes, at which
    // a plain C string would end.
    case Form::Utf8: return "\xEF\xBB\xBF"sv;
    case Form::Utf16LE: return "\xFF\xFE"sv;
    case Form::Utf16BE: return "\xFE\xFF"sv;
    case Form::Utf32LE: return "\xFF\xFE\0\0"sv;
    case Form::Utf32BE: return "\0\0\xFE\xFF"sv;
    case Form::SingleByte:
    case Form::Bytes: break;
  }
  return {};
}

std::optional<TextEncoding> EncodingOfBom(std::string_view bytes) {
  // UTF-32 LE's mark begins with UTF-16 LE's: the longer one first.
  for (const Form form : {Form::Utf32LE, Form::Utf32BE, Form::Utf8, Form::Utf16LE, Form::Utf16BE}) {
    // With `bom` set, each of these forms has a mark that is not empty; an empty one would match
    // any file.
    const TextEncoding encoding{form, true};
    if (bytes.starts_with(BomOf(encoding))) return encoding;
  }
  return std::nullopt;
}

bool LooksBinary(std::string_view start) {
  start = start.substr(0, std::min(start.size(), kBinaryProbeBytes));
  // UTF-16 and UTF-32 text normally holds NUL bytes and is reported as binary here, so a byte
  // order mark has to be looked for separately.
  if (start.find('\0') != std::string_view::npos) return true;
  std::size_t control = 0;
  for (const char ch : start) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1B) || c == 0x7F) ++control;
  }
  // Exactly half is still text: of 10 bytes, 5 control bytes pass and 6 do not. Empty input is
  // text.
  return control * 2 > start.size();
}

// A failure is permanent: later pieces are refused without being read. `need_`, `low_` and `high_`
// carry an unfinished character into the next call, and the range is back at 0x80–0xBF whenever a
// lead byte is due.
bool Utf8Validator::Feed(std::string_view bytes) {
  if (!ok_) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = p + bytes.size();
  while (p < end) {
    if (need_ > 0) {
      if (*p < low_ || *p > high_) return ok_ = false;
      ++p;
      low_ = 0x80;
      high_ = 0xBF;
      --need_;
      continue;
    }
    // Most text is ASCII: eight bytes at a time while no high bit is set.
    while (end - p >= 8) {
      std::uint64_t word;
      // Copied because `p` need not be aligned for a 64-bit read.
      std::memcpy(&word, p, 8);
      if ((word & 0x8080808080808080ULL) != 0) break;
      p += 8;
    }
    if (p == end) break;
    const unsigned char c = *p++;
    if (c < 0x80) continue;
    if (c >= 0xC2 && c <= 0xDF) {
      need_ = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      need_ = 2;
      if (c == 0xE0) low_ = 0xA0;
      if (c == 0xED) high_ = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      need_ = 3;
      if (c == 0xF0) low_ = 0x90;
      if (c == 0xF4) high_ = 0x8F;
    } else {
      return ok_ = false;
    }
  }
  return true;
}

TextDecoder::TextDecoder(const TextEncoding& encoding) : encoding_(encoding) {}

// Takes one code unit, already in native byte order. A UTF-16 high surrogate produces no output
// until its partner arrives, perhaps in a later piece: D83D then DE00 gives U+1F600. A surrogate
// without its partner is an error, as is any surrogate in UTF-32.
bool TextDecoder::Unit(char32_t unit, std::string& out) {
  if (encoding_.form == Form::Utf32LE || encoding_.form == Form::Utf32BE) {
    if (unit > 0x10FFFF || (unit >= 0xD800 && unit <= 0xDFFF)) return false;
    AppendUtf8(unit, out);
    return true;
  }
  // Zero can mean "none waiting" because it is not a surrogate.
  if (highSurrogate_ != 0) {
    if (unit < 0xDC00 || unit > 0xDFFF) return false;
    AppendUtf8(0x10000 + ((highSurrogate_ - 0xD800) << 10) + (unit - 0xDC00), out);
    highSurrogate_ = 0;
  } else if (unit >= 0xD800 && unit <= 0xDBFF) {
    highSurrogate_ = unit;
  } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
    return false;
  } else {
    AppendUtf8(unit, out);
  }
  return true;
}

// On failure `out` may already hold the part decoded before the bad bytes, except that a UTF-8
// piece is checked whole before it is appended.
bool TextDecoder::Decode(std::string_view bytes, std::string& out) {
  switch (encoding_.form) {
    case Form::Bytes: out.append(bytes); return true;
    case Form::Utf8:
      if (!utf8_.Feed(bytes)) return false;
      out.append(bytes);
      return true;
    case Form::SingleByte: {
      const ByteTable& table = TableOf(encoding_.table);
      // Only a guess at the growth, as a high byte can take up to three bytes in UTF-8; the string
      // still grows if needed.
      out.reserve(out.size() + bytes.size() + bytes.size() / 2);
      for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
          out += ch;
          continue;
        }
        const std::string& utf8 = table.utf8[c - 0x80];
        if (utf8.empty()) return false;
        out += utf8;
      }
      return true;
    }
    case Form::Utf16LE:
    case Form::Utf16BE:
    case Form::Utf32LE:
    case Form::Utf32BE: break;
  }
  const Form form = encoding_.form;
  const std::size_t size = form == Form::Utf16LE || form == Form::Utf16BE ? 2 : 4;
  const auto read = [form](const unsigned char* p) -> char32_t {
    switch (form) {
      case Form::Utf16LE: return p[0] | (p[1] << 8);
      case Form::Utf16BE: return (p[0] << 8) | p[1];
      // The top byte is widened to unsigned first, since shifting it as an int could overflow.
      case Form::Utf32LE: return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<char32_t>(p[3]) << 24);
      default: return (static_cast<char32_t>(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
    }
  };
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t i = 0;
  out.reserve(out.size() + bytes.size());
  // A unit split between two pieces.
  while (carried_ > 0 && i < bytes.size()) {
    // If a UTF-16 LE piece ends in 41 and the next starts with 00, the two are joined here into
    // U+0041. The loop ends with nothing carried or with the piece used up, so the loop below
    // starts on a unit boundary.
    carry_[carried_++] = in[i++];
    if (carried_ == size) {
      carried_ = 0;
      if (!Unit(read(carry_.data()), out)) return false;
    }
  }
  for (; i + size <= bytes.size(); i += size) {
    if (!Unit(read(in + i), out)) return false;
  }
  while (i < bytes.size()) carry_[carried_++] = in[i++];
  return true;
}

// Call it after the last piece: half a unit or a high surrogate still waiting means the file was
// cut short. Neither arises for 8-bit encodings and Bytes.
bool TextDecoder::Finish() const {
  if (encoding_.form == Form::Utf8) return utf8_.Finish();
  return carried_ == 0 && highSurrogate_ == 0;
}

// The result points into `text` or `storage` and lasts only as long as that one is unchanged.
// `text` must not lie in `storage`, which is cleared before it is filled. After a failure
// `storage` holds the part written so far.
std::optional<std::string_view> EncodeText(std::string_view text, const TextEncoding& encoding, std::string& storage) {
  const std::string_view bom = BomOf(encoding);
  if (encoding.form == Form::Bytes || (encoding.form == Form::Utf8 && bom.empty())) return text;
  storage.clear();
  if (encoding.form == Form::Utf8) {
    storage.reserve(bom.size() + text.size());
    storage.append(bom).append(text);
    return storage;
  }
  const std::size_t unit = encoding.form == Form::SingleByte
                               ? 1
                               : (encoding.form == Form::Utf16LE || encoding.form == Form::Utf16BE ? 2 : 4);
  // An upper bound, as no character needs more than `unit` bytes for each of its UTF-8 bytes: in
  // UTF-16 one byte becomes two and four stay four.
  storage.reserve(bom.size() + text.size() * unit);
  storage.append(bom);
  if (EncodeChars(text, encoding, [&](char c) { storage += c; }) != std::string_view::npos) return std::nullopt;
  return storage;
}

int FirstUnencodableLine(std::string_view text, const TextEncoding& encoding) {
  if (encoding.form == Form::Bytes || encoding.form == Form::Utf8) return 0;
  // A trial run that throws the bytes away and keeps only the offset.
  const std::size_t at = EncodeChars(text, encoding, [](char) {});
  return at == std::string_view::npos ? 0 : LineOfOffset(text, at);
}

LegacyEncodingGuess::LegacyEncodingGuess() : detector_(uchardet_new()) {}

LegacyEncodingGuess::~LegacyEncodingGuess() { uchardet_delete(detector_); }

void LegacyEncodingGuess::Feed(std::string_view bytes) { uchardet_handle_data(detector_, bytes.data(), bytes.size()); }

// Call it once, after the last Feed, because it closes the detector's input.
std::vector<TextEncoding> LegacyEncodingGuess::Candidates() {
  std::vector<TextEncoding> candidates;
  const auto add = [&](const char* name) {
    if (name == nullptr) return;
    const std::optional<TextEncoding> encoding = EncodingNamed(name);
    // Drops unknown names, Unicode ones such as the "UTF-8" of many locales, and repeats. A
    // detector answer of Windows-1251 in a UTF-8 locale gives Windows-1251, then Windows-1252.
    if (encoding && encoding->form == Form::SingleByte &&
        std::find(candidates.begin(), candidates.end(), *encoding) == candidates.end()) {
      candidates.push_back(*encoding);
    }
  };
  // The detector settles its answer only once it is told that the data has ended, so this precedes
  // the query.
  uchardet_data_end(detector_);
  add(uchardet_get_charset(detector_));
  add(nl_langinfo(CODESET));
  add("Windows-1252");
  return candidates;
}

}  // namespace ostrel
