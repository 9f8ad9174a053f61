// No display: nothing is shown and no key is ever typed (tests, scripts).
#pragma once

#include "host/frontend.h"

namespace host {

class NullFrontend final : public Frontend {
 public:
  bool Open(std::string&) override { return true; }
  void Present(const pc::Frame&) override {}
  void PollKeys(std::vector<std::uint16_t>&) override {}
  int input_fd() const override { return -1; }
  void Close() override {}
};

}  // namespace host
