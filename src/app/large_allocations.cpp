// The editing widget keeps a huge text in a few big vectors (the bytes, their styles, the line
// index) that it allocates itself and clears on allocation. Touched the first time, such a buffer
// costs one page fault per 4 KiB page, and on a virtual machine those faults were most of the
// time a gigabyte file took to open. Every allocation of the program from this size on asks the
// kernel for huge pages before anyone touches it; smaller ones go their usual way. Only the
// allocating side is replaced: the memory still comes from malloc, so the standard delete frees
// it.
#include <cstdlib>
#include <new>

#include "highlight/large_pages.h"

namespace {

constexpr std::size_t kAdviseFrom = std::size_t{32} << 20;

void* Allocate(std::size_t bytes) {
  void* p = std::malloc(bytes == 0 ? 1 : bytes);
  if (p == nullptr) throw std::bad_alloc();
  if (bytes >= kAdviseFrom) ostrel::AdviseLargePages(p, bytes);
  return p;
}

}  // namespace

void* operator new(std::size_t bytes) { return Allocate(bytes); }
void* operator new[](std::size_t bytes) { return Allocate(bytes); }
