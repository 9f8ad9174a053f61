// Pictures: on-line reception and the off-line viewer.
#pragma once

namespace vanto {

struct App;

class Pictures {
 public:
  explicit Pictures(App& app);
  void PrepareImageBuffers();
  // The off-line viewer, run until the user leaves it; returns with the
  // screen in text mode.  Entry only for now: the viewer code fills it in.
  void RunOfflineViewer();

  // Hand-off flags read by the capture naming: the last on-line RLE picture
  // ended normally (set by the terminal's picture hand-over); RLECAP.$$$
  // holds it; it was a high-resolution picture.
  bool RlePictureDone = false;
  bool RleCaptureReady = false;
  bool RleHighRes = false;

 private:
  App& app_;
};

}  // namespace vanto
