// Image data that no encoder writes but a decoder must handle in a settled
// way, built code by code: what a reference decoder cannot tell us.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gif_test_support.h"
#include "image/gif_decoder.h"

namespace {

namespace gif = vanto::gif;
using giftest::Bytes;
using giftest::PackCodes;
using giftest::Rows;

struct Outcome {
  int result = 0;
  Rows rows;
  Bytes rest;  // what the byte source still holds after GifDecode returned
};

// Decodes one image's data (code-size byte onwards) with the given width,
// followed in the source by trailing.
Outcome Decode(gif::GifDecoder& decoder, const Bytes& imageData, unsigned width, const Bytes& trailing = {}) {
  Bytes stream = imageData;
  stream.insert(stream.end(), trailing.begin(), trailing.end());
  gif::GifMemorySource source(stream.data(), stream.size());
  Outcome run;
  auto sink = [&] {
    const auto* row = decoder.rowBuffer.data();
    run.rows.emplace_back(row, row + decoder.StoredRowLength());
  };
  decoder.byteSource = gif::GifByteSource::Bind(source);
  decoder.rowSink = gif::GifRowSink::Bind(sink);
  decoder.imageWidth = static_cast<std::uint16_t>(width);
  run.result = decoder.GifDecode();
  run.rest.assign(stream.begin() + static_cast<std::ptrdiff_t>(source.Position()), stream.end());
  return run;
}

Outcome Decode(const Bytes& imageData, unsigned width, const Bytes& trailing = {}) {
  static gif::GifDecoder decoder;
  return Decode(decoder, imageData, width, trailing);
}

// Root codes 0, 1, 2, 3, 0, ... as one long sequence of 2-bit pixels.
std::vector<unsigned> Cycle(unsigned count) {
  std::vector<unsigned> codes;
  for (unsigned i = 0; i < count; ++i) codes.push_back(i % 4);
  return codes;
}

std::vector<unsigned> Join(std::initializer_list<std::vector<unsigned>> parts) {
  std::vector<unsigned> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

Rows Split(const std::vector<unsigned>& pixels, unsigned width) {
  Rows rows;
  for (std::size_t i = 0; i + width <= pixels.size(); i += width) rows.emplace_back(pixels.begin() + i, pixels.begin() + i + width);
  return rows;
}

struct Case {
  std::string name;
  unsigned initialSize;
  std::vector<unsigned> codes;
  unsigned width;
  int result;
  Rows rows;
  bool terminate = true;
};

// Code size 2 unless stated: clear 4, end 5, first table code 6; codes are
// 3 bits wide and become 4 bits once code 7 is in the table.
std::vector<Case> Cases() {
  std::vector<Case> cases = {
      {"clear then end: no pixel", 2, {4, 5}, 3, 0, {}},
      {"roots fill rows", 2, {4, 0, 1, 2, 3, 5}, 2, 0, {{0, 1}, {2, 3}}},
      {"only full rows reach the sink", 2, {4, 0, 1, 2, 5}, 2, 0, {{0, 1}}},
      {"width 1: every pixel is a row", 2, {4, 3, 2, 6, 5}, 1, 0, {{3}, {2}, {3}, {2}}},
      {"code equal to the next free code", 2, {4, 1, 6, 5}, 3, 0, {{1, 1, 1}}},
      {"next free code twice running", 2, {4, 2, 6, 7, 5}, 6, 0, {{2, 2, 2, 2, 2, 2}}},
      {"strings cross row ends", 2, {4, 2, 6, 7, 5}, 4, 0, {{2, 2, 2, 2}}},
      {"strings cross row ends, width 2", 2, {4, 2, 6, 7, 5}, 2, 0, {{2, 2}, {2, 2}, {2, 2}}},
      {"first code not a clear code: fresh table", 2, {1, 2, 6, 5}, 4, 0, {{1, 2, 1, 2}}},
      {"clears in a row", 2, {4, 4, 4, 3, 5}, 1, 0, {{3}}},
      {"width grows to 4 bits with code 7", 2, {4, 0, 1, 2, 3, 8, 5}, 6, 0, {{0, 1, 2, 3, 2, 3}}},
      {"clear brings the width back to 3 bits", 2, {4, 0, 1, 2, 3, 4, 1, 2, 6, 5}, 4, 0, {{0, 1, 2, 3}, {1, 2, 1, 2}}},
      {"code size 8", 8, {256, 65, 66, 258, 257}, 4, 0, {{65, 66, 65, 66}}},
      {"table code straight after a clear", 2, {4, 6, 5}, 1, -1, {}},
      {"next free code straight after a mid-image clear", 2, {4, 1, 2, 4, 6, 5}, 1, -1, {{1}, {2}}},
      {"code above the next free code", 2, {4, 1, 7, 5}, 1, -1, {{1}}},
      // Sixteen bits exactly (the fourth code is 4 bits wide), so no padding
      // bits are left to read as a further code.
      {"data ends before the end code", 2, {4, 0, 1, 2, 3}, 1, -1, {{0}, {1}, {2}, {3}}},
      {"data ends in a partial row", 2, {4, 0, 1, 2, 3}, 3, -1, {{0, 1, 2}}},
      {"no terminator: the source's zeros end the data", 2, {4, 0, 1, 2, 3}, 1, -1, {{0}, {1}, {2}, {3}}, false},
      {"width 0: pixels consumed, no row", 2, {4, 0, 1, 6, 5}, 0, 0, {}},
  };

  // The table fills to 4096 entries without a clear code: codes stay 12 bits
  // and the last entry (4095, the pair made by the last two roots) is valid.
  const auto roots = Cycle(4091);
  auto pixels = roots;
  pixels.push_back(4089 % 4);
  pixels.push_back(4090 % 4);
  cases.push_back({"table full at 4096, no clear", 2, Join({{4}, roots, {4095, 5}}), 1, 0, Split(pixels, 1)});
  cases.push_back({"full table, then a clear restarts at 3 bits", 2, Join({{4}, roots, {4, 3, 6, 5}}), 1, 0,
                   Split(Join({roots, {3, 3, 3}}), 1)});

  // Rows wider than RowBuffer keep their first 2048 pixels; the rest of each
  // row is consumed and the next row starts at the image width.
  const auto wide = Cycle(4100);
  Rows clipped;
  for (unsigned start : {0u, 2050u}) clipped.emplace_back(wide.begin() + start, wide.begin() + start + 2048);
  cases.push_back({"rows wider than 2048 pixels are clipped", 2, Join({{4}, wide, {5}}), 2050, 0, clipped});
  return cases;
}

TEST(GifEdgeCases, Table) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const Outcome run = Decode(PackCodes(c.initialSize, c.codes, 255, c.terminate), c.width);
    EXPECT_EQ(run.result, c.result);
    EXPECT_EQ(run.rows, c.rows);
  }
}

