// A first-in first-out queue of bytes kept in one contiguous block, so that
// what is queued can be handed to write(2) as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace host {

class ByteQueue {
 public:
  bool empty() const { return head_ == bytes_.size(); }
  std::size_t size() const { return bytes_.size() - head_; }
  const std::uint8_t* data() const { return bytes_.data() + head_; }

  void Push(std::uint8_t byte) { bytes_.push_back(byte); }
  void Append(const std::uint8_t* bytes, std::size_t n) {
    bytes_.insert(bytes_.end(), bytes, bytes + n);
  }
  void Append(const std::vector<std::uint8_t>& bytes) { Append(bytes.data(), bytes.size()); }

  // Takes the oldest byte; the queue must not be empty.
  std::uint8_t Pop() {
    const std::uint8_t byte = bytes_[head_];
    Consume(1);
    return byte;
  }

  // Drops the oldest n bytes (n <= size()).
  void Consume(std::size_t n) {
    head_ += n;
    if (head_ == bytes_.size()) {
      Clear();
    } else if (head_ >= kCompactAt && head_ * 2 >= bytes_.size()) {
      // Most of the block is spent: move the rest to the front.
      bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(head_));
      head_ = 0;
    }
  }

  void Clear() {
    bytes_.clear();
    head_ = 0;
  }

 private:
  static constexpr std::size_t kCompactAt = 4096;

  std::vector<std::uint8_t> bytes_;
  std::size_t head_ = 0;
};

}  // namespace host
