#include "image/row_placement.h"

#include <algorithm>

#include "image/gif_reception.h"
#include "pc/keyboard.h"
#include "pc/kit/screen_kit.h"
#include "serial/settings.h"
#include "video/video_output.h"

namespace vanto {

namespace {
constexpr std::uint8_t kInterlacedFirstPass = 1;
constexpr std::uint8_t kPlainPass = 5;
constexpr std::uint8_t kEscape = 27;
constexpr std::uint8_t kF1Scan = 59;
constexpr std::int32_t kLastRowIndex = static_cast<std::int32_t>(gif::kRowBufferSize) - 1;
}  // namespace

RowPlacement::RowPlacement(const PictureServices& s, GifReception& reception)
    : kit_(s.kit), video_(s.video), settings_(s.settings), reception_(reception) {}

int RowPlacement::RowFactor() const { return video_.state.doubleRows ? 2 : 1; }

void RowPlacement::PrepareRowPlacement() {
  VideoOutput& video = video_;
  const VideoState& v = video.state;
  const gif::GifDecoder& d = reception_.decoder;
  PictureGeometry& g = video.geometry;

  ++g.imageCount;
  g.rowStartX = d.imageLeft;
  g.rowEndX = std::int32_t{d.imageLeft} + d.imageWidth;
  g.imageTopRow = d.imageTop;
  g.imageBottomRow = std::int32_t{d.imageTop} + d.imageHeight;
  // The row buffer holds the first 2048 pixels of a row, doubled or not.
  g.lastIndex = std::min<std::int32_t>(std::int32_t{d.imageWidth} - 1, kLastRowIndex);
  if (v.doubleColumns) {
    g.rowStartX *= 2;
    g.rowEndX *= 2;
    g.lastIndex = std::min<std::int32_t>(2 * std::int32_t{d.imageWidth} - 1, kLastRowIndex);
  }
  if (v.doubleRows) {
    g.imageTopRow *= 2;
    g.imageBottomRow *= 2;
  }
  if (v.shrinkColumns) {
    g.rowStartX /= 2;
    g.rowEndX /= 2;
  }
  if (adapter::IsEgaFamily(v.adapterClass)) video.PreparePlanarRow();

  // The image descriptor's flag, kept in the local record whether or not
  // the image brings a table of its own.
  const bool interlaced = d.localTable.interlaced;
  g.currentRow = g.imageTopRow;
  g.pass = interlaced ? kInterlacedFirstPass : kPlainPass;

  const gif::ColourTableRecord& table = d.TableInUse();
  const ColourMap& map = video.palette.maps[d.tableSelector];
  std::copy_n(map.begin(), table.highestIndex + 1, video.palette.active.begin());

  GifReception& r = reception_;
  if (v.shrinkRows || v.shrinkColumns || v.doubleRows || v.doubleColumns)
    r.decoder.rowSink = gif::GifRowSink([](void* self) { static_cast<RowPlacement*>(self)->ScalingRowSink(); }, this);
  else if (g.imageCount == 1 && interlaced && settings_.bandedIL)
    r.decoder.rowSink = gif::GifRowSink([](void* self) { static_cast<RowPlacement*>(self)->BandedRowSink(); }, this);
  else
    r.decoder.rowSink = gif::GifRowSink([](void* self) { static_cast<RowPlacement*>(self)->PlainRowSink(); }, this);
}

// --- Shared steps -------------------------------------------------------------------------

void RowPlacement::CheckKeys() {
  if (kit_.KeyWaiting()) PollPictureKeys();
}

void RowPlacement::Advance() {
  PictureGeometry& g = video_.geometry;
  g.currentRow += kPasses[g.pass].step * RowFactor();
}

bool RowPlacement::PassEnd() {
  PictureGeometry& g = video_.geometry;
  if (g.currentRow < g.imageBottomRow) return false;
  // Passes that hold no row of a short image are skipped.  After the last
  // pass the rows keep landing on its row; the pass goes no further.
  do {
    if (g.pass < kLastPass) ++g.pass;
    if (g.pass <= kPlainPass) offScreen = false;
    g.currentRow = g.imageTopRow + kPasses[g.pass].first * RowFactor();
  } while (g.pass <= 4 && g.currentRow >= g.imageBottomRow);
  return true;
}

void RowPlacement::OffScreenTest(std::int32_t row) {
  const VideoState& v = video_.state;
  // EGA and VGA keep drawing below the screen, where the viewer can pan.
  if (v.adapterClass == adapter::kEga || v.adapterClass == adapter::kVga) return;
  if (row > v.screenHeight) offScreen = true;
}

// --- The sinks -------------------------------------------------------------------------------

void RowPlacement::PlainRowSink() {
  VideoOutput& video = video_;
  if (!offScreen) {
    CheckKeys();
    video.TranslateRow();
    video.RowWriter(video.geometry.currentRow);
  }
  Advance();
  OffScreenTest(video.geometry.currentRow);
  PassEnd();
}

void RowPlacement::BandedRowSink() {
  VideoOutput& video = video_;
  PictureGeometry& g = video.geometry;
  if (!offScreen) {
    CheckKeys();
    video.TranslateRow();
    for (int i = 0; i <= kPasses[g.pass].bandRows; ++i) {
      const std::int32_t row = g.currentRow + i;
      if (row < g.imageBottomRow) video.RowWriter(row);
    }
  }
  Advance();
  OffScreenTest(g.currentRow);
  PassEnd();
}

void RowPlacement::ScalingRowSink() {
  VideoOutput& video = video_;
  const VideoState& v = video.state;
  PictureGeometry& g = video.geometry;
  gif::RowBuffer& row = reception_.decoder.rowBuffer;
  bool drawn = false;
  std::int32_t target = 0;
  if (!offScreen) {
    CheckKeys();
    if (v.shrinkColumns) {
      // Keeps the second pixel of every pair (and the last of an odd row).
      for (std::int32_t i = 0; i <= g.lastIndex; ++i) row[static_cast<std::size_t>(i / 2)] = row[static_cast<std::size_t>(i)];
    } else if (v.doubleColumns) {
      for (std::int32_t i = g.lastIndex; i >= 0; --i) row[static_cast<std::size_t>(i)] = row[static_cast<std::size_t>(i / 2)];
    }
    target = v.shrinkRows ? g.currentRow / 2 : g.currentRow;
    video.TranslateRow();
    video.RowWriter(target);
    if (v.doubleRows) video.RowWriter(target + 1);
    drawn = true;
  }
  Advance();
  if (!PassEnd() && drawn) OffScreenTest(target);
}

// --- Keys ---------------------------------------------------------------------------------------

void RowPlacement::PollPictureKeys() {
  pc::ScreenKit& kit = kit_;
  const std::uint16_t key = kit.ReadKeyCode();
  if ((key & 0xFF) == kEscape) reception_.AbortPictureByKey();
  if ((key & 0xFF) == 0 && (key >> 8) == kF1Scan) {
    // A pause until the next key; an Esc then ends the picture at the next
    // row drawn.
    const std::uint16_t next = kit.ReadKeyCode();
    if ((next & 0xFF) == kEscape) kit.UnreadKey(next);
  }
}

}  // namespace vanto
