#include "serial/sound.h"

#include "pc/machine.h"
#include "pc/speaker.h"

namespace vanto {

void Sound(pc::Machine& m, int hz) {
  if (hz <= 18) hz = 19;
  const auto divisor = static_cast<std::uint16_t>(pc::Speaker::kPitClock / static_cast<unsigned>(hz));
  m.Out8(0x43, 0xB6);
  m.Out8(0x42, static_cast<std::uint8_t>(divisor));
  m.Out8(0x42, static_cast<std::uint8_t>(divisor >> 8));
  m.Out8(0x61, static_cast<std::uint8_t>(m.In8(0x61) | 0x03));
}

void NoSound(pc::Machine& m) { m.Out8(0x61, static_cast<std::uint8_t>(m.In8(0x61) & 0xFC)); }

void SoundAlarm(pc::Machine& m, bool noise) {
  if (!noise) return;
  Sound(m, 440);
  m.Delay(100);
  Sound(m, 880);
  m.Delay(125);
  NoSound(m);
}

}  // namespace vanto
