// The picture library: which files it offers, what it says of them, and
// where a GIF stream ends; and the library made at build time.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "hostsim/picture_library.h"
#include "hostsim/picture_maker/gif_encoder.h"

namespace hostsim::test {
namespace {

namespace fs = std::filesystem;
using pictures::GifLayout;
using pictures::ImageBlock;
using pictures::Rgb;

// A 4x3 screen, a two-colour global table and one image.
GifLayout SmallLayout() {
  GifLayout l;
  l.width = 4;
  l.height = 3;
  l.global_table = std::vector<Rgb>{{0, 0, 0}, {255, 255, 255}};
  ImageBlock b;
  // Width, height, then twelve colour indexes row by row. They are 0 or 1, the two entries the
  // global table has.
  b.image = {4, 3, {0, 1, 0, 1, 1, 0, 1, 0, 0, 0, 1, 1}};
  l.images.push_back(b);
  return l;
}

// EncodeGif tells of failure by returning an empty string; that is reported here with its error
// text, and the empty string still goes back to the caller.
std::string Encode(const GifLayout& layout) {
  std::string error;
  std::string gif = pictures::EncodeGif(layout, error);
  EXPECT_FALSE(gif.empty()) << error;
  return gif;
}

TEST(GifFactsTest, AWholeStreamEndsAtItsTrailer) {
  GifLayout l = SmallLayout();
  // A smaller image set one column in, with a table of its own and interlaced, so that it adds one
  // to each of the three counts checked at the end.
  ImageBlock second;
  second.left = 1;
  second.image = {2, 2, {1, 0, 0, 1}};
  second.local_table = std::vector<Rgb>{{255, 0, 0}, {0, 0, 255}, {0, 255, 0}};
  second.interlaced = true;
  l.images.push_back(second);
  const std::string gif = Encode(l);
  ASSERT_EQ(gif.back(), ';');
  // The 14 characters added after the trailer make the input longer than the stream, so a length
  // taken from the input size would be caught.
  const auto f = ReadGifFacts(gif + "trailing bytes");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->version, "87a");
  EXPECT_EQ(f->length, gif.size()) << "what follows the trailer is not part of the stream";
  EXPECT_EQ(f->width, 4);
  EXPECT_EQ(f->height, 3);
  EXPECT_EQ(f->global_colours, 2);
  EXPECT_EQ(f->images, 2);
  EXPECT_EQ(f->local_tables, 1);
  EXPECT_EQ(f->interlaced, 1);
}

TEST(GifFactsTest, RefusesWhatIsNoWholeStream) {
  const std::string gif = Encode(SmallLayout());
  // Cut anywhere before the trailer.
  for (std::size_t n = 0; n < gif.size(); ++n)
    EXPECT_FALSE(ReadGifFacts(gif.substr(0, n))) << "cut at " << n;
  // Header 6 + screen 7 + table 6 = 19: the first block starts there.
  const std::size_t first_block = 19;
  // A comma opens an image block. The damage done below is placed relative to this offset, so the
  // test stops if the layout is different.
  ASSERT_EQ(gif[first_block], ',');
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string unknown_block = gif, big_code = gif, no_width = gif, upper = gif;
  unknown_block.insert(first_block, "x");
  // The image descriptor takes 10 bytes: the comma, four 16-bit numbers and a flags byte. With no
  // local table the code size comes right after it, and GIF allows at most 8 there.
  big_code[first_block + 10] = 9;
  // The screen width is the 16-bit number after the six signature bytes, so both its bytes are
  // cleared.
  no_width[6] = no_width[7] = 0;
  // Byte 5 is the last letter of "GIF87a"; the signature is refused when its case is wrong.
  upper[5] = 'A';
  const Case cases[] = {
      {"an unknown block", unknown_block},
      {"a code size of 9", big_code},
      {"a screen 0 wide", no_width},
      {"GIF87A", upper},
      {"no image at all", gif.substr(0, first_block) + ";"},
      {"not a GIF", "BM" + gif.substr(2)},
  };
  for (const Case& c : cases) EXPECT_FALSE(ReadGifFacts(c.bytes)) << c.what;
}

TEST(RlePictureTest, FindsTheRunsAndTheResolution) {
  struct Case {
    std::string bytes;
    bool high_by_name;
    bool ok;
    bool high;
    std::string runs;
  };
  // The ESC G H or ESC G M at the start settles the resolution, even against the file name, as the
  // second case shows. Without one, high_by_name decides. A picture with no runs, or with a stray
  // control byte among them, is refused.
  const Case cases[] = {
      {"\x1bGH !\"#\x1bGN", false, true, true, " !\"#"},   // as pbmtocis writes it
      {"\x1bGM !\"#\x1bGN", true, true, false, " !\"#"},
      {" !\"#\a", false, true, false, " !\"#"},            // a saved capture: the name tells
      {" !\x1bGN\"#\a~~", true, true, true, " !\x1bGN\"#"},  // ends at BEL; ESC inside stays
      {"\x1bGH\a", true, false, true, ""},
      {"", true, false, true, ""},
      {" !\x01\"", true, false, true, ""},
  };
  for (const Case& c : cases) {
    const auto p = ReadRlePicture(c.bytes, c.high_by_name);
    ASSERT_EQ(p.has_value(), c.ok) << c.bytes;
    // A refused case has no picture to look at, so the last two values of its row are not
    // compared.
    if (!p) continue;
    EXPECT_EQ(p->high, c.high) << c.bytes;
    EXPECT_EQ(p->runs, c.runs) << c.bytes;
  }
}

TEST(PictureListTest, OffersOnlyPicturesAndSaysWhatTheyAre) {
  const fs::path dir = fs::temp_directory_path() / "hostsim_picture_list";
  fs::remove_all(dir);
  // A folder with a picture's name, which must not be offered.
  fs::create_directories(dir / "SUB.GIF");
  auto write = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  };
  const std::string gif = Encode(SmallLayout());
  // b.gif is whole apart from the junk behind it and is offered; CUT.GIF lacks just its trailer
  // and is not.
  write("b.gif", gif + "junk");
  write("A.GIF", gif);
  write("CUT.GIF", gif.substr(0, gif.size() - 1));
  write("NOTES.TXT", "hello");
  write(".HIDDEN.GIF", gif);
  write("CAPTURE.RLM", " !\"#\a");
  write("DRAWING.CIS", "\x1bGH !\x1bGN");
  write("EMPTY.RLE", "\x1bGH\x1bGN");
  std::vector<LibraryPicture> list;
  ASSERT_TRUE(ListPictures(dir.string(), list));
  std::vector<std::string> names;
  for (const auto& p : list) names.push_back(p.name + ": " + p.Description());
  // The list is sorted without regard to case: in plain byte order b.gif would come last, after
  // the capitals.
  EXPECT_EQ(names, (std::vector<std::string>{"A.GIF: 4x3, 2 colours", "b.gif: 4x3, 2 colours",
                                             "CAPTURE.RLM: RLE, medium resolution (128x96)",
                                             "DRAWING.CIS: RLE, high resolution (256x192)"}));
  ASSERT_EQ(list.size(), 4u);
  // The stream is cut down to the picture itself: b.gif loses its junk, and DRAWING.CIS loses the
  // ESC G H before its runs and the ESC G N after them.
  EXPECT_EQ(list[1].stream, gif);
  EXPECT_EQ(list[3].stream, " !");
  fs::remove_all(dir);
  // A folder that is gone is a failure, not an empty list.
  EXPECT_FALSE(ListPictures(dir.string(), list));
}

