// GIF87a stream parser and LZW decoder.
//
// The decoder knows nothing about where bytes come from or where rows go:
// every byte is pulled through the GifByteSource hook and every finished row
// is announced through the GifRowSink hook, which then reads it from
// rowBuffer. The block loop (signature, screen descriptor, then one
// separator byte at a time) belongs to the caller; this module offers the
// five operations that loop calls and the data they fill.
//
// Either hook may leave by throwing (a serial time-out, the user's Esc).
// The decoder keeps its working variables in locals and its tables in this
// object, and every GifDecode starts afresh, so an exception from a hook
// leaves nothing that the next picture could trip over.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vanto::gif {

inline constexpr std::size_t kRowBufferSize = 2048;
inline constexpr unsigned kMaxCodes = 4096;

// One row of colour indexes: pixel i of the current row is byte i. Rows
// wider than the buffer keep only their first kRowBufferSize pixels.
using RowBuffer = std::array<std::uint8_t, kRowBufferSize>;

// Bytes that a buffered source has ready. The hook hands them out from
// [next, end) itself and calls the source's function only once the window is
// empty; the function may refill the window and return its first byte, or
// return a byte of its own.
struct GifByteWindow {
  const std::uint8_t* next = nullptr;
  const std::uint8_t* end = nullptr;
};

// The byte source hook: returns the next byte of the stream, or leaves by an
// exception. A plain function pointer plus a context pointer, so that a byte
// costs at most one indirect call, and an optional window of buffered bytes
// (a packet's data, a block of a file) that costs none. The default source
// returns zeros, which a decode treats as the end of its data.
class GifByteSource {
 public:
  using Function = std::uint8_t (*)(void* context);

  constexpr GifByteSource() = default;
  constexpr GifByteSource(Function function, void* context, GifByteWindow* window = nullptr)
      : function_(function), context_(context), window_(window ? window : &noWindow_) {}

  // A source that calls object() for every byte; object must outlive the hook.
  template <class T>
  static GifByteSource Bind(T& object) {
    return GifByteSource([](void* c) -> std::uint8_t { return (*static_cast<T*>(c))(); }, &object);
  }
  // A source that calls a plain std::uint8_t F() for every byte.
  template <std::uint8_t (*F)()>
  static constexpr GifByteSource Of() {
    return GifByteSource([](void*) -> std::uint8_t { return F(); }, nullptr);
  }

  std::uint8_t operator()() const {
    if (window_->next != window_->end) return *window_->next++;
    return function_(context_);
  }

 private:
  friend class GifDecoder;
  static std::uint8_t Zero(void*) { return 0; }
  // Always empty: nothing ever advances it.
  static inline GifByteWindow noWindow_{};
  Function function_ = &Zero;
  void* context_ = nullptr;
  GifByteWindow* window_ = &noWindow_;
};

// The row sink hook: called once for every complete row in rowBuffer. It
// may rewrite rowBuffer in place. The default sink does nothing.
class GifRowSink {
 public:
  using Function = void (*)(void* context);

  constexpr GifRowSink() = default;
  constexpr GifRowSink(Function function, void* context) : function_(function), context_(context) {}

  template <class T>
  static GifRowSink Bind(T& object) {
    return GifRowSink([](void* c) { (*static_cast<T*>(c))(); }, &object);
  }
  template <void (*F)()>
  static constexpr GifRowSink Of() {
    return GifRowSink([](void*) { F(); }, nullptr);
  }

  void operator()() const { function_(context_); }

 private:
  static void Nothing(void*) {}
  Function function_ = &Nothing;
  void* context_ = nullptr;
};

// A colour table as read from the screen descriptor (global) or from an
// image descriptor (local).
struct ColourTableRecord {
  // Red, green, blue per index. Entries 0 to highestIndex come from the
  // stream when present is set; all other entries are zero.
  std::array<std::array<std::uint8_t, 3>, 256> colours{};
  bool present = false;             // bit 7 of the descriptor's flag byte
  std::uint16_t bitsPerPixel = 1;   // (flags & 7) + 1: 1 to 8
  std::uint16_t highestIndex = 1;   // 2^bitsPerPixel - 1: 1 to 255
  bool interlaced = false;          // bit 6 of an image descriptor's flags
  bool global = false;              // true for the screen descriptor's table
};

// The six signature bytes as a counted string.
struct GifSignature {
  std::uint8_t length = 0;
  std::array<char, 6> text{};
  std::string_view View() const { return {text.data(), length}; }
};

inline constexpr std::uint8_t kGlobalTable = 0;
inline constexpr std::uint8_t kLocalTable = 1;

class GifDecoder {
 public:
  // Hooks, read at the start of each operation below.
  GifByteSource byteSource;
  GifRowSink rowSink;

