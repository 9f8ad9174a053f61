#include "pc/speaker.h"

namespace pc {

Speaker::Speaker(PortBus& ports, const Clock& clock) : ports_(ports), clock_(clock) {
  ports_.Claim(0x42, 0x43, this);
  ports_.Claim(0x61, 0x61, this);
}

Speaker::~Speaker() { ports_.Release(this); }

std::uint8_t Speaker::In(std::uint16_t port) {
  if (port == 0x61) return port61_;
  return 0xFF;
}

void Speaker::Out(std::uint16_t port, std::uint8_t value) {
  if (port == 0x43) {
    // Only channel 2 is the speaker's; a command for it restarts the
    // low-byte/high-byte sequence.
    if ((value >> 6) == 2) low_byte_next_ = true;
    return;
  }
  if (port == 0x42) {
    // The new count takes effect once both bytes are in.
    if (low_byte_next_) {
      pending_low_ = value;
      low_byte_next_ = false;
      return;
    }
    divisor_ = static_cast<std::uint16_t>(pending_low_ | (value << 8));
    low_byte_next_ = true;
  } else if (port == 0x61) {
    port61_ = value;
  }
  Update();
}

int Speaker::hz() const {
  const std::uint32_t d = divisor_ ? divisor_ : 0x10000;
  return static_cast<int>((kPitClock + d / 2) / d);
}

void Speaker::Update() {
  const bool on = (port61_ & 0x03) == 0x03;
  const Nanos now = clock_.Now();
  if (on && sounding_ && !tones_.empty() && tones_.back().hz != hz()) {
    tones_.back().end = now;  // a new pitch is a new tone
    sounding_ = false;
  }
  if (on == sounding_) return;
  sounding_ = on;
  if (on) {
    tones_.push_back({hz(), now, 0});
    if (output_) output_(hz());
  } else {
    if (!tones_.empty()) tones_.back().end = now;
    if (output_) output_(0);
  }
}

}  // namespace pc
