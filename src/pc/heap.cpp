#include "pc/heap.h"

#include <cstdlib>

namespace pc {

Heap::~Heap() {
  for (auto& [block, size] : blocks_) std::free(block);
}

void* Heap::Allocate(std::size_t size) {
  if (size > available()) return nullptr;
  void* block = std::calloc(size ? size : 1, 1);
  if (!block) return nullptr;
  blocks_[block] = size;
  used_ += size;
  return block;
}

void Heap::Free(void* block) {
  if (!block) return;
  auto it = blocks_.find(block);
  if (it == blocks_.end()) return;  // not ours: a program bug, but never a crash
  used_ -= it->second;
  blocks_.erase(it);
  std::free(block);
}

}  // namespace pc
