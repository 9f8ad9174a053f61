// The walk over a stream's blocks, the one the picture code runs: its
// events in order with the table in use, the exact step over an image's
// rest, and its three other ends, through the hooks and inline alike.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gif_test_support.h"
#include "image/gif_stream.h"

namespace {

namespace gif = vanto::gif;
using giftest::Bytes;
using giftest::PackCodes;

void Append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

// "GIF87a", a 4x2 screen with a global table of four colours.
Bytes Header() {
  Bytes b = {'G', 'I', 'F', '8', '7', 'a', 4, 0, 2, 0, 0x81, 0, 0};
  for (int i = 0; i < 4 * 3; ++i) b.push_back(static_cast<std::uint8_t>(i));
  return b;
}

// An image 4x1 at (0, 0); with a local table of two colours when `local`.
// Its last sub-block carries `afterEnd` behind the end code.
Bytes Image(bool local, const Bytes& afterEnd = {}) {
  Bytes b = {',', 0, 0, 0, 0, 4, 0, 1, 0, static_cast<std::uint8_t>(local ? 0x80 : 0)};
  if (local) Append(b, {9, 9, 9, 8, 8, 8});
  Bytes data = PackCodes(2, {4, 0, 1, 2, 3, 5}, 255, false);
  data[1] = static_cast<std::uint8_t>(data[1] + afterEnd.size());
  Append(data, afterEnd);
  data.push_back(0);
  Append(b, data);
  return b;
}

struct Log : gif::GifWalkEvents {
  gif::GifDecoder* decoder;
  std::string* log;
  void ImageTable() {
    *log += decoder->tableSelector == gif::kLocalTable ? "local " : "global ";
  }
  void ImageStart() { *log += "start "; }
  void ImageDamaged() { *log += "damaged "; }
  void Trailer() { *log += "trailer"; }
};

struct Walked {
  gif::GifStreamEnd end;
  unsigned images;
  std::string log;
  int rows;
};

Walked Walk(const Bytes& stream, bool hooks) {
  static gif::GifDecoder decoder;  // one for every stream, as in the program
  Walked w{};
  Log events;
  events.decoder = &decoder;
  events.log = &w.log;
  auto row = [&w] { ++w.rows; };
  gif::GifStreamResult r;
  if (hooks) {
    decoder.rowSink = gif::GifRowSink::Bind(row);
    r = gif::WalkGifMemory(decoder, stream.data(), stream.size(), events);
  } else {
    r = gif::WalkGifMemoryInline(decoder, stream.data(), stream.size(), row, events);
  }
  w.end = r.end;
  w.images = r.images;
  return w;
}

TEST(GifWalk, EventsEndsAndTheStepOverAnImagesRest) {
  const Bytes separators = {',', ';', '!', ','};
  Bytes full = Header();
  Append(full, {'!', 0xFE, 4, ',', ';', '!', ',', 0});  // a comment of separator bytes
  Append(full, Image(true, separators));                // read as blocks, these would end the walk
  Append(full, {0x00, 0x42});                           // filler between blocks
  Append(full, Image(false));
  full.push_back(';');

  Bytes noTrailer = Header();
  Append(noTrailer, Image(false));
  Bytes damaged = Header();
  Append(damaged, Image(false));
  Append(damaged, {',', 0, 0, 0, 0, 4, 0, 1, 0, 0, 9});  // code size 9
  Append(damaged, Image(false));
  Bytes cut = Header();
  Append(cut, Image(false));
  cut.resize(cut.size() - 5);  // just after the image's code size: no data comes

  struct Case {
    const char* what;
    Bytes stream;
    gif::GifStreamEnd end;
    unsigned images;
    std::string log;
    int rows;
  };
  const Case cases[] = {
      {"whole", full, gif::GifStreamEnd::kTrailer, 2, "local start global start trailer", 2},
      {"no trailer", noTrailer, gif::GifStreamEnd::kEndOfData, 1, "global start ", 1},
      {"damaged", damaged, gif::GifStreamEnd::kDecodeError, 2, "global start global start damaged ", 1},
      {"cut", cut, gif::GifStreamEnd::kDecodeError, 1, "global start damaged ", 0},
      {"not a GIF", Bytes{'G', 'I', 'X', '8', '7', 'a'}, gif::GifStreamEnd::kBadSignature, 0, "", 0},
  };
  for (const Case& c : cases) {
    for (bool hooks : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (hooks ? ", hooks" : ", inline"));
      const Walked w = Walk(c.stream, hooks);
      EXPECT_EQ(w.end, c.end);
      EXPECT_EQ(w.images, c.images);
      EXPECT_EQ(w.log, c.log);
      EXPECT_EQ(w.rows, c.rows);
    }
  }
}

}  // namespace
