#include "highlight/text_view.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>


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
  auto add = [&](std::size_t start, std::size_t length) {
    if (lines_.size() >= static_cast<std::size_t>(INT32_MAX)) throw std::length_error("the text has too many lines");
    lines_.push_back({start, length});
  };
  lines_.reserve(size / 32 + 1);
  std::size_t start = 0;
  if (std::memchr(data, '\r', size) == nullptr) {
    // Most texts end their lines with LF alone: the library's search finds them fastest.
    for (char* nl; start < size && (nl = static_cast<char*>(std::memchr(data + start, '\n', size - start)));) {
      const std::size_t i = static_cast<std::size_t>(nl - data);
      add(start, i - start);
      *nl = '\0';
      start = i + 1;
    }
  } else {
    for (std::size_t i = 0; i < size; ++i) {
      const char c = data[i];
      if (c != '\n' && c != '\r') continue;
      add(start, i - start);
      data[i] = '\0';
      if (c == '\r' && i + 1 < size && data[i + 1] == '\n') data[++i] = '\0';
      start = i + 1;
    }
  }
  if (start < size) add(start, size - start);
}

}  // namespace ostrel
