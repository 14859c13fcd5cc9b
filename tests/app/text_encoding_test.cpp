// The encodings' codecs: decoding in pieces split anywhere, encoding back to the same bytes,
// rejecting bytes that are not valid, finding the line of a character that does not fit, names.
#include <QRandomGenerator>
#include <QtTest>
#include <string>
#include <vector>

#include "app/text_encoding.h"
#include "encoding_samples.h"

using namespace ostrel;
using Form = TextEncoding::Form;

namespace {

// Runs byte strings through TextDecoder and EncodeText and checks that valid input comes back byte
// for byte and invalid input is refused, wherever the input is split. Named turns a name into an
// encoding and falls back to Form::Bytes for an unknown one, so a misspelt name shows up as a
// failed comparison and not as a crash. Decode drives the decoder in its required order: one
// Decode call per piece, all appending to the same string, then Finish. The later tests cover the
// neighbouring questions of names, byte order marks, the first line that cannot be encoded, and
// binary content.
TextEncoding Named(const char* name) { return EncodingNamed(name).value_or(TextEncoding{Form::Bytes}); }

// Decodes `bytes` fed in the given pieces; nullopt when the decoder refuses them.
std::optional<std::string> Decode(const TextEncoding& encoding, std::string_view bytes,
                                  const std::vector<size_t>& cuts) {
  TextDecoder decoder(encoding);
  std::string out;
  size_t from = 0;
  for (size_t cut : cuts) {
    // Cuts are absolute offsets in ascending order, none beyond the end. For {1, 3} the pieces are
    // [0, 1), [1, 3) and the rest. A cut at 0 or at the size gives an empty piece, which the
    // decoder must accept.
    if (!decoder.Decode(bytes.substr(from, cut - from), out)) return std::nullopt;
    from = cut;
  }
  // Finish comes last because a character cut short shows only once no more bytes follow.
  if (!decoder.Decode(bytes.substr(from), out) || !decoder.Finish()) return std::nullopt;
  return out;
}

}  // namespace

class TextEncodingTest : public QObject {
  Q_OBJECT

 private slots:
  void DecodesInPiecesSplitAnywhereAndEncodesBack();
  void RejectsBytesThatAreNotText();
  void UndefinedControlBytesRoundTrip();
  void RandomBytesThatDecodeEncodeBack();
  void FindsTheLineOfACharacterThatDoesNotFit();
  void NamesAndMarks();
  void BinaryStarts();
};

void TextEncodingTest::DecodesInPiecesSplitAnywhereAndEncodesBack() {
  // One character each of one, two, three and four UTF-8 bytes, so every sequence length gets
  // split. The last lies beyond U+FFFF and needs a surrogate pair, D83D DE00, in UTF-16.
  const std::string mixed = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";  // a é € 😀 z
  struct Case {
    const char* name;
    TextEncoding encoding;
    std::string bytes;
    std::string text;
  };
  // The wide forms contain zero bytes, at which a plain literal would end, so their lengths are
  // given: six 16-bit units make 12 bytes, five 32-bit ones make 20.
  const std::vector<Case> cases = {
      {"utf-8", {Form::Utf8}, mixed, mixed},
      {"utf-16 le", {Form::Utf16LE}, std::string("a\0\xE9\0\xAC\x20\x3D\xD8\x00\xDEz\0", 12), mixed},
      {"utf-16 be", {Form::Utf16BE}, std::string("\0a\0\xE9\x20\xAC\xD8\x3D\xDE\x00\0z", 12), mixed},
      {"utf-32 le", {Form::Utf32LE}, std::string("a\0\0\0\xE9\0\0\0\xAC\x20\0\0\x00\xF6\x01\0z\0\0\0", 20), mixed},
      {"utf-32 be", {Form::Utf32BE}, std::string("\0\0\0a\0\0\0\xE9\0\0\x20\xAC\0\x01\xF6\x00\0\0\0z", 20), mixed},
      {"windows-1251", Named("Windows-1251"), test::kRussianWindows1251, test::kRussian},
      {"koi8-r", Named("KOI8-R"), test::kRussianKoi8R, test::kRussian},
      {"iso-8859-1", Named("ISO-8859-1"), test::kWesternLatin1, test::kWestern},
      {"windows-1252", Named("Windows-1252"), "\x80 \x93q\x94 \xE9", "\xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D \xC3\xA9"},
      {"iso-8859-15", Named("ISO-8859-15"), "\xA4 \xBD", "\xE2\x82\xAC \xC5\x93"},
      {"ibm866", Named("IBM866"), "\x80\xAF\xE0", "\xD0\x90\xD0\xBF\xD1\x80"},
  };
  for (const Case& c : cases) {
    QVERIFY2(Decode(c.encoding, c.bytes, {}) == c.text, c.name);
    // Every place of one cut, and one byte at a time.
    for (size_t cut = 0; cut <= std::min<size_t>(c.bytes.size(), 24); ++cut) {
      // The limit of 24 covers every offset of the strings spelled out above; a longer sample is
      // cut only near its start.
      QVERIFY2(Decode(c.encoding, c.bytes, {cut}) == c.text,
               qPrintable(QStringLiteral("%1 cut at %2").arg(c.name).arg(cut)));
    }
    // Cuts at 1 to size - 1 leave pieces of exactly one byte, the hardest case for state kept
    // between calls.
    std::vector<size_t> each;
    for (size_t i = 1; i < c.bytes.size(); ++i) each.push_back(i);
    QVERIFY2(Decode(c.encoding, c.bytes, each) == c.text, c.name);
    std::string storage;
    // The result is a view that may point into storage or into the text itself, so both must
    // outlive it.
    const std::optional<std::string_view> encoded = EncodeText(c.text, c.encoding, storage);
    QVERIFY2(encoded && *encoded == c.bytes, c.name);
  }
  // UTF-8 and bytes are written as the text stands, without a copy.
  std::string storage;
  // Compares addresses, not contents: equal pointers prove that nothing was copied.
  QVERIFY(EncodeText(mixed, {Form::Utf8}, storage)->data() == mixed.data());
  QVERIFY(EncodeText("\xFF\x00", {Form::Bytes}, storage).has_value());
  // A byte order mark goes first.
  QVERIFY(*EncodeText("a", {Form::Utf8, true}, storage) ==
          "\xEF\xBB\xBF"
          "a");
  QVERIFY(*EncodeText("a", {Form::Utf16BE, true}, storage) == std::string("\xFE\xFF\0a", 4));
  QVERIFY(*EncodeText("a", {Form::Utf32LE, true}, storage) == std::string("\xFF\xFE\0\0a\0\0\0", 8));
}

