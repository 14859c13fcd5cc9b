#include "highlight/text_view.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ostrel {

TextView::TextView(std::string_view bytes) : bytes_(bytes.size() + 1), size_(bytes.size()) {
  std::memcpy(bytes_.data(), bytes.data(), bytes.size());
  Split();
}

TextView::TextView(LargeBytes bytes, std::size_t size) : bytes_(std::move(bytes)), size_(size) {
  if (bytes_.size() <= size) throw std::invalid_argument("the buffer has no room for the final 0 byte");
  Split();
}

void TextView::Split() {
  char* const data = bytes_.data();
  const std::size_t size = size_;
  data[size] = '\0';  // ends a final line without line end
  ends_.reserve(size / 32 + 1);
  std::size_t start = 0;  // where the next line starts
  // The line end at `i` (LF or CR), unless it is the LF of a CRLF already taken.
  auto lineEnd = [&](std::size_t i) {
    if (i < start) return;
    if (ends_.size() >= static_cast<std::size_t>(INT32_MAX)) throw std::length_error("the text has too many lines");
    const bool crlf = data[i] == '\r' && i + 1 < size && data[i + 1] == '\n';
    data[i] = '\0';
    if (crlf) data[i + 1] = '\0';
    start = i + (crlf ? 2 : 1);
    ends_.push_back(start << 1 | (crlf ? 1 : 0));
  };
  std::size_t i = 0;
#if defined(__SSE2__)
  // Line ends are searched sixteen bytes at a time. The 0 bytes written over line ends ahead of a
  // block (the LF of a CRLF that crosses it) are no line ends when the block is loaded.
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  for (; i + 16 <= size; i += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    for (auto mask = static_cast<unsigned>(
             _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, lf), _mm_cmpeq_epi8(chunk, cr))));
         mask != 0; mask &= mask - 1) {
      lineEnd(i + static_cast<std::size_t>(__builtin_ctz(mask)));
    }
  }
#endif
  for (; i < size; ++i) {
    if (data[i] == '\n' || data[i] == '\r') lineEnd(i);
  }
  if (start < size) ends_.push_back((size + 1) << 1);  // the 0 byte behind the text stands in for its line end
}

}  // namespace ostrel
