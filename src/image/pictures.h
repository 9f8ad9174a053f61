// Pictures: video detection, on-line reception and the off-line viewer.
#pragma once

namespace vanto {

struct App;

class Pictures {
 public:
  explicit Pictures(App& app);
  void DetectVideo();
  void PrepareImageBuffers();

 private:
  App& app_;
};

}  // namespace vanto
