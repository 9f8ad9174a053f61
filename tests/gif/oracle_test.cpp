// This decoder against giflib on the generated corpus: whole files, files cut
// short between and inside data sub-blocks, and images whose code-size byte
// is out of range. Rows are compared index for index in stream order.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>

#include "gif_test_support.h"

namespace {

using giftest::Bytes;
using giftest::Decoded;
using giftest::DecodedImage;

// "" when equal, else where the two first differ.
std::string FirstDifference(const Decoded& ours, const Decoded& theirs) {
  std::ostringstream s;
  if (ours.screenWidth != theirs.screenWidth || ours.screenHeight != theirs.screenHeight) {
    s << "screen " << ours.screenWidth << "x" << ours.screenHeight << " vs " << theirs.screenWidth << "x"
      << theirs.screenHeight;
  } else if (ours.globalTable != theirs.globalTable || ours.globalColours != theirs.globalColours) {
    s << "global colour table differs";
  } else if (ours.images.size() != theirs.images.size()) {
    s << ours.images.size() << " images vs " << theirs.images.size();
  } else {
    for (std::size_t i = 0; i < ours.images.size() && s.tellp() == 0; ++i) {
      const DecodedImage& a = ours.images[i];
      const DecodedImage& b = theirs.images[i];
      if (a.left != b.left || a.top != b.top || a.width != b.width || a.height != b.height ||
          a.interlaced != b.interlaced) {
        s << "image " << i << " descriptor differs";
      } else if (a.localTable != b.localTable || a.localBits != b.localBits || a.localColours != b.localColours) {
        s << "image " << i << " local colour table differs";
      } else if (a.rows.size() != b.rows.size()) {
        s << "image " << i << ": " << a.rows.size() << " rows vs " << b.rows.size();
      } else {
        for (std::size_t y = 0; y < a.rows.size() && s.tellp() == 0; ++y) {
          if (a.rows[y] != b.rows[y]) {
            const auto m = std::mismatch(a.rows[y].begin(), a.rows[y].end(), b.rows[y].begin(), b.rows[y].end());
            s << "image " << i << " row " << y << " column " << (m.first - a.rows[y].begin()) << " differs";
          }
        }
      }
    }
    if (s.tellp() == 0 && ours.complete != theirs.complete) {
      s << "complete " << ours.complete << " vs " << theirs.complete;
    }
  }
  return s.str();
}

Bytes CutAt(const Bytes& data, std::size_t size) { return Bytes(data.begin(), data.begin() + size); }

// A few points spread over a list, always including the first.
std::vector<std::size_t> Spread(const std::vector<std::size_t>& points, std::size_t count) {
  std::vector<std::size_t> chosen;
  if (points.empty()) return chosen;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t p = points[i * (points.size() - 1) / std::max<std::size_t>(count - 1, 1)];
    if (chosen.empty() || chosen.back() != p) chosen.push_back(p);
  }
  return chosen;
}

TEST(GifOracle, WholeFilesDecodeAsGiflibDoes) {
  const auto files = giftest::CorpusFiles();
  ASSERT_FALSE(files.empty()) << "no corpus in " << GIF_CORPUS_DIR;
  for (const auto& file : files) {
    SCOPED_TRACE(file.filename().string());
    const Bytes data = giftest::ReadFile(file);
    const Decoded theirs = giftest::DecodeWithGiflib(data);
    ASSERT_TRUE(theirs.complete) << "giflib cannot read this corpus file";
    const Decoded ours = giftest::DecodeWithVanto(data, giftest::Path::kHooks);
    EXPECT_EQ(FirstDifference(ours, theirs), "");
    const Decoded inlined = giftest::DecodeWithVanto(data, giftest::Path::kInline);
    EXPECT_EQ(FirstDifference(inlined, ours), "") << "inline source path";
  }
}