// How the data is cut into sub-blocks does not matter, down to one byte per
// sub-block with 12-bit codes spread over two of them.
TEST(GifEdgeCases, SubBlockSizeDoesNotChangeThePixels) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const Outcome whole = Decode(PackCodes(c.initialSize, c.codes, 255, c.terminate), c.width);
    for (std::size_t size : {1, 2, 3, 7, 254}) {
      SCOPED_TRACE("sub-blocks of " + std::to_string(size));
      const Outcome run = Decode(PackCodes(c.initialSize, c.codes, size, c.terminate), c.width);
      EXPECT_EQ(run.result, whole.result);
      EXPECT_EQ(run.rows, whole.rows);
    }
  }
}

// The decoder reads a sub-block length only when it needs a bit from the
// next sub-block: after the end code the rest of its sub-block and the
// terminator are still in the stream, for the caller to pass over.
TEST(GifEdgeCases, BytesAfterTheEndCodeStayInTheStream) {
  // Codes 4, 1, 5 at 3 bits: 9 bits, two bytes.
  Bytes data = PackCodes(2, {4, 1, 5}, 255, false);
  ASSERT_EQ(data.size(), 4u);  // code size, length 2, two bytes
  data[1] = 5;                 // the sub-block claims three more bytes
  const Bytes junk = {0x2C, 0x21, 0x3B};
  data.insert(data.end(), junk.begin(), junk.end());
  data.push_back(0);
  static gif::GifDecoder decoder;
  Outcome run = Decode(decoder, data, 1, {';'});
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.rows, Rows{{1}});
  EXPECT_EQ(run.rest, (Bytes{0x2C, 0x21, 0x3B, 0, ';'}));
  EXPECT_EQ(decoder.BytesLeftInSubBlock(), 3);

  // An end code that finishes its sub-block leaves the terminator unread.
  run = Decode(decoder, PackCodes(2, {4, 1, 5}), 1, {';'});
  EXPECT_EQ(run.result, 0);
  EXPECT_EQ(run.rest, (Bytes{0, ';'}));
  EXPECT_EQ(decoder.BytesLeftInSubBlock(), 0);
}

