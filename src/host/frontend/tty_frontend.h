// The machine's text screen in the terminal the program runs in, and the
// terminal's keys as the machine's keyboard.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/frontend.h"
#include "host/frontend/key_decoder.h"
#include "host/frontend/raw_terminal.h"
#include "host/frontend/tty_renderer.h"

namespace host {

class TtyFrontend final : public Frontend {
 public:
  TtyFrontend();
  ~TtyFrontend() override;

  bool Open(std::string& error) override;
  void Present(const pc::Frame& screen) override;
  void PollKeys(std::vector<std::uint16_t>& keys) override;
  int input_fd() const override;
  int pending_input_ms() const override;
  void Notice(const std::string& text) override;
  void Tone(int hz) override;
  void Suspend() override;
  void Resume() override;
  void Close() override;

 private:
  void Write(const std::string& bytes);
  void UpdateSize();
  // Says once per size how much of the screen a small terminal hides.
  void TellWhatIsHidden(const pc::Frame& screen);

  RawTerminal terminal_;
  TtyRenderer renderer_;
  KeyDecoder decoder_;
  bool open_ = false;
  bool suspended_ = false;
  bool input_closed_ = false;
  std::int64_t last_input_ms_ = 0;
  std::int64_t last_bell_ms_ = -1'000'000;
  // Told again below the last screen when the program ends.
  std::vector<std::string> notices_;
  std::int64_t notice_until_ms_ = 0;
  int term_rows_ = 0, term_columns_ = 0;
  int told_hidden_rows_ = 0, told_hidden_columns_ = 0;
};

}  // namespace host