  RowBuffer rowBuffer{};

  ColourTableRecord globalTable{.global = true};
  ColourTableRecord localTable{};
  // Which table the palette work uses: kGlobalTable or kLocalTable. Set by
  // the caller; the readers below never change it.
  std::uint8_t tableSelector = kGlobalTable;

  GifSignature signature;

  // Picture values. Logical screen size from the screen descriptor; image
  // position and size from the latest image descriptor. imageWidth is also
  // the row length of GifDecode.
  std::uint16_t screenWidth = 0;
  std::uint16_t screenHeight = 0;
  std::uint16_t imageLeft = 0;
  std::uint16_t imageTop = 0;
  std::uint16_t imageWidth = 0;
  std::uint16_t imageHeight = 0;

  // Reads the six signature bytes; judging them is the caller's business.
  void ReadGifSignature() { ReadGifSignature(byteSource); }
  // Reads the logical screen descriptor and the global colour table.
  void ReadScreenDescriptor() { ReadScreenDescriptor(byteSource); }
  // Reads an image descriptor (after its ',' separator) and the local
  // colour table. globalTable and tableSelector are left alone.
  void ReadImageDescriptor() { ReadImageDescriptor(byteSource); }
  // Skips an extension (after its '!' introducer): the label byte and data
  // sub-blocks up to and including the zero-length terminator.
  void SkipExtension() { SkipExtension(byteSource); }
  // Decodes one image's LZW data, starting at its code-size byte, and hands
  // out each complete row of imageWidth pixels through rowSink. Returns 0 at
  // the end code, -1 when the code-size byte is outside 2 to 8, when the data
  // sub-blocks end before the end code, or when the data holds a code that
  // has no string yet. Rows completed before a failure have been delivered.
  // The bytes after the end code (the rest of its sub-block and the block
  // terminator) are left unread.
  std::int16_t GifDecode();

  // The same operations with an explicit source and sink, for callers that
  // want the byte fetch inlined: any callable returning a byte, and any
  // callable taking no arguments.
  template <class Source>
  void ReadGifSignature(Source&& next);
  template <class Source>
  void ReadScreenDescriptor(Source&& next);
  template <class Source>
  void ReadImageDescriptor(Source&& next);
  template <class Source>
  void SkipExtension(Source&& next);
  template <class Source, class Sink>
  std::int16_t GifDecode(Source&& next, Sink&& rowDone);

  const ColourTableRecord& TableInUse() const { return tableSelector == kLocalTable ? localTable : globalTable; }

  // Pixels of each delivered row that rowBuffer holds: the image width,
  // limited to kRowBufferSize.
  std::uint16_t StoredRowLength() const {
    return static_cast<std::uint16_t>(std::min<std::size_t>(imageWidth, kRowBufferSize));
  }

  // After GifDecode returned 0: how many bytes of the current data sub-block
  // follow the end code (the block terminator comes after them). Callers that
  // want to step over the image's data exactly can read these and then the
  // remaining sub-blocks; otherwise the separator loop passes over them.
  std::uint8_t BytesLeftInSubBlock() const { return bytesLeft_; }

 private:
  static constexpr std::uint16_t kNoCode = 0xFFFF;

  template <class Source>
  static std::uint16_t Read16(Source& next) {
    const unsigned low = next();
    const unsigned high = next();
    return static_cast<std::uint16_t>(low | (high << 8));
  }
  template <class Source>
  static void ReadColourTable(Source& next, ColourTableRecord& record, unsigned flags);
  template <class Source, class Sink>
  std::int16_t Decode(Source& next, Sink& rowDone, unsigned initialSize, unsigned width);

  // Table entry: prefix code (bits 0-11), suffix byte (bits 12-19) and
  // string length (bits 20-31). Roots have length 1 and suffix = code.
  std::array<std::uint32_t, kMaxCodes> entry_{};
  // First byte of each code's string.
  std::array<std::uint8_t, kMaxCodes> first_{};
  // A string that crosses a row end is spelled out here first.
  std::array<std::uint8_t, kMaxCodes> stack_{};
  std::uint8_t bytesLeft_ = 0;
};

// A source whose buffered bytes the decoder may read several at a time:
// Window() is the part of the buffer not yet taken.
template <class Source>
concept GifWindowedSource = requires(Source& source) {
  { source.Window() } -> std::same_as<GifByteWindow&>;
};

// A byte source over a block of memory that delivers zeros once the block is
// exhausted, as the picture file source does, and says so (EndedFlag) as
// that source sets the picture code's streamEnded. Hook() hands the block
// to the decoder as a window; operator() serves the inline paths.
class GifMemorySource {
 public:
  GifMemorySource(const std::uint8_t* data, std::size_t size) : data_(data), window_{data, data + size} {}
  GifMemorySource(const GifMemorySource&) = delete;
  GifMemorySource& operator=(const GifMemorySource&) = delete;

