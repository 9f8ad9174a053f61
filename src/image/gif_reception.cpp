#include "image/gif_reception.h"

#include <algorithm>

#include "core/app.h"
#include "pc/keyboard.h"
#include "serial/time_services.h"
#include "video/video_output.h"

namespace vanto {

namespace {

// Interlace passes: step to the next row and the pass's first row; pass 5
// is a plain image, 6 what comes after the last pass.
struct Pass {
  int step, first;
};
constexpr Pass kPasses[7] = {{0, 0}, {8, 0}, {8, 4}, {4, 2}, {2, 1}, {1, 0}, {0, 0}};

}  // namespace

GifReception::GifReception(App& app) : app_(app) {}

void GifReception::ResetStream() {
  stream = {};
  streamEnded = false;
}

std::uint8_t GifReception::HandOut(std::size_t count) {
  if (count == 0 || !StreamBuffer) {
    stream = {};
    return 0;
  }
  const auto* data = StreamBuffer.as<std::uint8_t>();
  stream.next = data + 1;
  stream.end = data + count;
  return data[0];
}

void GifReception::FailPicture(std::string_view text) {
  pc::ScreenKit& kit = app_.kit;
  app_.video->LeavePictureMode();
  kit.ClearWindow();
  if (!text.empty()) {
    kit.WriteLine(text);
    kit.Delay(3000);
  }
  kit.NormalCursor();
  PictureAborted = true;
  throw PictureAbort{};
}

void GifReception::AbortPictureByKey() {
  PictureAborted = true;
  app_.video->LeavePictureMode();
  if (ClosePictureFileHook) ClosePictureFileHook();
  throw PictureAbort{};
}

void GifReception::LoadDisplayPalette() {
  VideoOutput& video = *app_.video;
  const std::int16_t c = video.state.adapterClass;
  if (adapter::IsEgaFamily(c)) video.LoadEgaPalette();
  else if (c == adapter::kVga) video.LoadDac();
}

void GifReception::PollPictureKeys() {
  pc::ScreenKit& kit = app_.kit;
  const std::uint16_t code = kit.ReadKeyCode();
  if (code == pc::key::kEsc) AbortPictureByKey();
  if (code == pc::key::F(1)) {
    const std::uint16_t next = kit.ReadKeyCode();
    if (next == pc::key::kEsc) kit.UnreadKey(next);
  }
}

void GifReception::PlaceRow() {
  VideoOutput& video = *app_.video;
  PictureGeometry& g = video.geometry;
  if (pass_ <= 5) {
    if (app_.kit.KeyWaiting()) PollPictureKeys();
    video.TranslateRow();
    video.RowWriter(g.currentRow);
  }
  g.currentRow += kPasses[pass_].step;
  if (pass_ < 6 && g.currentRow >= g.imageBottomRow) {
    do {
      ++pass_;
      g.currentRow = g.imageTopRow + kPasses[pass_].first;
    } while (pass_ <= 4 && g.currentRow >= g.imageBottomRow);
    // Rows beyond the image are not drawn.
    if (pass_ >= 5) pass_ = 6;
  }
}

void GifReception::ShowGifStream() {
  VideoOutput& video = *app_.video;
  ResetStream();
  decoder.ReadGifSignature();
  const std::string_view s = decoder.signature.View();
  const bool valid = s.size() == 6 && s.substr(0, 3) == "GIF" && s[3] >= '0' && s[3] <= '9' && s[4] >= '0' &&
                     s[4] <= '9' && s[5] >= 'a' && s[5] <= 'z';
  if (!valid) FailPicture("Invalid GIF signature");

  decoder.ReadScreenDescriptor();
  video.PrepareScaling(decoder.screenWidth, decoder.screenHeight);
  decoder.tableSelector = gif::kGlobalTable;
  if (decoder.globalTable.present) video.BuildPalette(decoder.globalTable, gif::kGlobalTable);
  else video.DefaultPalette(decoder.globalTable, gif::kGlobalTable);

  app_.time->ShowClock = false;
  app_.time->ShowTimers = false;
  video.rowBuffer = &decoder.rowBuffer;
  video.EnterPictureMode();

  decoder.rowSink = gif::GifRowSink([](void* self) { static_cast<GifReception*>(self)->PlaceRow(); }, this);
  for (bool end = false; !end && !streamEnded;) {
    switch (decoder.byteSource()) {
      case ',': {
        decoder.ReadImageDescriptor();
        if (decoder.localTable.present) {
          decoder.tableSelector = gif::kLocalTable;
          video.BuildPalette(decoder.localTable, gif::kLocalTable);
          LoadDisplayPalette();
        } else {
          decoder.tableSelector = gif::kGlobalTable;
        }
        PictureGeometry& g = video.geometry;
        g.RowStartX = decoder.imageLeft;
        g.RowEndX = decoder.imageLeft + decoder.imageWidth;
        g.imageTopRow = decoder.imageTop;
        g.imageBottomRow = decoder.imageTop + decoder.imageHeight;
        g.currentRow = g.imageTopRow;
        g.lastIndex = std::min<int>(decoder.imageWidth, gif::kRowBufferSize) - 1;
        if (adapter::IsEgaFamily(video.state.adapterClass)) video.PreparePlanarRow();
        const gif::ColourTableRecord& table = decoder.TableInUse();
        for (unsigned i = 0; i <= table.highestIndex; ++i)
          video.palette.active[i] = video.palette.maps[decoder.tableSelector][i];
        pass_ = decoder.localTable.interlaced ? 1 : 5;
        if (decoder.GifDecode() != 0) AbortPictureByKey();
        break;
      }
      case '!': decoder.SkipExtension(); break;
      case ';': end = true; break;
      default: break;
    }
  }
}

}  // namespace vanto
