// Turns the bytes a terminal sends for key presses into BIOS key codes
// (scan code high, character low).  It knows the xterm, linux console and
// rxvt forms of the function and cursor keys with their modifiers, Alt as
// an Esc prefix, Alt as the eighth bit where that cannot be UTF-8, and
// UTF-8 text.  It reads no clock: a sequence that stops
// short (a lone Esc) waits until the owner reports that the wait is over.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace host {

class KeyDecoder {
 public:
  // How long an incomplete sequence may wait for its next byte.
  static constexpr int kEscWaitMs = 30;

  // `shifted_f11_f12`: the terminal sends the F11/F12 codes (CSI 23~, 24~)
  // for Shift-F1/F2, as the linux console and rxvt do; xterm sends them
  // for F11 and F12.
  explicit KeyDecoder(bool shifted_f11_f12 = false) : shifted_f11_f12_(shifted_f11_f12) {}

  // Whether the terminal named by TERM sends Shift-F1/F2 as F11/F12.
  static bool ShiftsF11F12(std::string_view term);

  // Decodes `bytes`, appending every finished key to `keys`.
  void Feed(std::string_view bytes, std::vector<std::uint16_t>& keys);
  // The wait is over: a pending lone Esc becomes the Esc key, Esc O the
  // Alt-O key; anything else left incomplete is dropped.
  void TimePassed(std::vector<std::uint16_t>& keys);
  // A sequence has started and waits for more bytes.  A bracketed paste
  // waits for its end however long it takes.
  bool pending() const { return state_ != State::kGround && state_ != State::kPaste; }

  // The text of the bracketed pastes (CSI 200 ~ ... CSI 201 ~) that ended
  // since the last call, as the terminal sent it; it is no keys.
  std::string TakePasted() { return std::move(pasted_); }
  // The most of one paste that is kept.
  static constexpr std::size_t kMaxPaste = 1 << 20;

  // The terminal's answer to the device-attributes query (CSI c), when one
  // came since the last call: its parameters after the '?'.  It is no key.
  std::optional<std::vector<int>> TakeDeviceAttributes() {
    auto a = std::move(device_attributes_);
    device_attributes_.reset();
    return a;
  }

  // The terminal's answers to the window-size queries in pixels, when one
  // came since the last call: CSI 14 t asks for its text area (answered
  // CSI 4 ; height ; width t), CSI 16 t for one cell (CSI 6 ; height ;
  // width t).  They are no keys.
  struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
  };
  std::optional<PixelSize> TakeTextAreaPixels() { return std::exchange(text_area_pixels_, std::nullopt); }
  std::optional<PixelSize> TakeCellPixels() { return std::exchange(cell_pixels_, std::nullopt); }

 private:
  enum class State { kGround, kEsc, kEscEsc, kCsi, kSs3, kLinuxF, kUtf8, kPaste };

  void Step(std::uint8_t b, std::vector<std::uint16_t>& keys);
  void Ground(std::uint8_t b, std::vector<std::uint16_t>& keys);
  void AfterEsc(std::uint8_t b, std::vector<std::uint16_t>& keys);
  void Utf8(std::uint8_t b, std::vector<std::uint16_t>& keys);
  // A byte with the eighth bit set taken as Alt and the key below it.
  void Meta(std::uint8_t b, std::vector<std::uint16_t>& keys);
  // The bytes of an unfinished or invalid UTF-8 character, each as Meta.
  void MetaBytes(std::vector<std::uint16_t>& keys);
  // Collects a parameter or final byte of CSI or SS3; false when `b`
  // cannot belong to a sequence (the sequence is then dropped).
  bool Collect(std::uint8_t b, std::vector<std::uint16_t>& keys);
  void Dispatch(std::uint8_t final_byte, std::vector<std::uint16_t>& keys);
  void StartSequence(State state, bool alt);
  void Paste(std::uint8_t b);

  const bool shifted_f11_f12_;
  State state_ = State::kGround;
  bool alt_prefix_ = false;   // the sequence came after an extra Esc (Alt)
  std::string params_;        // parameter and intermediate bytes of CSI/SS3
  bool overlong_ = false;     // more parameter bytes than any key uses
  char32_t code_point_ = 0;   // UTF-8 character being read
  int utf8_left_ = 0;
  int utf8_length_ = 0;
  std::uint8_t utf8_bytes_[4] = {};  // the character's bytes so far
  int utf8_count_ = 0;
  std::optional<std::vector<int>> device_attributes_;
  std::optional<PixelSize> text_area_pixels_;
  std::optional<PixelSize> cell_pixels_;
  std::string paste_;   // the paste being read
  std::string pasted_;  // pastes that have ended
};

}  // namespace host
