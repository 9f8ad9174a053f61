// Capture-file naming, file helpers and the screen dump.
#pragma once

namespace vanto {

struct App;

class CaptureFiles {
 public:
  explicit CaptureFiles(App& app);
  void CheckGifCaptureNaming();
  void CheckRleCaptureNaming();

 private:
  App& app_;
};

}  // namespace vanto
