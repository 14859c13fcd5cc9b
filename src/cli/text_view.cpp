#include "cli/text_view.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ostrel::cli {

TextView::TextView(std::string_view bytes) : bytes_(bytes.size() + 1), base_(bytes_.data()), size_(bytes.size()) {
  std::memcpy(bytes_.data(), bytes.data(), bytes.size());
  Split();
}

TextView::TextView(LargeBytes bytes, std::size_t size) : bytes_(std::move(bytes)), base_(bytes_.data()), size_(size) {
  if (bytes_.size() <= size) throw std::invalid_argument("the buffer has no room for the final 0 byte");
  Split();
}

TextView::TextView(ReadOnly /*tag*/, std::string_view bytes)
    : base_(bytes.data()), size_(bytes.size()), zeroTerminated_(false) {
  Split();
}

namespace {

// Indexes the line ends of the `size` bytes at `data` into `ends` and, when `kWrite`, overwrites
// them with 0 bytes (data[size] is 0 then). Returns where the line after the last end found starts.
// An end already passed (the LF of a CRLF that crosses a block) lies before `start` and is skipped
// whether it was overwritten or not.
template <bool kWrite, typename Char, typename Ends>
std::size_t IndexLineEnds(Char* data, std::size_t size, Ends& ends) {
  std::size_t start = 0;  // where the next line starts
  auto lineEnd = [&](std::size_t i) __attribute__((always_inline)) {
    const bool crlf = data[i] == '\r' && i + 1 < size && data[i + 1] == '\n';
    if constexpr (kWrite) {
      data[i] = '\0';
      if (crlf) data[i + 1] = '\0';
    }
    start = i + (crlf ? 2 : 1);
    ends.push_back(start << 1 | (crlf ? 1 : 0));
  };
  std::size_t i = 0;
#if defined(__SSE2__)
  // Line ends are searched 64 bytes at a time. The 0 bytes written over line ends ahead of a
  // block (the LF of a CRLF that crosses it) are no line ends when the block is loaded; within a
  // block such an LF lies before `start`.
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  auto ends16 = [&](std::size_t at) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
    return static_cast<std::uint64_t>(
        static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, lf), _mm_cmpeq_epi8(chunk, cr)))));
  };
  for (; i + 64 <= size; i += 64) {
    if (ends.size() > static_cast<std::size_t>(INT32_MAX) - 64) throw std::length_error("the text has too many lines");
    for (std::uint64_t mask = ends16(i) | ends16(i + 16) << 16 | ends16(i + 32) << 32 | ends16(i + 48) << 48; mask != 0;
         mask &= mask - 1) {
      const std::size_t at = i + static_cast<std::size_t>(__builtin_ctzll(mask));
      if (at >= start) lineEnd(at);
    }
  }
#endif
  if (ends.size() > static_cast<std::size_t>(INT32_MAX) - (size - i))
    throw std::length_error("the text has too many lines");
  for (; i < size; ++i) {
    if ((data[i] == '\n' || data[i] == '\r') && i >= start) lineEnd(i);
  }
  return start;
}

}  // namespace

void TextView::Split() {
  ends_.reserve(size_ / 24 + 1);
  std::size_t lastStart = 0;
  if (zeroTerminated_) {
    char* const data = bytes_.data();
    data[size_] = '\0';  // ends a final line without line end
    lastStart = IndexLineEnds<true>(data, size_, ends_);
  } else {
    lastStart = IndexLineEnds<false>(base_, size_, ends_);
  }
  if (lastStart < size_) {
    if (ends_.size() >= static_cast<std::size_t>(INT32_MAX)) throw std::length_error("the text has too many lines");
    ends_.push_back((size_ + 1) << 1);  // the 0 byte behind the text stands in for its line end
  }
}

}  // namespace ostrel::cli
