// The transfer status window.
#pragma once

namespace vanto {

struct App;

class TransferWindow {
 public:
  explicit TransferWindow(App& app);
  void Init();

 private:
  App& app_;
};

}  // namespace vanto
