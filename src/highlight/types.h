// Basic value types shared by the highlighters, the exporter and the window: colours in the
// platform encoding, font-style sets and the opaque per-line state.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace ostrel {

// $00BBGGRR for plain colours (red in the low byte); system colours have the top bit set.
using Color = std::uint32_t;

inline constexpr Color clBlack = 0x000000;
inline constexpr Color clMaroon = 0x000080;
inline constexpr Color clGreen = 0x008000;
inline constexpr Color clOlive = 0x008080;
inline constexpr Color clNavy = 0x800000;
inline constexpr Color clPurple = 0x800080;
inline constexpr Color clTeal = 0x808000;
inline constexpr Color clGray = 0x808080;
inline constexpr Color clSilver = 0xC0C0C0;
inline constexpr Color clRed = 0x0000FF;
inline constexpr Color clLime = 0x00FF00;
inline constexpr Color clYellow = 0x00FFFF;
inline constexpr Color clBlue = 0xFF0000;
inline constexpr Color clFuchsia = 0xFF00FF;
inline constexpr Color clAqua = 0xFFFF00;
inline constexpr Color clWhite = 0xFFFFFF;
inline constexpr Color clMoneyGreen = 0xC0DCC0;
inline constexpr Color clSkyBlue = 0xF0CAA6;
inline constexpr Color clCream = 0xF0FBFF;
inline constexpr Color clMedGray = 0xA4A0A0;
inline constexpr Color clNone = 0x1FFFFFFF;
inline constexpr Color clDefault = 0x20000000;
inline constexpr Color clWindow = 0x80000005;
inline constexpr Color clWindowText = 0x80000008;
inline constexpr Color clBtnFace = 0x8000000F;

[[nodiscard]] constexpr bool IsSystemColor(Color c) { return (c & 0x80000000u) != 0; }

enum class FontStyle : std::uint8_t { fsBold = 0, fsItalic = 1, fsUnderline = 2, fsStrikeOut = 3 };
using enum FontStyle;

// A set of font styles, bit n standing for member n.
class FontStyles {
public:
  constexpr FontStyles() = default;
  constexpr FontStyles(std::initializer_list<FontStyle> styles) {
    for (FontStyle s : styles) bits_ |= Bit(s);
  }
  [[nodiscard]] static constexpr FontStyles FromBits(std::uint8_t bits) {
    FontStyles f;
    f.bits_ = bits & 0x0F;
    return f;
  }
  [[nodiscard]] constexpr std::uint8_t Bits() const { return bits_; }
  [[nodiscard]] constexpr bool Has(FontStyle s) const { return (bits_ & Bit(s)) != 0; }
  [[nodiscard]] constexpr bool Empty() const { return bits_ == 0; }
  constexpr void Include(FontStyle s) { bits_ |= Bit(s); }
  constexpr void Exclude(FontStyle s) { bits_ &= static_cast<std::uint8_t>(~Bit(s)); }
  friend constexpr bool operator==(FontStyles, FontStyles) = default;

private:
  static constexpr std::uint8_t Bit(FontStyle s) { return static_cast<std::uint8_t>(1u << static_cast<int>(s)); }
  std::uint8_t bits_ = 0;
};

enum class FrameEdges : std::uint8_t { sfeNone, sfeAround, sfeBottom, sfeLeft };
using enum FrameEdges;
enum class LineStyle : std::uint8_t { slsSolid, slsDashed, slsDotted, slsWaved };
using enum LineStyle;

// The value a highlighter carries from the end of one line to the start of the next. Compared
// by identity only; null is the content of a slot that was never scanned.
using LineState = const void*;

[[nodiscard]] inline LineState StateFromInt(std::intptr_t v) { return reinterpret_cast<LineState>(v); }
[[nodiscard]] inline std::intptr_t StateToInt(LineState s) { return reinterpret_cast<std::intptr_t>(s); }

// Errors that the components raise to their callers carry the message the user sees.
class HighlightError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

}  // namespace ostrel
