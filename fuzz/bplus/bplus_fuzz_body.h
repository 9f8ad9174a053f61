// One fuzz input through the packet reader and the parameter negotiation,
// shared by the libFuzzer target and the regression test that replays
// saved inputs.
//
// Input layout: byte 0 chooses the starting state
//   bit 0  B Plus with CRC already agreed      bit 1  status window open
//   bit 2  aborting (a failure packet went out) bit 3  read quietly (pictures)
//   bits 4-5  line speed 300, 1200, 2400 or unknown (0)
//   bit 6  patient: wait out a 30-second read once the input has run dry
//   bit 7  carrier lost from the start
// and the rest is what arrives on the line.  Packets are read one after
// another; each '+' packet is negotiated (our reply waits for its
// acknowledgement in the same input), any other is acknowledged.  The
// machine is switched off once the input has run dry and the program has
// waited long enough.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bplus/packets.h"
#include "bplus/params.h"
#include "bplus/transfer.h"
#include "bplus/transfer_window.h"
#include "core/app.h"
#include "core/popups.h"
#include "pc/clock.h"
#include "pc/machine.h"
#include "pc/sim/loopback_line.h"
#include "serial/serial_driver.h"

namespace bplus_fuzz {

inline void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// A world without peers: time jumps to each deadline, and once the line has
// nothing more to give the machine is switched off after `patience`.
class DryWorld final : public pc::World {
 public:
  DryWorld(pc::SimClock& clock, pc::LoopbackLine& line, pc::Nanos patience)
      : clock_(clock), line_(line), patience_(patience) {}
  void AtSafePoint(pc::Machine&) override {}
  void WaitUntil(pc::Machine& machine, pc::Nanos deadline) override {
    if (line_.pending_to_machine() == 0) {
      if (dry_since_ == 0) dry_since_ = clock_.Now() + 1;
      if (clock_.Now() + 1 - dry_since_ > patience_) machine.PowerOff();
    }
    clock_.SkipTo(deadline);
  }

 private:
  pc::SimClock& clock_;
  pc::LoopbackLine& line_;
  pc::Nanos patience_;
  pc::Nanos dry_since_ = 0;
};

inline void CheckInvariants(const vanto::BPlus& b) {
  Check(b.rxLength >= 0 && b.rxLength <= vanto::BPlus::kRxBufferSize);
  Check(b.outstanding >= 0 && b.outstanding <= 2);
  Check(b.oldestSlot >= 0 && b.oldestSlot < 3 && b.nextSlot >= 0 && b.nextSlot < 3);
  Check(b.sendWindow == 1 || b.sendWindow == 2);
  Check(b.packetSize >= 128 && b.packetSize <= 1024 && b.packetSize % 128 == 0);
  Check(b.errorCode <= 3);
}

inline void RunInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  const std::uint8_t options = data[0];
  pc::SimClock clock;
  pc::LoopbackLine line;
  line.PeerWrite(std::vector<std::uint8_t>(data + 1, data + size));
  line.SetCarrier(!(options & 0x80));
  DryWorld world(clock, line, (options & 0x40) ? 40 * pc::kSecond : 2 * pc::kSecond);
  pc::MachineConfig config;
  config.com[0] = &line;
  pc::Machine machine(clock, world, config);
  vanto::App app(machine, {});

  pc::RunProgram(machine.exits(), [&] {
    static constexpr std::uint16_t kBauds[4] = {300, 1200, 2400, 0};
    app.serial->Init();
    app.popups->Init();
    app.transferWindow->Init();
    app.bplus->Init();
    app.transfer->Init();
    Check(app.serial->OpenPort(1));
    app.settings.baud = kBauds[(options >> 4) & 3];
    vanto::BPlus& b = *app.bplus;
    b.ResetTransfer();
    b.bPlusActive = b.useCrc = options & 0x01;
    if (options & 0x02) app.transferWindow->OpenTransferWindow();
    b.aborting = options & 0x04;
    const bool quiet = options & 0x08;
    for (int packets = 0; packets < 64; ++packets) {
      // A packet met while our reply waited for its acknowledgement is
      // handed out as it is, with whatever that wait left in errorCode.
      const bool pending = b.packetPending;
      const bool ok = quiet ? b.ReadPacketQuiet() : b.ReadPacket(false, false);
      CheckInvariants(b);
      if (!ok) {
        Check(b.errorCode != 0);
        continue;
      }
      Check(pending || b.errorCode == 0);
      if (b.rxBuffer[0] == '+') {
        app.params->ProcessParams();
        CheckInvariants(b);
      } else {
        b.SendAck();
      }
    }
  });
}

}  // namespace bplus_fuzz
