// The PC speaker: timer channel 2 (ports 42h/43h) sets the pitch, bits 0 and
// 1 of port 61h gate it onto the speaker.  Every tone is recorded with its
// start and end so tests can hear what the program played; a frontend that
// can make sound is told when a tone starts and stops.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "pc/clock.h"
#include "pc/port_bus.h"

namespace pc {

struct Tone {
  int hz = 0;
  Nanos start = 0;
  Nanos end = 0;  // 0 while it still sounds
};

class Speaker final : public PortDevice {
 public:
  static constexpr std::uint32_t kPitClock = 1193182;

  Speaker(PortBus& ports, const Clock& clock);
  ~Speaker() override;

  std::uint8_t In(std::uint16_t port) override;
  void Out(std::uint16_t port, std::uint8_t value) override;

  const std::vector<Tone>& tones() const { return tones_; }
  void ClearRecord() { tones_.clear(); }
  int sounding_hz() const { return sounding_ ? hz() : 0; }
  // Timer channel 2's count.
  std::uint16_t divisor() const { return divisor_; }

  // The frontend's tone output: called with the pitch when a tone starts and
  // with 0 when it stops.
  void set_output(std::function<void(int)> output) { output_ = std::move(output); }

 private:
  int hz() const;
  void Update();

  PortBus& ports_;
  const Clock& clock_;
  std::uint8_t port61_ = 0;
  std::uint16_t divisor_ = 0;
  bool low_byte_next_ = true;
  std::uint8_t pending_low_ = 0;
  bool sounding_ = false;
  std::vector<Tone> tones_;
  std::function<void(int)> output_;
};

}  // namespace pc