void TextEncodingTest::RejectsBytesThatAreNotText() {
  struct Case {
    const char* name;
    TextEncoding encoding;
    std::string bytes;
  };
  // Each entry breaks one rule. C0 80 spells U+0000 in two bytes where one is enough, ED A0 80
  // would be the surrogate U+D800, and F4 90 80 80 would be U+110000, one past the last code
  // point.
  const std::vector<Case> cases = {
      {"utf-8 overlong", {Form::Utf8}, "\xC0\x80"},
      {"utf-8 overlong three", {Form::Utf8}, "\xE0\x80\x80"},
      {"utf-8 surrogate", {Form::Utf8}, "\xED\xA0\x80"},
      {"utf-8 beyond U+10FFFF", {Form::Utf8}, "\xF4\x90\x80\x80"},
      {"utf-8 lone continuation", {Form::Utf8}, "ab\x80"},
      {"utf-8 cut short at the end", {Form::Utf8}, "ab\xE2\x82"},
      {"utf-8 lead byte then ascii",
       {Form::Utf8},
       "\xC3"
       "a"},
      {"utf-16 lone low surrogate", {Form::Utf16LE}, std::string("\x00\xDC", 2)},
      {"utf-16 high surrogate then a letter",
       {Form::Utf16LE},
       std::string("\x3D\xD8"
                   "a\0",
                   4)},
      {"utf-16 high surrogate at the end", {Form::Utf16BE}, std::string("\xD8\x3D", 2)},
      {"utf-16 odd length", {Form::Utf16LE}, std::string("a\0b", 3)},
      {"utf-32 beyond U+10FFFF", {Form::Utf32LE}, std::string("\0\0\x11\0", 4)},
      {"utf-32 surrogate", {Form::Utf32BE}, std::string("\0\0\xD8\0", 4)},
      {"utf-32 cut short", {Form::Utf32BE}, std::string("\0\0\0a\0", 5)},
      {"iso-8859-7 undefined byte", Named("ISO-8859-7"), "\xAE"},
  };
  for (const Case& c : cases) {
    QVERIFY2(!Decode(c.encoding, c.bytes, {}).has_value(), c.name);
    // The refusal must not depend on the split, so the decoder has to remember an unfinished
    // character from one piece to the next.
    for (size_t cut = 0; cut <= c.bytes.size(); ++cut)
      QVERIFY2(!Decode(c.encoding, c.bytes, {cut}).has_value(), c.name);
  }
  // Finish only reports and does not reset: after it returns false the two pending bytes still
  // count, and AC completes the euro sign.
  Utf8Validator v;
  QVERIFY(v.Feed("\xE2\x82"));
  QVERIFY(!v.Finish());
  QVERIFY(v.Feed("\xAC"));
  QVERIFY(v.Finish());
}

