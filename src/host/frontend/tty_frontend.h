// The machine's screen in the terminal the program runs in, and the
// terminal's keys as the machine's keyboard.  Text modes are shown as
// characters, graphics modes in half blocks or, where the terminal has
// them, as sixel images, in as many colours as the terminal has.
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
  // `graphics`: as --tty-graphics takes it (terminal_colours.h): "auto"
  // (sixel images when the terminal's answer to the device-attributes
  // query offers them, else half blocks), "blocks" or "sixel", with the
  // colour level when it is not to be found from the environment;
  // `title`: the program's name, for the terminal's title.
  explicit TtyFrontend(const std::string& graphics = "auto", std::string title = "VANTO");
  TtyFrontend(const TtyGraphics& graphics, std::string title);
  ~TtyFrontend() override;

  bool Open(std::string& error) override;
  void Present(const pc::Frame& screen) override;
  void PollKeys(std::vector<std::uint16_t>& keys) override;
  void TakePasted(std::vector<std::uint16_t>& keys) override;
  int input_fd() const override;
  int pending_input_ms() const override;
  void Notice(const std::string& text) override;
  void EndNotice() override;
  void Tone(int hz) override;
  bool quit_requested() const override { return hung_up_; }
  void InputHungUp() override;
  void Suspend() override;
  void Resume() override;
  void Close() override;

 private:
  void Write(const std::string& bytes);
  void UpdateSize();
  void Draw(const pc::Frame& screen);
  void ShowTitle(const std::string& text);
  // Makes the program's process group the terminal's foreground again
  // when it was before the last child ran and is no longer.
  void TakeForeground();
  // The answer to the device-attributes query, when it has come.
  void TakeAttributes();
  // Sixel images are fitted to the terminal's size in pixels.  Where its
  // window size does not carry it, the terminal is asked once (its text
  // area and its cell size) and a picture waits for the answer a short
  // while; without one, cells are taken as 8 x 16 pixels.
  void AskForPixels();
  void TakePixels();
  bool PixelsOwed() const;
  // The last picture drawn is drawn again (its size or its way changed).
  void DrawPictureAgain();
  // Before the terminal goes back to the shell: the answers still owed.
  void AwaitAnswers();
  // Says once per size how much of the screen a small terminal hides.
  void TellWhatIsHidden(const pc::Frame& screen);

  RawTerminal terminal_;
  TtyRenderer renderer_;
  KeyDecoder decoder_;
  bool open_ = false;
  bool suspended_ = false;
  bool input_closed_ = false;
  bool was_foreground_ = true;  // the program had the terminal's foreground when it gave it to a child
  bool hung_up_ = false;  // the terminal has gone: nobody is left to use the program
  std::int64_t last_input_ms_ = 0;
  std::int64_t last_bell_ms_ = -1'000'000;
  // Told again below the last screen when the program ends.
  std::vector<std::string> notices_;
  const bool ask_for_sixel_;
  bool attributes_asked_ = false;  // the query went out and its answer has not come
  const std::string title_;
  bool title_saved_ = false;  // the terminal's own title is on its stack
  // Sixel images are large: one is sent at most every kSixelGapMs, the
  // frame that came meanwhile afterwards.
  std::int64_t last_sixel_ms_ = -1'000'000;
  bool sixel_waiting_ = false;
  pc::Frame waiting_frame_;
  bool picture_shown_ = false;  // the last frame drawn was a graphics screen ...
  pc::Frame shown_picture_;     // ... this one
  bool pixels_from_window_ = false;  // the window size gives the pixels
  bool pixels_asked_ = false;
  bool pixels_owed_ = false;
  std::int64_t pixels_asked_ms_ = 0;
  // The text area the terminal answered, and its cells then.
  int area_wide_ = 0, area_high_ = 0, area_rows_ = 0, area_columns_ = 0;
  std::int64_t notice_until_ms_ = 0;
  int term_rows_ = 0, term_columns_ = 0;
  int told_hidden_rows_ = 0, told_hidden_columns_ = 0;
};

}  // namespace host
