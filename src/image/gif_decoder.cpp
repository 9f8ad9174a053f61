#include "image/gif_decoder.h"

namespace vanto::gif {

namespace {

// The byte source's window held in locals for the length of a decode, so the
// loop keeps it in registers. It is written back before every call out of
// the decoder (the source's function, the row sink), so a hook that throws
// or looks at the source finds it exact, and read again afterwards.
struct LocalWindow {
  GifByteWindow* shared;
  GifByteSource::Function function;
  void* context;
  GifByteWindow local;

  // Forced inline: this is the per-byte step of the loop.
  [[gnu::always_inline]] std::uint8_t operator()() {
    if (local.next != local.end) [[likely]] return *local.next++;
    shared->next = local.next;
    const std::uint8_t byte = function(context);
    local = *shared;
    return byte;
  }
  GifByteWindow& Window() { return local; }
  void Store() const { shared->next = local.next; }
  void Load() { local = *shared; }
};

}  // namespace

std::int16_t GifDecoder::GifDecode() {
  const GifRowSink sink = rowSink;
  // An unbuffered source shares one empty window; give it a private one so
  // that the write-backs never touch shared memory.
  GifByteWindow unbuffered;
  GifByteWindow* const window = byteSource.window_ == &GifByteSource::noWindow_ ? &unbuffered : byteSource.window_;
  LocalWindow source{window, byteSource.function_, byteSource.context_, *window};
  auto rowDone = [&source, sink] {
    source.Store();
    sink();
    source.Load();
  };
  const std::int16_t result = GifDecode(source, rowDone);
  source.Store();
  return result;
}

}  // namespace vanto::gif