// Bytes an 8-bit encoding leaves undefined in 0x80–0x9F still come back as they were.
void TextEncodingTest::UndefinedControlBytesRoundTrip() {
  for (const char* name : {"Windows-1252", "Windows-1251", "Windows-1250"}) {
    std::string all;
    for (int b = 0x80; b <= 0x9F; ++b) all += static_cast<char>(b);
    const std::optional<std::string> text = Decode(Named(name), all, {});
    QVERIFY2(text.has_value(), name);
    std::string storage;
    const std::optional<std::string_view> back = EncodeText(*text, Named(name), storage);
    QVERIFY2(back && *back == all, name);
  }
  // 0x81 has no character in Windows-1252, so it becomes the control character U+0081, which UTF-8
  // writes as C2 81.
  QVERIFY(Decode(Named("Windows-1252"), "\x81", {}) == std::string("\xC2\x81"));
}

// Whatever bytes an encoding accepts, in whatever pieces, come back unchanged: no two byte
// sequences decode to the same text.
void TextEncodingTest::RandomBytesThatDecodeEncodeBack() {
  // A fixed seed gives the same bytes in every run, so a failure can be repeated.
  QRandomGenerator random(2026);
  int accepted = 0;
  for (int round = 0; round < 3000; ++round) {
    // The upper bound is exclusive, so lengths run from 1 to 39.
    std::string bytes(static_cast<size_t>(random.bounded(1, 40)), '\0');
    // Mostly bytes that make text in some encoding: ASCII, high bytes, and the bytes of UTF-16/32.
    for (char& b : bytes) {
      // Four equally likely kinds. The zeros and the range D8 to DF, the upper bytes of
      // surrogates, are there so that the 16-bit and 32-bit forms accept some of the input and
      // meet surrogates.
      const int kind = random.bounded(4);
      b = static_cast<char>(kind == 0   ? random.bounded(0x20, 0x7F)
                            : kind == 1 ? random.bounded(0x80, 0x100)
                            : kind == 2 ? 0
                                        : random.bounded(0xD8, 0xE0));
    }
    for (const TextEncoding& encoding : KnownEncodings()) {
      std::vector<size_t> cuts;
      for (size_t i = 1; i < bytes.size(); ++i) {
        if (random.bounded(4) == 0) cuts.push_back(i);
      }
      const std::optional<std::string> text = Decode(encoding, bytes, cuts);
      // A refusal is a legitimate outcome here. The count of accepted inputs keeps the test from
      // passing because everything was refused.
      if (!text) continue;
      ++accepted;
      QVERIFY2(Decode(encoding, bytes, {}) == text, qPrintable(encoding.Name()));
      std::string storage;
      const std::optional<std::string_view> back = EncodeText(*text, encoding, storage);
      QVERIFY2(back.has_value(), qPrintable(encoding.Name()));
      // EncodeText puts the mark first for an encoding that has one, but none was added to the
      // random bytes, so its length is skipped before comparing.
      QVERIFY2(back->substr(BomOf(encoding).size()) == bytes, qPrintable(encoding.Name()));
      QCOMPARE(FirstUnencodableLine(*text, encoding), 0);
    }
  }
  QVERIFY(accepted > 10000);
}

void TextEncodingTest::FindsTheLineOfACharacterThatDoesNotFit() {
  const TextEncoding cp1251 = Named("Windows-1251");
  struct Case {
    std::string text;
    TextEncoding encoding;
    int line;
  };
  // Lines count from 1, and 0 means that all of the text fits. CR, LF and CRLF each end one line.
  // A stray FF is an obstacle for encodings that must convert the text, but not for UTF-8, which
  // writes the bytes as they stand.
  const std::vector<Case> cases = {
      {"one\ntwo\n\xD1\x8F \xE6\x97\xA5\n", cp1251, 3},  // я fits, 日 does not
      {"one\r\ntwo\r\nthree \xE6\x97\xA5", cp1251, 3},
      {"one\rtwo\r\xE6\x97\xA5", cp1251, 3},
      {"\xE6\x97\xA5", cp1251, 1},
      {"fits: \xD0\x81\xE2\x82\xAC\n", cp1251, 0},  // Ё €
      {"ok\nnot utf-8 \xFF\n", cp1251, 2},
      {"ok\nnot utf-8 \xFF\n", {Form::Utf8}, 0},
      {"ok\nnot utf-8 \xFF\n", {Form::Utf16LE, true}, 2},
      {"\xE6\x97\xA5\xF0\x9F\x98\x80", {Form::Utf16BE, true}, 0},
      {"\xE2\x82\xAC", Named("ISO-8859-1"), 1},
      {"\xE2\x82\xAC", Named("ISO-8859-15"), 0},
  };
  for (const Case& c : cases) {
    QCOMPARE(FirstUnencodableLine(c.text, c.encoding), c.line);
    std::string storage;
    // Ties the two functions together: encoding succeeds exactly when no offending line is found.
    QCOMPARE(EncodeText(c.text, c.encoding, storage).has_value(), c.line == 0);
  }
}

