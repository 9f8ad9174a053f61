/*
 * Builds a GIF in memory by driving giflib's sequential writer. EncodeGif opens the encoder on a
 * callback that appends to a local string, puts the screen, then each image's descriptor and rows,
 * and closes it, which adds the trailer; giflib needs that order. Once the encoder is open, every
 * way out must close it, or its memory leaks.
 */
#include "hostsim/picture_maker/gif_encoder.h"

#include <gif_lib.h>

#include <memory>

namespace hostsim::pictures {

namespace {

// giflib calls this for its output, with UserData pointing at EncodeGif's string. A return value
// other than n would count as a write error.
int Append(GifFileType* gif, const GifByteType* bytes, int n) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes),
                                                    static_cast<std::size_t>(n));
  return n;
}

struct MapDeleter {
  void operator()(ColorMapObject* m) const { GifFreeMapObject(m); }
};
using Map = std::unique_ptr<ColorMapObject, MapDeleter>;

// giflib wants a power of two of at least 2 entries; the rest stay black.
Map MakeMap(const std::vector<Rgb>& colours) {
  // 1 colour gives 2 entries, 5 give 8 and 200 give 256. Callers have already limited the table to
  // 256 colours.
  int size = 2;
  while (size < static_cast<int>(colours.size())) size *= 2;
  std::vector<GifColorType> entries(static_cast<std::size_t>(size), GifColorType{0, 0, 0});
  for (std::size_t i = 0; i < colours.size(); ++i)
    entries[i] = GifColorType{colours[i][0], colours[i][1], colours[i][2]};
  return Map(GifMakeMapObject(size, entries.data()));
}

// Rows in the order an interlaced image stores them: every 8th from 0,
// every 8th from 4, every 4th from 2, every 2nd from 1.
std::vector<int> RowOrder(int height, bool interlaced) {
  std::vector<int> rows;
  if (!interlaced) {
    for (int y = 0; y < height; ++y) rows.push_back(y);
    return rows;
  }
  // For 10 rows the passes give 0 8, then 4, then 2 6, then 1 3 5 7 9. In a very low image the
  // later starts lie past the end and add nothing.
  const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = start[pass]; y < height; y += step[pass]) rows.push_back(y);
  return rows;
}

}  // namespace

std::string EncodeGif(const GifLayout& layout, std::string& error) {
  auto fail = [&](const std::string& why) {
    error = why;
    return std::string();
  };
  // GIF stores the screen size in 16-bit fields.
  if (layout.width < 1 || layout.height < 1 || layout.width > 0xFFFF || layout.height > 0xFFFF)
    return fail("bad screen size");
  if (layout.global_table && (layout.global_table->empty() || layout.global_table->size() > 256))
    return fail("a global table holds 1 to 256 colours");

  std::string out;
  int code = 0;
  GifFileType* gif = EGifOpen(&out, Append, &code);
  if (!gif) return fail(GifErrorString(code));
  auto close = [&]() {
    int close_code = 0;
    const bool closed = EGifCloseFile(gif, &close_code) == GIF_OK;
    gif = nullptr;
    return closed ? 0 : close_code;
  };
  auto gif_fail = [&](const char* what) {
    // The error code is read before close(), which frees the structure that holds it.
    const int code_now = gif ? gif->Error : 0;
    close();
    return fail(std::string(what) + ": " + (GifErrorString(code_now) ? GifErrorString(code_now) : "?"));
  };

  // false selects GIF87a. It comes before the screen descriptor because the signature is written
  // with that.
  EGifSetGifVersion(gif, false);
  Map global = layout.global_table ? MakeMap(*layout.global_table) : nullptr;
  if (EGifPutScreenDesc(gif, layout.width, layout.height, 8, 0, global.get()) != GIF_OK)
    return gif_fail("screen descriptor");

  for (const ImageBlock& block : layout.images) {
    const IndexedImage& im = block.image;
    const std::vector<Rgb>* table = block.local_table ? &*block.local_table
                                                      : layout.global_table ? &*layout.global_table
                                                                            : nullptr;
    if (!table || table->empty() || table->size() > 256) {
      close();
      return fail("an image needs a colour table of 1 to 256 colours");
    }
    if (im.width < 1 || im.height < 1 ||
        im.pixels.size() != static_cast<std::size_t>(im.width) * static_cast<std::size_t>(im.height)) {
      close();
      return fail("image size and pixels disagree");
    }
    for (std::uint8_t p : im.pixels) {
      // Checked against the real colours, not the padded map: with 5 colours the map has 8
      // entries, but index 5 is refused.
      if (p >= table->size()) {
        close();
        return fail("a pixel outside its colour table");
      }
    }
    Map local = block.local_table ? MakeMap(*block.local_table) : nullptr;
    // giflib forgets, rather than frees, the previous image's table when
    // an image has none of its own.
    if (!local && gif->Image.ColorMap) {
      GifFreeMapObject(gif->Image.ColorMap);
      gif->Image.ColorMap = nullptr;
    }
    if (EGifPutImageDesc(gif, block.left, block.top, im.width, im.height, block.interlaced,
                         local.get()) != GIF_OK)
      return gif_fail("image descriptor");
    // giflib takes a writable row, while the layout is const, so each row is copied here first.
    std::vector<GifPixelType> row(static_cast<std::size_t>(im.width));
    // The interlace flag alone does not reorder anything in this mode of giflib; the rows must be
    // handed over in stored order.
    for (int y : RowOrder(im.height, block.interlaced)) {
      const auto* from = im.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(im.width);
      row.assign(from, from + im.width);
      if (EGifPutLine(gif, row.data(), im.width) != GIF_OK) return gif_fail("image data");
    }
  }
  // The trailer is written on closing, so out is complete only after this succeeds.
  if (const int closing = close(); closing != 0) return fail(GifErrorString(closing));
  return out;
}

}  // namespace hostsim::pictures
