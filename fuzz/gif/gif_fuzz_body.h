// One fuzz input through the GIF decoder, shared by the libFuzzer target and
// the regression test that replays saved inputs.  Every pass runs the
// picture code's own walk (image/gif_stream.h).
//
// Input layout: byte 0 is the row at which the row sink throws (0: never),
// byte 1 times 16 the byte at which the byte source throws in the third pass
// (0: never); the rest is the GIF stream. The stream is walked
//   A. through the hooks on a decoder kept across inputs (so state left by an
//      earlier input, even one unwound by an exception, is exercised), with a
//      row sink that scribbles over rowBuffer after reading it;
//   B. with the inline fetch on a fresh decoder;
//   C. through the hooks again with a buffered byte source that throws
//      part-way; when it does not get to throw, the rows must match B's.
// A and B must agree on every row; any disagreement traps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "image/gif_stream.h"

namespace gif_fuzz {

namespace gif = vanto::gif;

// Stands for the picture code's non-local exit out of a hook.
struct Abort {};

struct Outcome {
  gif::GifStreamEnd end = gif::GifStreamEnd::kEndOfData;
  unsigned images = 0;
  std::uint64_t rows = 0;
  std::uint64_t hash = 1469598103934665603ull;
  bool aborted = false;
  bool operator==(const Outcome&) const = default;
};

inline void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// Hashes each delivered row and throws at row throwAt (0: never).
struct RowCheck {
  gif::GifDecoder* decoder;
  Outcome* outcome;
  std::uint64_t throwAt;
  bool scribble;
  void operator()() {
    const std::size_t n = decoder->StoredRowLength();
    Check(n <= gif::kRowBufferSize && n == std::min<std::size_t>(decoder->imageWidth, gif::kRowBufferSize));
    for (std::size_t i = 0; i < n; ++i) outcome->hash = (outcome->hash ^ decoder->rowBuffer[i]) * 1099511628211ull;
    outcome->hash = (outcome->hash ^ 0x100) * 1099511628211ull;
    if (scribble) std::memset(decoder->rowBuffer.data(), 0xA5, decoder->rowBuffer.size());
    if (++outcome->rows == throwAt) throw Abort{};
  }
};

// A buffered source that lends its data to the hook in windows of seven
// bytes, as a packet source does, and throws once a given number of bytes
// has been lent (0: never).
struct ThrowingSource {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t throwAt;
  std::size_t lent = 0;
  bool threw = false;
  bool ended = false;  // a byte past the end was asked for
  gif::GifByteWindow window{};
  static std::uint8_t Refill(void* context) {
    auto* self = static_cast<ThrowingSource*>(context);
    if (self->lent >= self->size) {
      self->ended = true;
      return 0;
    }
    if (self->throwAt != 0 && self->lent >= self->throwAt) {
      self->threw = true;
      throw Abort{};
    }
    const std::uint8_t* begin = self->data + self->lent;
    const std::size_t n = std::min<std::size_t>(7, self->size - self->lent);
    self->lent += n;
    self->window = {begin + 1, begin + n};
    return *begin;
  }
};

// Counts the images whose decoding starts.
struct ImageCount : gif::GifWalkEvents {
  Outcome* outcome;
  explicit ImageCount(Outcome& o) : outcome(&o) {}
  void ImageStart() { ++outcome->images; }
};

inline void RunInput(const std::uint8_t* input, std::size_t size) {
  if (size < 2) return;
  const unsigned throwAtRow = input[0];
  const std::size_t throwAtByte = std::size_t{input[1]} * 16;
  const std::uint8_t* data = input + 2;
  size -= 2;

  static gif::GifDecoder kept;

  Outcome a;
  {
    RowCheck check{&kept, &a, throwAtRow, true};
    kept.rowSink = gif::GifRowSink::Bind(check);
    ImageCount count(a);
    try {
      const auto r = gif::WalkGifMemory(kept, data, size, count);
      a.end = r.end;
      Check(r.images == a.images);
    } catch (const Abort&) {
      a.aborted = true;
    }
  }

  Outcome b;
  {
    auto fresh = std::make_unique<gif::GifDecoder>();
    RowCheck check{fresh.get(), &b, throwAtRow, false};
    ImageCount count(b);
    try {
      const auto r = gif::WalkGifMemoryInline(*fresh, data, size, check, count);
      b.end = r.end;
      Check(r.images == b.images);
    } catch (const Abort&) {
      b.aborted = true;
    }
  }
  Check(a == b);

  if (throwAtByte != 0) {
    Outcome c;
    RowCheck check{&kept, &c, throwAtRow, false};
    kept.rowSink = gif::GifRowSink::Bind(check);
    ThrowingSource source{data, size, throwAtByte};
    kept.byteSource = gif::GifByteSource(&ThrowingSource::Refill, &source, &source.window);
    gif::GifHookReader reader(kept, &source.ended);
    gif::GifWalkEvents none;
    try {
      gif::WalkGifStream(kept, reader, none);
    } catch (const Abort&) {
      c.aborted = true;
    }
    Check(source.window.next <= source.window.end);
    // Until the source fails, the rows are those of the other passes.
    if (!source.threw) Check(c.rows == b.rows && c.hash == b.hash && c.aborted == b.aborted);
  }
}

}  // namespace gif_fuzz
