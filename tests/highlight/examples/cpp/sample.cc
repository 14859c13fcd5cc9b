// A small but realistic C++ file.
#include <vector>
#include "widget.h"

namespace demo {

template <typename T>
class Stack {
 public:
  // reserve only sets aside room; the stack still starts empty, so a pop right after construction
  // throws.
  explicit Stack(unsigned capacity) : items_() { items_.reserve(capacity); }
  virtual ~Stack() = default;

  void push(const T& value) { items_.push_back(value); }
  T pop() {
    if (items_.empty()) throw std::out_of_range("pop on an empty stack");
    // The copy is taken before pop_back, which destroys the element that back() refers to.
    T v = items_.back();
    items_.pop_back();
    return v;
  }

 private:
  std::vector<T> items_;  /* storage */
};

static_cast<int>(3.14159); reinterpret_cast<char*>(p); dynamic_cast<Base*>(q);

int main(int argc, char** argv) {
  Stack<int> s(16);
  for (int i = 0; i < argc; ++i) s.push(i * 0x10);
  switch (argc) {
    case 1: break;
    default: printf("%d args\n", argc - 1);
  }
  // With argc at 1 the body runs once, for 0, and argc ends at -1.
  while (--argc >= 0) { /* nothing */ }
  return sizeof(s) > 0u ? 0 : -1;
}

}  // namespace demo
