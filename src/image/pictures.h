// Pictures: RLE pictures, the file pick list and the off-line viewer, with
// the hand-off flags of RLE pictures that the capture naming reads.  GIF
// pictures and the picture loop the viewer shares are GifReception, which
// the three are built on.
#pragma once

#include <memory>

#include "image/picture_services.h"

namespace vanto {

class GifReception;
class PickList;
class RlePictures;
class Viewer;

class Pictures {
 public:
  Pictures(const PictureServices& services, GifReception& gif);
  ~Pictures();

  // Once at start-up (and by the off-line start), before any picture: the
  // stream buffer, the help save area and the viewer's hooks.
  void PrepareImageBuffers();
  // The off-line viewer, run until the user leaves it; returns with the
  // screen in text mode.
  void ViewerMain();

  // Hand-off flags of RLE pictures, read by the capture naming:
  // "RLECAP.$$$" was created and every write to it worked ...
  bool rleCaptureReady = false;
  // ... the last on-line RLE picture ended normally (not by Esc) ...
  bool rlePictureDone = false;
  // ... and its resolution.
  bool rleHighRes = false;

  std::unique_ptr<RlePictures> rle;
  std::unique_ptr<PickList> pickList;
  std::unique_ptr<Viewer> viewer;
};

}  // namespace vanto