  std::uint8_t operator()() {
    if (window_.next != window_.end) return *window_.next++;
    ended_ = true;
    return 0;
  }
  GifByteSource Hook() { return GifByteSource(&Dry, this, &window_); }
  GifByteWindow& Window() { return window_; }
  std::size_t Position() const { return static_cast<std::size_t>(window_.next - data_); }
  bool Exhausted() const { return window_.next == window_.end; }
  // Set once a byte past the end was asked for (and given as 0).
  const bool* EndedFlag() const { return &ended_; }

 private:
  static std::uint8_t Dry(void* self) {
    static_cast<GifMemorySource*>(self)->ended_ = true;
    return 0;
  }
  const std::uint8_t* data_;
  GifByteWindow window_;
  bool ended_ = false;
};

// ---------------------------------------------------------------------------

template <class Source>
void GifDecoder::ReadGifSignature(Source&& next) {
  for (char& c : signature.text) c = static_cast<char>(next());
  signature.length = 6;
}

template <class Source>
void GifDecoder::ReadColourTable(Source& next, ColourTableRecord& record, unsigned flags) {
  record.present = (flags & 0x80) != 0;
  record.bitsPerPixel = static_cast<std::uint16_t>((flags & 7) + 1);
  record.highestIndex = static_cast<std::uint16_t>((1u << record.bitsPerPixel) - 1);
  record.colours = {};
  if (!record.present) return;
  for (unsigned i = 0; i <= record.highestIndex; ++i) {
    for (std::uint8_t& component : record.colours[i]) component = next();
  }
}

template <class Source>
void GifDecoder::ReadScreenDescriptor(Source&& next) {
  screenWidth = Read16(next);
  screenHeight = Read16(next);
  const unsigned flags = next();
  next();  // background colour index
  next();  // pixel aspect ratio
  globalTable.interlaced = false;
  globalTable.global = true;
  ReadColourTable(next, globalTable, flags);
}

template <class Source>
void GifDecoder::ReadImageDescriptor(Source&& next) {
  imageLeft = Read16(next);
  imageTop = Read16(next);
  imageWidth = Read16(next);
  imageHeight = Read16(next);
  const unsigned flags = next();
  localTable.interlaced = (flags & 0x40) != 0;
  localTable.global = false;
  ReadColourTable(next, localTable, flags);
}

template <class Source>
void GifDecoder::SkipExtension(Source&& next) {
  next();  // function code
  for (unsigned length = next(); length != 0; length = next()) {
    while (length-- > 0) next();
  }
}

template <class Source, class Sink>
std::int16_t GifDecoder::GifDecode(Source&& next, Sink&& rowDone) {
  bytesLeft_ = 0;
  const unsigned initialSize = next();
  if (initialSize < 2 || initialSize > 8) return -1;
  if (imageWidth == 0) {
    // No row can ever complete: consume the data, deliver nothing.
    auto discard = [] {};
    return Decode(next, discard, initialSize, 1);
  }
  return Decode(next, rowDone, initialSize, imageWidth);
}