// The library made at build time offers what the terminal's receiver has
// to tell apart.
TEST(BuiltLibraryTest, HoldsEveryStructureAndSizeClass) {
  std::vector<LibraryPicture> list;
  ASSERT_TRUE(ListPictures(HOSTSIM_PICTURE_DIR, list));
  std::set<std::string> sizes;
  bool interlaced = false, multi = false, rle_high = false, rle_medium = false;
  for (const auto& p : list) {
    if (p.kind == LibraryPicture::Kind::kRle) {
      (p.rle_high ? rle_high : rle_medium) = true;
      continue;
    }
    EXPECT_EQ(p.gif.version, "87a") << p.name;
    sizes.insert(std::to_string(p.gif.width) + "x" + std::to_string(p.gif.height));
    // Interlacing counts only in a picture with one image, and several images count only where
    // none has its own table. A file that mixes these, as LOCAL.GIF does, satisfies neither, so
    // the library needs a separate picture for each.
    interlaced |= p.gif.interlaced > 0 && p.gif.images == 1;
    multi |= p.gif.images > 1 && p.gif.local_tables == 0;
  }
  // These sizes must be there; further ones do no harm.
  for (const char* s : {"320x200", "640x350", "640x480", "800x600", "1024x768"})
    EXPECT_TRUE(sizes.count(s)) << s;
  EXPECT_TRUE(interlaced);
  EXPECT_TRUE(multi);
  EXPECT_TRUE(rle_high);
  EXPECT_TRUE(rle_medium);

  // LOCAL.GIF: an image with a table of its own, then one with none (it
  // falls back to the global table), then an interlaced one with its own.
  int error = 0;
  // This file is read with giflib instead of ReadGifFacts, because the check is about which image
  // has which table, and the facts hold only totals.
  GifFileType* gif = DGifOpenFileName((fs::path(HOSTSIM_PICTURE_DIR) / "LOCAL.GIF").c_str(), &error);
  ASSERT_NE(gif, nullptr);
  // DGifSlurp reads the whole file and fills SavedImages, so it has to succeed before the images
  // are looked at.
  ASSERT_EQ(DGifSlurp(gif), GIF_OK);
  ASSERT_EQ(gif->ImageCount, 3);
  EXPECT_NE(gif->SColorMap, nullptr);
  EXPECT_NE(gif->SavedImages[0].ImageDesc.ColorMap, nullptr);
  EXPECT_EQ(gif->SavedImages[1].ImageDesc.ColorMap, nullptr);
  EXPECT_NE(gif->SavedImages[2].ImageDesc.ColorMap, nullptr);
  EXPECT_TRUE(gif->SavedImages[2].ImageDesc.Interlace);
  DGifCloseFile(gif, &error);
}

}  // namespace
}  // namespace hostsim::test