// A code-size byte outside 2 to 8 is refused having read only that byte.
TEST(GifEdgeCases, CodeSizeOutsideTwoToEightReadsOnlyThatByte) {
  for (unsigned size : {0u, 1u, 9u, 12u, 255u}) {
    SCOPED_TRACE(size);
    Bytes data = PackCodes(2, {4, 1, 2, 3, 5});
    data[0] = static_cast<std::uint8_t>(size);
    const Outcome run = Decode(data, 1);
    EXPECT_EQ(run.result, -1);
    EXPECT_TRUE(run.rows.empty());
    EXPECT_EQ(run.rest, Bytes(data.begin() + 1, data.end()));
  }
}

// The picture code leaves a picture by throwing from a hook. Nothing of the
// unwound decode may show in the next one, and rows the sink rewrote in
// place must not feed later rows.
TEST(GifEdgeCases, HooksThatThrowOrRewriteTheRowLeaveNoTrace) {
  struct Abort {};
  const Bytes image = PackCodes(2, Join({{4}, Cycle(300), {30, 200, 5}}));
  gif::GifDecoder fresh;
  const Outcome expected = Decode(fresh, image, 7);
  ASSERT_EQ(expected.result, 0);

  gif::GifDecoder decoder;
  for (int round = 0; round < 3; ++round) {
    // Row sink throws at the third row.
    gif::GifMemorySource source(image.data(), image.size());
    int rows = 0;
    auto throwing = [&] {
      if (++rows == 3) throw Abort{};
    };
    decoder.byteSource = gif::GifByteSource::Bind(source);
    decoder.rowSink = gif::GifRowSink::Bind(throwing);
    decoder.imageWidth = 5;
    EXPECT_THROW(decoder.GifDecode(), Abort);

    // Byte source throws part-way through the data.
    std::size_t taken = 0;
    auto failing = [&]() -> std::uint8_t {
      if (++taken == 40) throw Abort{};
      return image[taken - 1];
    };
    decoder.byteSource = gif::GifByteSource::Bind(failing);
    EXPECT_THROW(decoder.GifDecode(), Abort);
  }
  EXPECT_EQ(Decode(decoder, image, 7).rows, expected.rows);

  gif::GifMemorySource source(image.data(), image.size());
  Rows rows;
  auto rewriting = [&] {
    rows.emplace_back(decoder.rowBuffer.begin(), decoder.rowBuffer.begin() + decoder.StoredRowLength());
    decoder.rowBuffer.fill(0xEE);
  };
  decoder.byteSource = gif::GifByteSource::Bind(source);
  decoder.rowSink = gif::GifRowSink::Bind(rewriting);
  decoder.imageWidth = 7;
  EXPECT_EQ(decoder.GifDecode(), 0);
  EXPECT_EQ(rows, expected.rows);
}