void TextEncodingTest::NamesAndMarks() {
  QCOMPARE(Named("cp1251").Name(), QStringLiteral("Windows-1251"));
  QCOMPARE(Named("windows-1251").Id(), QStringLiteral("Windows1251"));
  QCOMPARE(Named("koi8_r").Name(), QStringLiteral("KOI8-R"));
  QCOMPARE(Named("latin1").Name(), QStringLiteral("ISO-8859-1"));
  QCOMPARE(Named("ISO_8859-15").Name(), QStringLiteral("ISO-8859-15"));
  // A default-constructed TextEncoding is UTF-8 without a mark.
  QCOMPARE(Named("utf-8"), TextEncoding{});
  QVERIFY(!EncodingNamed("SHIFT_JIS").has_value());
  QVERIFY(!EncodingNamed("").has_value());
  // Every encoding the menus offer is found again by its name, and names differ.
  QStringList names;
  for (const TextEncoding& e : KnownEncodings()) {
    names << e.Name();
    if (!(e.form == Form::Utf8 && e.bom)) QCOMPARE(Named(e.Name().toLatin1().constData()), e);
  }
  // removeDuplicates returns how many entries it removed, so 0 means that all names differ.
  QCOMPARE(names.removeDuplicates(), 0);
  for (const char* wanted : {"UTF-8", "UTF-8 with BOM", "UTF-16 LE", "UTF-16 BE", "UTF-32 LE", "UTF-32 BE",
                             "Windows-1251", "KOI8-R", "ISO-8859-1", "ISO-8859-15", "Windows-1252"}) {
    QVERIFY2(names.contains(QLatin1String(wanted)), wanted);
  }

  struct Mark {
    std::string bytes;
    std::optional<TextEncoding> encoding;
  };
  // FF FE 00 00 also begins with the UTF-16 LE mark, so the longer mark has to win. The first two
  // bytes of the UTF-8 mark alone are no mark.
  const std::vector<Mark> marks = {
      {"\xEF\xBB\xBFx", TextEncoding{Form::Utf8, true}},
      {"\xFF\xFEx\0", TextEncoding{Form::Utf16LE, true}},
      {"\xFE\xFF\0x", TextEncoding{Form::Utf16BE, true}},
      {std::string("\xFF\xFE\0\0", 4), TextEncoding{Form::Utf32LE, true}},
      {std::string("\0\0\xFE\xFF", 4), TextEncoding{Form::Utf32BE, true}},
      {"\xEF\xBB", std::nullopt},
      {"plain", std::nullopt},
  };
  for (const Mark& m : marks) {
    QCOMPARE(EncodingOfBom(m.bytes), m.encoding);
    if (m.encoding) QVERIFY(m.bytes.starts_with(BomOf(*m.encoding)));
  }
  QVERIFY(BomOf({Form::Utf16LE, false}).empty());
}

// A single zero byte is enough to count as binary. Other control characters count by their share:
// 5 of 8 bytes is binary, 2 of 6 is not. Tabs, line ends, form feeds and escapes do not count
// against a text, nor does a high byte such as E9.
void TextEncodingTest::BinaryStarts() {
  QVERIFY(LooksBinary(std::string("text\0more", 9)));
  QVERIFY(LooksBinary("\x01\x02\x03\x04\x05 ab"));
  QVERIFY(!LooksBinary("\x01\x02 abc"));
  QVERIFY(!LooksBinary("tabs\tand\r\nline ends\f\x1B[0m"));
  QVERIFY(!LooksBinary(""));
  QVERIFY(!LooksBinary("caf\xE9"));
  // Only the start counts.
  QVERIFY(!LooksBinary(std::string(kBinaryProbeBytes, 'a') + std::string(1, '\0')));
}

QTEST_MAIN(TextEncodingTest)
#include "text_encoding_test.moc"
