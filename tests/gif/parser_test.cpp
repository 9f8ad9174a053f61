// The descriptor and extension readers: what each consumes and what it fills.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "gif_test_support.h"
#include "image/gif_decoder.h"

namespace {

namespace gif = vanto::gif;
using giftest::Bytes;

// Holds a decoder with the bytes it reads. Feeding again replaces the stream and starts a new
// source at position zero, while the decoder keeps its fields, so a test can look for leftovers
// from an earlier read.
struct Reader {
  gif::GifDecoder decoder;
  Bytes stream;
  std::optional<gif::GifMemorySource> source;
  void Feed(Bytes bytes) {
    stream = std::move(bytes);
    source.emplace(stream.data(), stream.size());
    decoder.byteSource = source->Hook();
  }
  // Valid only after Feed, because the optional source is empty until then.
  std::size_t Taken() const { return source->Position(); }
};

Bytes Cat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Three bytes per entry, starting 1, 8, 15 and wrapping at 256. Since 7 is odd, neighbouring bytes
// always differ, so a shifted or swapped component shows up.
Bytes Colours(unsigned count) {
  Bytes bytes;
  for (unsigned i = 0; i < count * 3; ++i) bytes.push_back(static_cast<std::uint8_t>(i * 7 + 1));
  return bytes;
}

// Checks all 256 entries, not just those in the stream: the ones from count upwards must read as
// zero.
void ExpectColours(const gif::ColourTableRecord& table, unsigned count) {
  const Bytes expected = Colours(count);
  for (unsigned i = 0; i < 256; ++i) {
    for (unsigned c = 0; c < 3; ++c) {
      const std::uint8_t want = i < count ? expected[i * 3 + c] : 0;
      ASSERT_EQ(table.colours[i][c], want) << "entry " << i << " component " << c;
    }
  }
}

TEST(GifParser, SignatureIsSixBytes) {
  Reader r;
  // The comma lies past the signature; a reader taking one byte too many would show 7.
  r.Feed({'G', 'I', 'F', '8', '7', 'a', ','});
  r.decoder.ReadGifSignature();
  EXPECT_EQ(r.decoder.signature.View(), "GIF87a");
  EXPECT_EQ(r.Taken(), 6u);
}

TEST(GifParser, ScreenDescriptor) {
  struct Case {
    std::uint8_t flags;
    bool present;
    unsigned bits;
    unsigned colours;  // table entries in the stream
  };
  Reader r;
  // The top flag bit announces a table and the low three bits hold its depth less one: 0xF1 gives
  // 2 bits and 4 entries. The depth is expected even without a table, as with 0x07, which gives 8
  // bits and no entries.
  for (const Case& c : {Case{0xF1, true, 2, 4}, Case{0x80, true, 1, 2}, Case{0x07, false, 8, 0},
                        Case{0x70, false, 1, 0}, Case{0x87, true, 8, 256}}) {
    SCOPED_TRACE(static_cast<int>(c.flags));
    // A previous picture's full table must not show through a smaller one.
    r.Feed(Cat({0, 0, 0, 0, 0x87, 0, 0}, Colours(256)));
    r.decoder.ReadScreenDescriptor();

    // Sizes are little-endian: 0x80, 0x02 is 0x0280, or 640. The closing comma must stay unread,
    // hence the size less one below.
    const Bytes bytes = Cat(Cat({0x80, 0x02, 0xE0, 0x01, c.flags, 9, 49}, Colours(c.colours)), {','});
    r.Feed(bytes);
    // Set to the local table beforehand so that a reader which reset the selector would be caught
    // at the end of the case.
    r.decoder.tableSelector = gif::kLocalTable;
    r.decoder.ReadScreenDescriptor();
    EXPECT_EQ(r.Taken(), bytes.size() - 1);
    EXPECT_EQ(r.decoder.screenWidth, 640);
    EXPECT_EQ(r.decoder.screenHeight, 480);
    const auto& g = r.decoder.globalTable;
    EXPECT_EQ(g.present, c.present);
    EXPECT_EQ(g.bitsPerPixel, c.bits);
    EXPECT_EQ(g.highestIndex, (1u << c.bits) - 1);
    EXPECT_TRUE(g.global);
    EXPECT_FALSE(g.interlaced);
    ExpectColours(g, c.colours);
    EXPECT_EQ(r.decoder.tableSelector, gif::kLocalTable);
  }
}

TEST(GifParser, ImageDescriptor) {
  struct Case {
    std::uint8_t flags;
    bool present, interlaced;
    unsigned bits, colours;
  };
  Reader r;
  // Flags 0x81 load a global table of 4 entries once, before the loop; every image descriptor must
  // then leave it alone.
  r.Feed(Cat({0, 0, 0, 0, 0x81, 0, 0}, Colours(4)));
  r.decoder.ReadScreenDescriptor();
  // Bit 7 announces a local table and bit 6 interlacing, so 0xC7 sets both with 256 entries. The
  // case after it has no table and must find all those entries cleared.
  for (const Case& c : {Case{0x00, false, false, 1, 0}, Case{0x40, false, true, 1, 0}, Case{0x82, true, false, 3, 8},
                        Case{0xC7, true, true, 8, 256}, Case{0x47, false, true, 8, 0}}) {
    SCOPED_TRACE(static_cast<int>(c.flags));
    // The width bytes 0x03, 0x08 make 2051, just over the 2048 pixels a stored row can hold, so
    // the full width and the clipped length are told apart.
    const Bytes bytes = Cat(Cat({0x10, 0x00, 0x20, 0x01, 0x03, 0x08, 0x01, 0x00, c.flags}, Colours(c.colours)), {8});
    r.Feed(bytes);
    r.decoder.ReadImageDescriptor();
    EXPECT_EQ(r.Taken(), bytes.size() - 1);
    EXPECT_EQ(r.decoder.imageLeft, 16);
    EXPECT_EQ(r.decoder.imageTop, 288);
    EXPECT_EQ(r.decoder.imageWidth, 2051);
    EXPECT_EQ(r.decoder.imageHeight, 1);
    EXPECT_EQ(r.decoder.StoredRowLength(), 2048);
    const auto& l = r.decoder.localTable;
    EXPECT_EQ(l.present, c.present);
    EXPECT_EQ(l.interlaced, c.interlaced);
    EXPECT_EQ(l.bitsPerPixel, c.bits);
    EXPECT_EQ(l.highestIndex, (1u << c.bits) - 1);
    EXPECT_FALSE(l.global);
    ExpectColours(l, c.colours);
    // The global table and the selector belong to the caller.
    EXPECT_TRUE(r.decoder.globalTable.present);
    ExpectColours(r.decoder.globalTable, 4);
    EXPECT_EQ(r.decoder.tableSelector, gif::kGlobalTable);
  }
}

TEST(GifParser, SkipExtensionStopsAfterItsTerminator) {
  struct Case {
    const char* name;
    Bytes extension;  // after the '!'
  };
  Bytes many = {0xFE};
  for (int i = 0; i < 4; ++i) {
    many.push_back(255);
    for (int j = 0; j < 255; ++j) many.push_back(",!;"[j % 3]);
  }
  // A last sub-block of three bytes ends in a zero that is data; the zero after it is the
  // terminator. A reader that stopped at the first zero byte would end one byte early.
  many.insert(many.end(), {3, ',', ';', 0, 0});
  for (const Case& c : {Case{"no data", {0xF9, 0}}, Case{"one sub-block", {0x01, 4, 1, 2, 3, 4, 0}},
                        Case{"sub-blocks holding separator bytes", many}}) {
    SCOPED_TRACE(c.name);
    Reader r;
    Bytes bytes = c.extension;
    bytes.push_back(',');
    r.Feed(bytes);
    r.decoder.SkipExtension();
    EXPECT_EQ(r.Taken(), c.extension.size());
    EXPECT_EQ(r.decoder.byteSource(), ',');
  }
}

}  // namespace