// Cut just before a sub-block length byte, both decoders stop where the data
// ends: the rows completed before the cut and nothing more. The last data
// sub-block and the terminator are left out, because giflib also refuses the
// final row when it cannot read past the end code.
TEST(GifOracle, FilesCutBetweenSubBlocksKeepTheRowsBeforeTheCut) {
  for (const auto& file : giftest::CorpusFiles()) {
    SCOPED_TRACE(file.filename().string());
    const Bytes data = giftest::ReadFile(file);
    for (const auto& image : giftest::MapImages(data)) {
      std::vector<std::size_t> points(image.lengthOffsets.begin(),
                                      image.lengthOffsets.end() - std::min<std::size_t>(2, image.lengthOffsets.size()));
      if (points.empty()) points.push_back(image.lengthOffsets.front());
      for (std::size_t cut : Spread(points, 5)) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        const Bytes shortened = CutAt(data, cut);
        const Decoded ours = giftest::DecodeWithVanto(shortened);
        EXPECT_FALSE(ours.complete);
        EXPECT_EQ(FirstDifference(ours, giftest::DecodeWithGiflib(shortened)), "");
      }
    }
  }
}

// Cut inside a sub-block, giflib drops the whole partial sub-block while this
// decoder goes on through its real bytes and then the zeros that a file
// source delivers after the end: it holds at least giflib's rows, the same
// ones, and still reports the stream as damaged.
TEST(GifOracle, FilesCutInsideSubBlocksKeepAtLeastGiflibsRows) {
  for (const auto& file : giftest::CorpusFiles()) {
    SCOPED_TRACE(file.filename().string());
    const Bytes data = giftest::ReadFile(file);
    for (const auto& image : giftest::MapImages(data)) {
      std::vector<std::size_t> points;
      for (std::size_t i = 0; i + 2 < image.lengthOffsets.size(); ++i) {
        const std::size_t at = image.lengthOffsets[i];
        points.push_back(at + 1 + data[at] / 2);
      }
      for (std::size_t cut : Spread(points, 4)) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        const Bytes shortened = CutAt(data, cut);
        const Decoded theirs = giftest::DecodeWithGiflib(shortened);
        Decoded ours = giftest::DecodeWithVanto(shortened);
        EXPECT_FALSE(ours.complete);
        ASSERT_EQ(ours.images.size(), theirs.images.size());
        ASSERT_GE(ours.images.back().rows.size(), theirs.images.back().rows.size());
        ours.images.back().rows.resize(theirs.images.back().rows.size());
        EXPECT_EQ(FirstDifference(ours, theirs), "");
      }
    }
  }
}

// A code-size byte of 9 or more is refused by both decoders before any row;
// the images before it are unaffected. giflib accepts 1 (and decodes with a
// clear code of 2), so for 1 only this decoder's own refusal is checked.
TEST(GifOracle, CodeSizeOutsideTwoToEightEndsTheStreamWithoutARow) {
  for (const char* name : {"multi-local-tables.gif", "multi-offsets-interlaced.gif", "bw-61x23.gif",
                           "photo-800x600.gif"}) {
    SCOPED_TRACE(name);
    const Bytes data = giftest::ReadFile(std::string(GIF_CORPUS_DIR) + "/" + name);
    const Decoded full = giftest::DecodeWithGiflib(data);
    const auto layout = giftest::MapImages(data);
    for (std::size_t k = 0; k < layout.size(); ++k) {
      for (std::uint8_t size : {1, 9}) {
        SCOPED_TRACE("image " + std::to_string(k) + ", code size " + std::to_string(size));
        Bytes damaged = data;
        damaged[layout[k].codeSizeOffset] = size;
        const Decoded ours = giftest::DecodeWithVanto(damaged);
        EXPECT_FALSE(ours.complete);
        ASSERT_EQ(ours.images.size(), k + 1);
        EXPECT_TRUE(ours.images[k].rows.empty());
        Decoded expected = full;
        expected.images.resize(k + 1);
        expected.images[k].rows.clear();
        expected.complete = false;
        EXPECT_EQ(FirstDifference(ours, expected), "");
        if (size == 9) {
          EXPECT_EQ(FirstDifference(ours, giftest::DecodeWithGiflib(damaged)), "");
        }
      }
    }
  }
}

}  // namespace
