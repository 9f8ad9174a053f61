// The one walk over a GIF stream: the block loop (one separator byte at a
// time: ',' an image, '!' an extension, ';' the trailer, anything else
// passed over), with the caller's palette, placement and abort as events.
// The picture code (on-line reception and the viewer) runs it after its own
// signature check and screen set-up; the tools, tests, fuzzer and benchmark
// run it over a stream in memory, signature and screen descriptor first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "image/gif_decoder.h"

namespace vanto::gif {

enum class GifStreamEnd {
  kTrailer,       // ';' reached, every image decoded to its end code
  kBadSignature,  // the stream does not start with "GIF"
  kDecodeError,   // GifDecode returned -1 (rows so far were delivered)
  kEndOfData,     // the source ran dry before the trailer
};

struct GifStreamResult {
  GifStreamEnd end = GifStreamEnd::kEndOfData;
  unsigned images = 0;  // images whose decoding was started
};

// How a walk reads.  GifHookReader goes through the decoder's hooks (its
// operations without arguments), as the picture code does; GifInlineReader
// hands a source and a sink the compiler can see to the operations with
// arguments, so that the byte fetch is inlined.  Either reports the source
// dry once `*ended` is set: a file source past the end of its file gives
// zeros, and a stream without a trailer would otherwise be passed over for
// ever.  Null: the source never runs dry (it fails by throwing instead).
class GifHookReader {
 public:
  explicit GifHookReader(GifDecoder& decoder, const bool* ended = nullptr) : decoder_(decoder), ended_(ended) {}
  std::uint8_t Byte() { return decoder_.byteSource(); }
  void Signature() { decoder_.ReadGifSignature(); }
  void ScreenDescriptor() { decoder_.ReadScreenDescriptor(); }
  void ImageDescriptor() { decoder_.ReadImageDescriptor(); }
  void Extension() { decoder_.SkipExtension(); }
  std::int16_t Decode() { return decoder_.GifDecode(); }
  bool Ended() const { return ended_ && *ended_; }

 private:
  GifDecoder& decoder_;
  const bool* ended_;
};

template <class Source, class Sink>
class GifInlineReader {
 public:
  GifInlineReader(GifDecoder& decoder, Source& next, Sink& rowDone, const bool* ended = nullptr)
      : decoder_(decoder), next_(next), rowDone_(rowDone), ended_(ended) {}
  std::uint8_t Byte() { return next_(); }
  void Signature() { decoder_.ReadGifSignature(next_); }
  void ScreenDescriptor() { decoder_.ReadScreenDescriptor(next_); }
  void ImageDescriptor() { decoder_.ReadImageDescriptor(next_); }
  void Extension() { decoder_.SkipExtension(next_); }
  std::int16_t Decode() { return decoder_.GifDecode(next_, rowDone_); }
  bool Ended() const { return ended_ && *ended_; }

 private:
  GifDecoder& decoder_;
  Source& next_;
  Sink& rowDone_;
  const bool* ended_;
};

// What the walk tells its caller, in stream order.  A caller derives from
// this and declares again the events it handles; any of them may leave by
// throwing (the picture abort).
struct GifWalkEvents {
  // After an image descriptor, with decoder.tableSelector set to the table
  // the image uses: the palette's turn.
  void ImageTable() {}
  // Just before the image's data is decoded: the rows' placement (the row
  // sink) is set now.
  void ImageStart() {}
  // The image's data is damaged or refused; the walk ends (kDecodeError).
  void ImageDamaged() {}
  // The trailer; the walk ends (kTrailer).
  void Trailer() {}
};

// The block loop, from the first separator on.  After each image it steps
// over exactly the rest of the image's data (the bytes after the end code
// and the block terminator), so that no byte of it is taken for a block.
template <class Reader, class Events>
GifStreamResult WalkGifBlocks(GifDecoder& decoder, Reader& reader, Events& events);

// The whole stream: the signature (judged only by "GIF"), the screen
// descriptor, then the block loop.
template <class Reader, class Events>
GifStreamResult WalkGifStream(GifDecoder& decoder, Reader& reader, Events& events);

// The whole stream in [data, data + size), through the hooks: the decoder's
// byteSource is replaced by one over the data (which lends it the data as a
// window), its rowSink is used as set.
template <class Events>
GifStreamResult WalkGifMemory(GifDecoder& decoder, const std::uint8_t* data, std::size_t size, Events& events);
GifStreamResult WalkGifMemory(GifDecoder& decoder, const std::uint8_t* data, std::size_t size);

// The same with the fetch from memory and `rowDone` inlined.
template <class Sink, class Events>
GifStreamResult WalkGifMemoryInline(GifDecoder& decoder, const std::uint8_t* data, std::size_t size,
                                    Sink&& rowDone, Events& events);

const char* Describe(GifStreamEnd end);

// ---------------------------------------------------------------------------

template <class Reader, class Events>
GifStreamResult WalkGifBlocks(GifDecoder& decoder, Reader& reader, Events& events) {
  GifStreamResult result;
  for (;;) {
    const std::uint8_t separator = reader.Byte();
    if (reader.Ended()) {
      result.end = GifStreamEnd::kEndOfData;
      return result;
    }
    switch (separator) {
      case ',':
        reader.ImageDescriptor();
        decoder.tableSelector = decoder.localTable.present ? kLocalTable : kGlobalTable;
        ++result.images;
        events.ImageTable();
        events.ImageStart();
        if (reader.Decode() != 0) {
          events.ImageDamaged();
          result.end = GifStreamEnd::kDecodeError;
          return result;
        }
        for (unsigned n = decoder.BytesLeftInSubBlock(); n > 0 && !reader.Ended(); --n) reader.Byte();
        for (unsigned n = reader.Byte(); n != 0 && !reader.Ended(); n = reader.Byte()) {
          while (n-- > 0 && !reader.Ended()) reader.Byte();
        }
        break;
      case '!':
        reader.Extension();
        break;
      case ';':
        events.Trailer();
        result.end = GifStreamEnd::kTrailer;
        return result;
      default:
        break;  // filler between blocks
    }
  }
}

template <class Reader, class Events>
GifStreamResult WalkGifStream(GifDecoder& decoder, Reader& reader, Events& events) {
  reader.Signature();
  if (decoder.signature.View().substr(0, 3) != "GIF") return {GifStreamEnd::kBadSignature, 0};
  reader.ScreenDescriptor();
  decoder.tableSelector = kGlobalTable;
  return WalkGifBlocks(decoder, reader, events);
}

template <class Events>
GifStreamResult WalkGifMemory(GifDecoder& decoder, const std::uint8_t* data, std::size_t size, Events& events) {
  GifMemorySource source(data, size);
  decoder.byteSource = source.Hook();
  GifHookReader reader(decoder, source.EndedFlag());
  return WalkGifStream(decoder, reader, events);
}

template <class Sink, class Events>
GifStreamResult WalkGifMemoryInline(GifDecoder& decoder, const std::uint8_t* data, std::size_t size,
                                    Sink&& rowDone, Events& events) {
  GifMemorySource source(data, size);
  GifInlineReader<GifMemorySource, std::remove_reference_t<Sink>> reader(decoder, source, rowDone,
                                                                         source.EndedFlag());
  return WalkGifStream(decoder, reader, events);
}

}  // namespace vanto::gif