// The LZW loop. Codes are read least significant bit first; a sub-block
// length byte is read only when a bit from a new sub-block is needed. Each
// code's string is written straight into rowBuffer back to front when it
// fits in the current row, and otherwise spelled out on stack_ and copied
// across the row ends.
template <class Source, class Sink>
std::int16_t GifDecoder::Decode(Source& next, Sink& rowDone, unsigned initialSize, unsigned width) {
  const unsigned clearCode = 1u << initialSize;
  const unsigned endCode = clearCode + 1;
  const unsigned firstFree = clearCode + 2;
  const unsigned stored = std::min<unsigned>(width, kRowBufferSize);

  // The tables are reached through this object (one register for all of
  // them) rather than through pointers of their own, which the hook path
  // has no registers left for.
  auto& entry = entry_;
  auto& first = first_;
  std::uint8_t* const row = rowBuffer.data();
  for (unsigned c = 0; c < clearCode; ++c) {
    entry[c] = (c << 12) | (1u << 20);
    first[c] = static_cast<std::uint8_t>(c);
  }

  unsigned codeSize;
  unsigned codeLimit;
  unsigned nextFree;
  unsigned previous;
  std::uint64_t bits = 0;
  unsigned held = 0;
  unsigned left = 0;
  unsigned position = 0;

  // Fills the bit buffer up to a whole code; false when the sub-blocks end
  // first. From a source with a window of at least eight bytes it takes as
  // many bytes of the current sub-block as the buffer holds in one load;
  // otherwise one byte at a time.
  const auto fill = [&]() __attribute__((always_inline)) -> bool {
    do {
      if (left == 0) {
        left = next();
        if (left == 0) return false;
      }
      if constexpr (GifWindowedSource<Source> && std::endian::native == std::endian::little) {
        GifByteWindow& window = next.Window();
        if (window.end - window.next >= 8) [[likely]] {
          const unsigned take = std::min(left, (63u - held) >> 3);
          std::uint64_t chunk;
          std::memcpy(&chunk, window.next, 8);
          bits |= (chunk & (~std::uint64_t{0} >> (64 - 8 * take))) << held;
          held += 8 * take;
          left -= take;
          window.next += take;
          continue;
        }
      }
      bits |= std::uint64_t{next()} << held;
      held += 8;
      --left;
    } while (held < codeSize);
    return true;
  };
  // The next code, or kNoCode when the sub-blocks end first. Forced inline,
  // so that the bit reader's state stays in registers.
  const auto readCode = [&]() __attribute__((always_inline)) -> unsigned {
    if (held < codeSize && !fill()) return kNoCode;
    const unsigned code = static_cast<unsigned>(bits) & ((1u << codeSize) - 1);
    bits >>= codeSize;
    held -= codeSize;
    return code;
  };
  // Whole bytes taken ahead of need go back to the window, so that the
  // source stands where a byte-at-a-time reader would have left it: before
  // a row is handed out (the sink may look at the source) and at the end.
  // They are always bytes of the last load, still in the window.
  const auto putBack = [&]() __attribute__((always_inline)) {
    if constexpr (GifWindowedSource<Source>) {
      const unsigned whole = held >> 3;
      next.Window().next -= whole;
      left += whole;
      held -= 8 * whole;
      bits &= (std::uint64_t{1} << held) - 1;
    }
  };
  const auto rowEnd = [&]() __attribute__((always_inline)) {
    position = 0;
    putBack();
    rowDone();
  };

  for (;;) {
    // A fresh table, at the start and after every clear code. Its first code
    // must be a root (or another clear, or the end): a table code has no
    // string yet.
    codeSize = initialSize + 1;
    codeLimit = 1u << codeSize;
    nextFree = firstFree;
    unsigned code;
    do {
      code = readCode();
      if (code == kNoCode) return -1;
      if (code == endCode) {
        putBack();
        bytesLeft_ = static_cast<std::uint8_t>(left);
        return 0;
      }
      if (code > clearCode) {
        putBack();
        return -1;
      }
    } while (code == clearCode);
    previous = code;
    if (position < stored) row[position] = static_cast<std::uint8_t>(code);
    if (++position == width) rowEnd();

    for (;;) {
      code = readCode();
      if (code == kNoCode) return -1;
      unsigned firstByte;
      if (code >= nextFree || code - clearCode < 2) [[unlikely]] {
        if (code == clearCode) break;
        if (code == endCode) {
          putBack();
          bytesLeft_ = static_cast<std::uint8_t>(left);
          return 0;
        }
        // One above the last entry has no string: the data is damaged.
        if (code > nextFree) {
          putBack();
          return -1;
        }
        // code == nextFree: the previous string plus its own first byte. The
        // entry made below is this code itself.
        firstByte = first[previous];
      } else {
        firstByte = first[code];
      }

      // The new entry: the previous string plus the first byte of this one.
      if (nextFree < kMaxCodes) {
        entry[nextFree] = previous | (firstByte << 12) | ((entry[previous] & 0xFFF00000u) + (1u << 20));
        first[nextFree] = first[previous];
        if (++nextFree >= codeLimit && codeSize < 12) {
          ++codeSize;
          codeLimit <<= 1;
        }
      }
      previous = code;

      // Spell the string back to front, straight into the row when it fits.
      unsigned length = entry[code] >> 20;
      if (position + length <= stored) {
        std::uint8_t* out = row + position + length;
        unsigned c = code;
        do {
          const std::uint32_t e = entry[c];
          *--out = static_cast<std::uint8_t>(e >> 12);
          c = e & 0xFFF;
        } while (out != row + position);
        position += length;
        if (position == width) rowEnd();
        continue;
      }

      std::uint8_t* const stack = stack_.data();
      {
        std::uint8_t* out = stack + length;
        unsigned c = code;
        do {
          const std::uint32_t e = entry[c];
          *--out = static_cast<std::uint8_t>(e >> 12);
          c = e & 0xFFF;
        } while (out != stack);
      }
      const std::uint8_t* in = stack;
      while (length > 0) {
        const unsigned n = std::min(length, width - position);
        if (position < stored) std::memcpy(row + position, in, std::min(n, stored - position));
        position += n;
        in += n;
        length -= n;
        if (position == width) rowEnd();
      }
    }
  }
}

}  // namespace vanto::gif
