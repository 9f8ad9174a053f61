/*
 * Puts a recorder between VANTO and a simulated machine so that tests can compare exact sequences
 * of hardware accesses. A recorder logs only the ports and the memory window it has been given,
 * and adds an interrupt flag along with each event, so that events and interruptsOn match index
 * for index. Port reads are answered by the forward device or from scripted values, memory reads
 * from the recorder's own bytes. Calls to int 10h take a separate path: the rig's handler copies
 * those that change the display into bios, then passes every call on to the handler it replaced.
 */
#include "video_rig.h"

#include <cstdio>

#include "host/fonts/built_in_fonts.h"

namespace vanto::test {

std::string Describe(const std::vector<HwEvent>& events) {
  // Indexed by HwEvent::Kind, so the order must follow that enum.
  static const char* const kNames[] = {"out", "in", "mem write", "mem read"};
  std::string s;
  for (const HwEvent& e : events) {
    char line[64];
    std::snprintf(line, sizeof line, "  %s %X = %02X\n", kNames[e.kind], e.where, e.value);
    s += line;
  }
  return s;
}

HwRecorder::~HwRecorder() { machine_.ports().Release(this); }

void HwRecorder::MapMemory(std::uint32_t first, std::uint32_t bytes) {
  memFirst_ = first;
  memory.assign(bytes, 0);
  // Map is given the last address, not the length: 10000h bytes at A0000h end at AFFFFh.
  machine_.memory().Map(first, first + bytes - 1, this);
}

std::uint8_t HwRecorder::In(std::uint16_t port) {
  // FFh is the answer for a port with neither a forward device nor scripted values.
  std::uint8_t v = 0xFF;
  if (forward) {
    v = forward->In(port);
  } else if (auto it = reads.find(port); it != reads.end() && !it->second.empty()) {
    v = it->second.front();
    if (it->second.size() > 1) it->second.erase(it->second.begin());
  }
  events.push_back({HwEvent::kIn, port, v});
  interruptsOn.push_back(machine_.interrupts_enabled());
  return v;
}

void HwRecorder::Out(std::uint16_t port, std::uint8_t value) {
  if (forward) forward->Out(port, value);
  events.push_back({HwEvent::kOut, port, value});
  interruptsOn.push_back(machine_.interrupts_enabled());
}

std::uint8_t HwRecorder::Read(std::uint32_t linear) {
  const std::uint32_t offset = linear - memFirst_;
  if (recordMemoryReads) {
    events.push_back({HwEvent::kMemRead, offset, memory[offset]});
    interruptsOn.push_back(machine_.interrupts_enabled());
  }
  return memory[offset];
}

void HwRecorder::Write(std::uint32_t linear, std::uint8_t value) {
  const std::uint32_t offset = linear - memFirst_;
  memory[offset] = value;
  events.push_back({HwEvent::kMemWrite, offset, value});
  interruptsOn.push_back(machine_.interrupts_enabled());
}

std::vector<HwEvent> HwRecorder::Outs(int port) const {
  std::vector<HwEvent> out;
  for (const HwEvent& e : events)
    if (e.kind == HwEvent::kOut && (port < 0 || e.where == std::uint32_t(port) || e.where == std::uint32_t(port + 1)))
      out.push_back(e);
  return out;
}

std::vector<HwEvent> HwRecorder::MemWrites() const {
  std::vector<HwEvent> out;
  for (const HwEvent& e : events)
    if (e.kind == HwEvent::kMemWrite) out.push_back(e);
  return out;
}

namespace {
pc::MachineConfig ConfigFor(const pc::VideoConfig& video) {
  pc::MachineConfig c;
  c.video = video;
  c.fonts = &host::BuiltInFonts();
  return c;
}
}  // namespace

VideoRig::VideoRig(pc::VideoConfig card)
    : machine(std::make_unique<pc::Machine>(world.clock(), world, ConfigFor(card))),
      hw(*machine),
      kit(*machine),
      video(std::make_unique<VideoOutput>(*machine, kit, pictureDirectory)) {
  world.Attach(*machine);
  // The old vector must be read before it is replaced, or BiosHandler would end up calling itself.
  cardBios_ = machine->GetVector(0x10);
  machine->SetVector(0x10, {&VideoRig::BiosHandler, this});
}

VideoRig::~VideoRig() = default;

void VideoRig::BiosHandler(void* context, pc::Registers& regs) {
  auto* rig = static_cast<VideoRig*>(context);
  const bool display = (regs.ax >> 8) == 0 || regs.ax == 0x1002 || regs.ax == 0x1012 || regs.ax == 0x6F05;
  if (display) {
    BiosCall call{regs, {}};
    std::size_t bytes = 0;
    if (regs.ax == 0x1002) bytes = 17;
    // A DAC block load takes CX registers of three bytes (red, green, blue), so CX = 16 copies 48
    // bytes.
    if (regs.ax == 0x1012) bytes = 3u * regs.cx;
    for (std::size_t i = 0; i < bytes; ++i)
      call.buffer.push_back(rig->machine->memory().Read8(pc::Linear(regs.es, regs.dx) + static_cast<std::uint32_t>(i)));
    rig->bios.push_back(std::move(call));
  }
  rig->machine->CallHandler(rig->cardBios_, regs);
}

void VideoRig::SetRow(std::int32_t start, const std::vector<std::uint8_t>& pixels) {
  // The end column is exclusive: 19 pixels from column 3 give 3 and 22. The pixels go to the front
  // of the row buffer whatever the start, and must fit in it, as the copy checks no length.
  video->geometry.rowStartX = start;
  video->geometry.rowEndX = start + static_cast<std::int32_t>(pixels.size());
  std::copy(pixels.begin(), pixels.end(), row().begin());
}

void VideoRig::Configure(std::int16_t adapterClass, Chipset chipset, std::uint8_t maxSvgaMode) {
  state().adapterClass = adapterClass;
  state().SetChipset(static_cast<std::uint8_t>(chipset));
  state().maxSvgaMode = maxSvgaMode;
}

}  // namespace vanto::test
