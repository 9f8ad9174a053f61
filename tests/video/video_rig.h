// A machine with VANTO's video output on it, not running: tests call the
// video routines directly and watch what reaches the ports, video memory
// and int 10h through a recorder.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pc/kit/screen_kit.h"
#include "pc/machine.h"
#include "pc/sim/sim_world.h"
#include "video/video_output.h"

namespace vanto::test {

// One thing the program did to the hardware, in the order it did it.
struct HwEvent {
  enum Kind : std::uint8_t { kOut, kIn, kMemWrite, kMemRead };
  Kind kind;
  std::uint32_t where;  // port, or offset in the recorded memory window
  std::uint8_t value;
  bool operator==(const HwEvent&) const = default;
};

inline HwEvent Out(std::uint16_t port, std::uint8_t value) { return {HwEvent::kOut, port, value}; }
inline HwEvent MemWrite(std::uint32_t offset, std::uint8_t value) { return {HwEvent::kMemWrite, offset, value}; }
std::string Describe(const std::vector<HwEvent>& events);

// Claims port ranges and a memory window, records what happens there and
// answers reads from a table (per port) or from the window's own bytes.
class HwRecorder final : public pc::PortDevice, public pc::MemoryDevice {
 public:
  explicit HwRecorder(pc::Machine& machine) : machine_(machine) {}
  ~HwRecorder() override;

  void ClaimPorts(std::uint16_t first, std::uint16_t last) { machine_.ports().Claim(first, last, this); }
  // Records the linear range [first, first + bytes) as offsets from first.
  void MapMemory(std::uint32_t first, std::uint32_t bytes);

  std::uint8_t In(std::uint16_t port) override;
  void Out(std::uint16_t port, std::uint8_t value) override;
  std::uint8_t Read(std::uint32_t linear) override;
  void Write(std::uint32_t linear, std::uint8_t value) override;

  // When set, port accesses go on to this device (the card) and reads
  // answer what it answers; otherwise they answer from `reads`.
  pc::PortDevice* forward = nullptr;
  // Port reads answer these values, one after another; the last stays.
  std::map<std::uint16_t, std::vector<std::uint8_t>> reads;
  std::vector<HwEvent> events;
  // For each event, whether interrupts were enabled when it happened.
  std::vector<bool> interruptsOn;
  bool recordMemoryReads = false;
  std::vector<std::uint8_t> memory;

  // Only the port writes, and only those to `port` and port + 1 when given.
  std::vector<HwEvent> Outs(int port = -1) const;
  std::vector<HwEvent> MemWrites() const;
  void Clear() {
    events.clear();
    interruptsOn.clear();
  }

 private:
  pc::Machine& machine_;
  std::uint32_t memFirst_ = 0;
};

// A record of an int 10h call that changes the display (a mode set, the
// palette and DAC loads, the two extended mode sets) with the bytes ES:DX
// points at for the loads.  Every call goes on to the card's BIOS.
struct BiosCall {
  pc::Registers regs;
  std::vector<std::uint8_t> buffer;
};

class VideoRig {
 public:
  explicit VideoRig(pc::VideoConfig card = {});
  ~VideoRig();

  pc::SimWorld world;
  std::unique_ptr<pc::Machine> machine;
  HwRecorder hw;
  pc::ScreenKit kit;
  std::string pictureDirectory;  // the settings' picture directory
  std::unique_ptr<VideoOutput> video;
  std::vector<BiosCall> bios;

  VideoState& state() { return video->state; }
  gif::RowBuffer& row() { return *video->rowBuffer; }
  // Sets rowStartX/rowEndX and fills the row buffer with `pixels`.
  void SetRow(std::int32_t start, const std::vector<std::uint8_t>& pixels);
  // The adapter class, chipset and largest mode, as detection would leave them.
  void Configure(std::int16_t adapterClass, Chipset chipset = Chipset::kNone,
                 std::uint8_t maxSvgaMode = svga_max::k320x200);

 private:
  static void BiosHandler(void* context, pc::Registers& regs);
  pc::FarProc cardBios_;
};

}  // namespace vanto::test
