// Tones on the PC speaker, and the alarm.
#pragma once

namespace pc {
class Machine;
}

namespace vanto {

// Starts a tone of `hz` on the speaker (timer channel 2 gated by port 61h).
void Sound(pc::Machine& m, int hz);
void NoSound(pc::Machine& m);
// When `noise` (the alarm setting) is on: 440 Hz for 100 ms, then 880 Hz
// for 125 ms.
void SoundAlarm(pc::Machine& m, bool noise);

}  // namespace vanto
