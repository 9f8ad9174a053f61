// On-line GIF pictures through the whole receiving path, shared by the
// libFuzzer target and the regression test that replays saved inputs: the
// host sends ESC [ 1 g and the input's stream, as plain bytes or in B Plus
// packets after the enquiry and the parameter exchange; the program takes
// it as its main loop does (the terminal's hand-over, the negotiation, the
// byte sources, the capture, the decoder, the row placement and the
// writers of the chosen display adapter).
//
//   byte 0   bits 0-2: the adapter: VGA, EGA, CGA, Hercules, VGA with a
//            Tseng Labs chipset, MCGA, EGA64, EGA on a monochrome display
//            bit 3: B Plus packets   bit 4: with the CRC   bit 5: bandedIL
//            bit 6: F1 and another key once rows are drawn
//            bit 7: Esc once rows are drawn
//   byte 1   the screen row from which those keys come; in packets also
//            the block size ((byte % 8) + 1 units of 128 bytes)
//   then     the stream
//
// Once everything is sent the host waits two seconds and the user presses
// Enter; forty seconds later the machine is switched off, wherever the
// program is.  Checks: nothing outside C:, the capture only ever a prefix
// of what was sent, and holding the trailer when it is offered.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "bplus/packets.h"
#include "bplus/params.h"
#include "bplus/transfer.h"
#include "bplus/transfer_window.h"
#include "core/app.h"
#include "core/popups.h"
#include "fuzz/pictures/picture_fuzz_support.h"
#include "host/files/host_files.h"
#include "hostsim/bplus/codec.h"
#include "image/gif_reception.h"
#include "pc/clock.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/program.h"
#include "pc/sim/loopback_line.h"
#include "serial/serial_driver.h"
#include "serial/time_services.h"
#include "term/emulator.h"
#include "video/video_output.h"

namespace picture_fuzz {

using picture_fuzz_support::Check;
using picture_fuzz_support::ReadHostFile;

inline const std::filesystem::path& Scratch() {
  static const picture_fuzz_support::ScratchFolder dir("vanto-picture-fuzz");
  return dir.path();
}

struct Options {
  pc::VideoConfig video;
  std::uint8_t chipset = 0;
  bool packets = false, crc = false, banded = false, pause = false, escape = false;
  int keyRow = 0;
  int block = 1024;
};

inline Options ReadOptions(std::uint8_t a, std::uint8_t b) {
  Options o;
  const picture_fuzz_support::Adapter adapter = picture_fuzz_support::AdapterFromByte(a);
  o.video = adapter.video;
  o.chipset = adapter.chipset;
  o.packets = a & 0x08;
  o.crc = a & 0x10;
  o.banded = a & 0x20;
  o.pause = a & 0x40;
  o.escape = a & 0x80;
  o.keyRow = b;
  o.block = ((b % 8) + 1) * 128;
  return o;
}

// The host: it takes its next step whenever the program waits with
// nothing left to read, and the user's keys come at their moment.
class HostWorld final : public pc::World {
 public:
  HostWorld(pc::SimClock& clock, pc::LoopbackLine& line, const Options& o, const std::string& stream)
      : clock_(clock), line_(line), o_(o), stream_(stream) {}
  void set_app(vanto::App* app) { app_ = app; }

  void AtSafePoint(pc::Machine& machine) override {
    if (!app_ || keysDone_ || !(o_.pause || o_.escape)) return;
    const vanto::VideoOutput& v = *app_->video;
    if (!v.state.graphicsActive || v.geometry.currentRow < o_.keyRow) return;
    if (o_.pause) {
      machine.keyboard().Push(pc::key::F(1));
      machine.keyboard().Push(pc::key::Char('x'));
    }
    if (o_.escape) machine.keyboard().Push(pc::key::kEsc);
    keysDone_ = true;
  }

  void WaitUntil(pc::Machine& machine, pc::Nanos deadline) override {
    if (line_.pending_to_machine() == 0 && app_) {
      if (!done_) {
        Step();
      } else {
        if (doneAt_ == 0) doneAt_ = clock_.Now() + 1;
        const pc::Nanos waited = clock_.Now() + 1 - doneAt_;
        if (!enterPressed_ && waited > 2 * pc::kSecond) {
          machine.keyboard().Push(pc::key::kEnter);
          enterPressed_ = true;
        }
        if (waited > 40 * pc::kSecond) machine.PowerOff();
      }
    }
    clock_.SkipTo(deadline);
  }

  // The data of what went out, in the order sent: the stream, and in
  // packets the data after each packet's type letter.
  const std::string& sentData() const { return sentData_; }

 private:
  void Packet(const std::string& data) {
    seq_ = (seq_ + 1) % 10;
    const vanto::BPlus& b = *app_->bplus;
    line_.PeerWrite(hostsim::bplus::FramePacket(seq_, data, b.bPlusActive && b.useCrc, quote_));
  }

