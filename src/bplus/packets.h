// The B Plus packet layer.
#pragma once

namespace vanto {

struct App;

class BPlus {
 public:
  explicit BPlus(App& app);
  void Init();
  void AnswerEnquiry();

 private:
  App& app_;
};

}  // namespace vanto
