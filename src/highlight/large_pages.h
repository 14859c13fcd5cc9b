// Large buffers on huge pages. A multi-megabyte buffer touched for the first time costs one page
// fault per 4 KiB page, and on a virtual machine those faults are what reading a big file into
// memory or indexing its lines spends most of its time on. The kernel backs memory with 2 MiB
// pages only where it is aligned to them and, on most machines, only on request; the helpers here
// ask for that, and fall back to ordinary memory for small sizes and on other systems.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace ostrel {

inline constexpr std::size_t kLargePage = std::size_t{2} << 20;
// From this size on a buffer is given whole huge pages: one fault and one clearing of 2 MiB cost
// less than the faults of the small pages it would otherwise take.
inline constexpr std::size_t kLargeBufferMinimum = std::size_t{1} << 20;

// `bytes` rounded up to whole huge pages.
inline constexpr std::size_t RoundToLargePages(std::size_t bytes) { return (bytes + kLargePage - 1) & ~(kLargePage - 1); }

// Asks for huge pages for the aligned part of a buffer that someone else allocated.
inline void AdviseLargePages(void* data, std::size_t bytes) {
#if defined(__linux__)
  if (bytes < kLargePage) return;
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = RoundToLargePages(begin);
  const std::uintptr_t last = (begin + bytes) & ~(kLargePage - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

// Memory of at least `bytes` bytes, aligned to a huge page and backed by huge pages where the
// system allows it when it is that large; ordinary heap memory otherwise. Anonymous mappings come
// zeroed, heap memory does not: callers must not rely on either. Throws std::bad_alloc.
inline void* AllocateLarge(std::size_t bytes) {
#if defined(__linux__)
  if (bytes >= kLargeBufferMinimum) {
    const std::size_t rounded = RoundToLargePages(bytes);
    // Map one huge page more than needed and give back what lies outside the aligned part.
    void* raw = mmap(nullptr, rounded + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) throw std::bad_alloc();
    const auto begin = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t aligned = RoundToLargePages(begin);
    if (aligned > begin) munmap(raw, aligned - begin);
    const std::uintptr_t end = begin + rounded + kLargePage;
    if (end > aligned + rounded) munmap(reinterpret_cast<void*>(aligned + rounded), end - (aligned + rounded));
    madvise(reinterpret_cast<void*>(aligned), rounded, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
  }
#endif
  return ::operator new(bytes);
}

// Gives back memory from AllocateLarge; `bytes` is the size it was asked for.
inline void FreeLarge(void* data, std::size_t bytes) noexcept {
  if (data == nullptr) return;
#if defined(__linux__)
  if (bytes >= kLargeBufferMinimum) {
    munmap(data, RoundToLargePages(bytes));
    return;
  }
#endif
  ::operator delete(data);
}

// A standard allocator over AllocateLarge, for the vectors that grow with the number of lines.
template <typename T>
struct LargePageAllocator {
  using value_type = T;
  LargePageAllocator() = default;
  template <typename U>
  LargePageAllocator(const LargePageAllocator<U>& /*other*/) noexcept {}  // NOLINT(google-explicit-constructor)
  T* allocate(std::size_t n) {
    if (n > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(AllocateLarge(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { FreeLarge(p, n * sizeof(T)); }
  template <typename U>
  friend bool operator==(const LargePageAllocator&, const LargePageAllocator<U>&) noexcept {
    return true;
  }
};

// An owned byte buffer from AllocateLarge: the contents of a file read into memory.
class LargeBytes {
 public:
  LargeBytes() = default;
  explicit LargeBytes(std::size_t size) : data_(static_cast<char*>(AllocateLarge(size))), size_(size) {}
  LargeBytes(const LargeBytes&) = delete;
  LargeBytes& operator=(const LargeBytes&) = delete;
  LargeBytes(LargeBytes&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  LargeBytes& operator=(LargeBytes&& other) noexcept {
    if (this != &other) {
      FreeLarge(data_, size_);
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }
  ~LargeBytes() { FreeLarge(data_, size_); }

  [[nodiscard]] char* data() const { return data_; }
  [[nodiscard]] std::size_t size() const { return size_; }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace ostrel
