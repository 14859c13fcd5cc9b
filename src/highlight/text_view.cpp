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
  // A line ends at `end` (its line end excluded) with a line end of `eol` bytes.
  auto add = [&](std::size_t end, std::size_t eol) {
    if (ends_.size() >= static_cast<std::size_t>(INT32_MAX)) throw std::length_error("the text has too many lines");
    ends_.push_back((end + eol) << 1 | (eol == 2 ? 1 : 0));
  };
  ends_.reserve(size / 32 + 1);
  std::size_t start = 0;
  std::size_t i = 0;
#if defined(__SSE2__)
  // Most texts end their lines with LF alone: sixteen bytes are searched at a time for it, until
  // a CR sends the rest of the text through the loop below.
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  for (; i + 16 <= size; i += 16) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, cr)) != 0) break;
    for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, lf))); mask != 0;
         mask &= mask - 1) {
      const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(mask));
      add(at, 1);
      data[at] = '\0';
      start = at + 1;
    }
  }
#endif
  for (; i < size; ++i) {
    const char c = data[i];
    if (c != '\n' && c != '\r') continue;
    data[i] = '\0';
    if (c == '\r' && i + 1 < size && data[i + 1] == '\n') {
      add(i, 2);
      data[++i] = '\0';
    } else {
      add(i, 1);
    }
    start = i + 1;
  }
  if (start < size) add(size, 1);  // the 0 byte behind the text stands in for its line end
}

}  // namespace ostrel
