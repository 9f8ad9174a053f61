// Host-driven B Plus file transfers.
#pragma once

namespace vanto {

struct App;

class Transfer {
 public:
  explicit Transfer(App& app);
  void Init();
  void RunHostTransfer();
  bool transferStarted = false;

 private:
  App& app_;
};

}  // namespace vanto