  void Step() {
    if (!o_.packets) {
      line_.PeerWrite("\x1b[1g");
      line_.PeerWrite(stream_);
      sentData_ = stream_;
      done_ = true;
      return;
    }
    switch (stage_++) {
      case 0:
        line_.PeerWrite("\x1b[1g\x05");
        return;
      case 1: {
        seq_ = 0;
        // Send-ahead both ways, the block size and check from the input.
        std::string p = std::string("+\x01\x01") + static_cast<char>(o_.block / 128) + (o_.crc ? '\x01' : '\x00') +
                        std::string("\x01\x00", 2) + std::string("\x14\x00\xD4\x00\x00\x00\x00\x00", 8) +
                        std::string("\x01\x00\x01", 3);
        Packet(p);
        return;
      }
      case 2: {
        // The terminal's '+' packet waits for its acknowledgement.
        // One counter serves both ways: the host's next packet follows it.
        const vanto::BPlus& b = *app_->bplus;
        if (b.outstanding > 0) {
          seq_ = b.sendSlot[b.oldestSlot].seq;
          line_.PeerWrite(std::string{'\x10', static_cast<char>('0' + seq_)});
        }
        return;
      }
      default: {
        if (at_ < stream_.size()) {
          const std::string chunk = stream_.substr(at_, static_cast<std::size_t>(o_.block));
          at_ += chunk.size();
          sentData_ += chunk;
          Packet("N" + chunk);
        } else {
          // The closing packet's data counts as sent too: a terminal that
          // has not met the trailer takes it as more of the stream.
          sentData_ += 'C';
          Packet("TC");
          done_ = true;
        }
      }
    }
  }

  pc::SimClock& clock_;
  pc::LoopbackLine& line_;
  Options o_;
  std::string stream_;
  vanto::App* app_ = nullptr;
  hostsim::bplus::QuoteTable quote_;
  std::string sentData_;
  std::size_t at_ = 0;
  int stage_ = 0;
  int seq_ = 0;
  bool done_ = false, enterPressed_ = false, keysDone_ = false;
  pc::Nanos doneAt_ = 0;
};

inline void RunInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return;
  const Options o = ReadOptions(data[0], data[1]);
  const std::string stream(reinterpret_cast<const char*>(data + 2), size - 2);

  const std::filesystem::path& root = Scratch();
  const std::filesystem::path dir = root / "C";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(root, ec)) std::filesystem::remove_all(entry.path(), ec);
  std::filesystem::create_directory(dir, ec);

  pc::SimClock clock;
  pc::LoopbackLine line;
  line.SetCarrier(true);
  HostWorld world(clock, line, o, stream);
  auto files = host::MakeHostFiles();
  pc::DosFileSystem dos(*files);
  Check(dos.Mount('C', dir.string()) == pc::kDosOk);
  pc::MachineConfig config;
  config.com[0] = &line;
  config.dos = &dos;
  config.video = o.video;
  pc::Machine machine(clock, world, config);
  vanto::App app(machine, {});
  world.set_app(&app);

  pc::RunProgram(machine.exits(), [&] {
    app.serial->Init();
    app.popups->Init();
    app.transferWindow->Init();
    app.bplus->Init();
    app.transfer->Init();
    app.video->DetectVideo();
    app.time->Init();
    app.emulator->InitTerminal();
    if (o.chipset) {
      app.video->state.SetChipset(o.chipset);
      app.video->state.maxSvgaMode = vanto::svga_max::k1024x768;
    }
    Check(app.serial->OpenPort(1));
    app.settings.baud = 9600;
    app.settings.noise = false;
    app.settings.bandedIL = o.banded;
    app.emulator->SelectEmulation(true);
    vanto::SerialDriver& serial = *app.serial;
    for (;;) {
      if (serial.ByteAvailable()) {
        app.ProcessIncomingByte(serial.GetByte());
        const vanto::PictureGeometry& g = app.video->geometry;
        Check(g.pass >= 1 && g.pass <= 6);
        Check(!app.gif->onlineMode);
      } else {
        machine.Yield();
      }
    }
  });

  // Nothing left the drive; the capture holds only what was sent, and all
  // of the picture when it is offered.
  for (const auto& entry : std::filesystem::directory_iterator(root, ec)) Check(entry.path() == dir);
  const std::filesystem::path capture = dir / "GIFCAP.$$$";
  if (std::filesystem::exists(capture)) {
    const std::string kept = ReadHostFile(capture);
    const std::string& sent = world.sentData();
    Check(kept.size() <= sent.size() && sent.compare(0, kept.size(), kept) == 0);
    // Plain bytes are kept up to the trailer; packets whole, so the last
    // one may hold bytes after it.
    if (app.gif->gifCaptureReady)
      Check(o.packets ? kept.find(';') != std::string::npos : !kept.empty() && kept.back() == ';');
  }
}

}  // namespace picture_fuzz
