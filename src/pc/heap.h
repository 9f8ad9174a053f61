// The programs' dynamic memory, with a byte budget.  An allocation that
// would go over the budget fails with a null pointer, as the programs'
// "not enough memory" paths expect, so tests can take memory away.
#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>

namespace pc {

class Heap {
 public:
  explicit Heap(std::size_t budget) : budget_(budget) {}
  Heap(const Heap&) = delete;
  Heap& operator=(const Heap&) = delete;
  ~Heap();

  // Zero-filled block of `size` bytes, or null when over budget.
  void* Allocate(std::size_t size);
  void Free(void* block);

  std::size_t budget() const { return budget_; }
  void set_budget(std::size_t budget) { budget_ = budget; }
  std::size_t used() const { return used_; }
  std::size_t available() const { return used_ < budget_ ? budget_ - used_ : 0; }

 private:
  std::size_t budget_;
  std::size_t used_ = 0;
  std::unordered_map<void*, std::size_t> blocks_;
};

// Owns one heap block and gives it back when it goes out of scope, also when
// the program is unwound.
class HeapBlock {
 public:
  HeapBlock() = default;
  HeapBlock(Heap& heap, std::size_t size)
      : heap_(&heap), data_(static_cast<std::byte*>(heap.Allocate(size))),
        size_(data_ ? size : 0) {}
  HeapBlock(HeapBlock&& other) noexcept { *this = std::move(other); }
  HeapBlock& operator=(HeapBlock&& other) noexcept {
    if (this != &other) {
      Reset();
      heap_ = other.heap_;
      data_ = other.data_;
      size_ = other.size_;
      other.data_ = nullptr;
      other.size_ = 0;
    }
    return *this;
  }
  ~HeapBlock() { Reset(); }

  void Reset() {
    if (data_) heap_->Free(data_);
    data_ = nullptr;
    size_ = 0;
  }

  explicit operator bool() const { return data_ != nullptr; }
  std::byte* data() const { return data_; }
  template <typename T>
  T* as() const {
    return reinterpret_cast<T*>(data_);
  }
  std::size_t size() const { return size_; }

 private:
  Heap* heap_ = nullptr;
  std::byte* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace pc