// A buffered source (a packet's data, a block of a file) lends its buffer to
// the hook as a window and is called only when the window is empty. Windows
// of any size give the same rows, and what the decoder leaves unread stays
// in the window for the caller.
TEST(GifEdgeCases, BufferedSourcesGiveTheSameRowsAndKeepTheRest) {
  struct Chunked {
    const Bytes* data;
    std::size_t chunk;
    std::size_t position = 0;
    gif::GifByteWindow window;
    static std::uint8_t Refill(void* context) {
      auto* self = static_cast<Chunked*>(context);
      if (self->position >= self->data->size()) return 0;
      const std::uint8_t* begin = self->data->data() + self->position;
      const std::size_t n = std::min(self->chunk, self->data->size() - self->position);
      self->position += n;
      self->window = {begin + 1, begin + n};
      return *begin;
    }
  };
  const Bytes trailing = {0x2C, 0x3B, 0x21, 0, ';'};
  Bytes data = PackCodes(2, Join({{4}, Cycle(500), {30, 200, 501, 5}}), 254);
  data.insert(data.end(), trailing.begin(), trailing.end());
  gif::GifDecoder decoder;
  const Outcome expected = Decode(decoder, data, 9);
  ASSERT_EQ(expected.result, 0);
  for (std::size_t chunk : {1, 2, 5, 255, 256, 4096}) {
    SCOPED_TRACE(chunk);
    Chunked source{&data, chunk, 0, {}};
    Rows rows;
    auto sink = [&] { rows.emplace_back(decoder.rowBuffer.begin(), decoder.rowBuffer.begin() + 9); };
    decoder.byteSource = gif::GifByteSource(&Chunked::Refill, &source, &source.window);
    decoder.rowSink = gif::GifRowSink::Bind(sink);
    decoder.imageWidth = 9;
    EXPECT_EQ(decoder.GifDecode(), 0);
    EXPECT_EQ(rows, expected.rows);
    Bytes rest;  // the block terminator, then what follows the image
    for (std::size_t i = 0; i <= trailing.size(); ++i) rest.push_back(decoder.byteSource());
    Bytes expectedRest = {0};
    expectedRest.insert(expectedRest.end(), trailing.begin(), trailing.end());
    EXPECT_EQ(rest, expectedRest);
    EXPECT_EQ(decoder.byteSource(), 0) << "an exhausted source delivers zeros";
  }
}

// Unset hooks are harmless: the default source delivers zeros, which a
// decode reads as a refused code size, and the default sink does nothing.
// Plain functions without arguments serve as hooks too.
Bytes plainData;
std::size_t plainTaken = 0;
int plainRows = 0;
std::uint8_t PlainByte() { return plainTaken < plainData.size() ? plainData[plainTaken++] : 0; }
void PlainRow() { ++plainRows; }

TEST(GifEdgeCases, DefaultAndPlainFunctionHooks) {
  gif::GifDecoder decoder;
  decoder.imageWidth = 4;
  EXPECT_EQ(decoder.GifDecode(), -1);
  decoder.SkipExtension();
  decoder.ReadImageDescriptor();
  EXPECT_EQ(decoder.imageWidth, 0);

  plainData = PackCodes(2, {4, 0, 1, 2, 3, 0, 1, 5});
  decoder.byteSource = gif::GifByteSource::Of<&PlainByte>();
  decoder.rowSink = gif::GifRowSink::Of<&PlainRow>();
  decoder.imageWidth = 3;
  EXPECT_EQ(decoder.GifDecode(), 0);
  EXPECT_EQ(plainRows, 2);
  EXPECT_EQ(plainTaken, plainData.size() - 1);  // the terminator is left
}

}  // namespace
