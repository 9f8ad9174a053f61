// Whole host-driven transfers against a scripted host, shared by the
// libFuzzer target and the regression test that replays saved inputs.
//
// The program runs its own byte handling (ENQ, DLE and the rest, as the
// main loop does) over the packet layer, the transfer and the window, with
// the DOS file layer on a scratch folder under it: C: holds UP.TXT, PART.BIN
// and KEEP.DAT before each run.  The input is the host's script; the host
// takes its next step whenever the program waits with nothing left to read
// (or has read nothing for five seconds, as while it waits for a key):
//
//   byte 0   bit 0: patient (wait out 40 s once the script has ended)
//            bits 1-2: line speed 2400, 1200, 300 or unknown (0)
//   then steps, each an op byte and its operands:
//     op & 15  0 ENQ
//              1 a '+' packet: window, block size, check method and
//                download resume, then a byte that may cut it short
//              2 a 'T' packet: direction, file type, a name length, the name
//              3 an 'N' packet: a length byte (times 4), the data made up
//              4 'T' 'C'         5 'T' 'I' and a size in decimal (4 bytes)
//              6 a packet of any type: a length byte and the data
//              7 ACK of the program's oldest packet   8 ACK of a digit
//              9 NAK             10 WACK
//              11 raw bytes: a length byte and the bytes
//              12 a key: Esc, Y, N or another one
//              13 silence for (operand x 100) ms
//              14 the carrier drops or comes back
//              15 an 'F' packet with a reason letter and text
//     op bit 4: the packet's check is wrong   bit 5: it repeats the last
//     number   bit 6: it skips one             bit 7: quote every control byte
//
// Checks: the packet layer's bounds after every step, the window closed
// and the transfer idle whenever the program is back in its loop, nothing
// outside C:, and KEEP.DAT as it was unless a transfer named it.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "bplus/packets.h"
#include "bplus/params.h"
#include "bplus/transfer.h"
#include "bplus/transfer_window.h"
#include "core/app.h"
#include "core/popups.h"
#include "host/files/host_files.h"
#include "hostsim/bplus/codec.h"
#include "pc/clock.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/sim/loopback_line.h"
#include "serial/serial_driver.h"

namespace transfer_fuzz {

inline void Check(bool ok) {
  if (!ok) __builtin_trap();
}

// Reads the script; past its end every read gives 0.
class Script {
 public:
  Script(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool done() const { return at_ >= size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::string Bytes(std::size_t n) {
    std::string s;
    while (n-- > 0 && !done()) s.push_back(static_cast<char>(Byte()));
    return s;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// A scratch folder; C: is its subfolder "C", so
// anything written beside that subfolder came from outside the drive.
inline const std::filesystem::path& Scratch() {
  // Made once per process and taken away when it ends.
  struct Dir {
    std::filesystem::path path;
    Dir() {
      std::string templ = (std::filesystem::temp_directory_path() / "vanto-transfer-fuzz-XXXXXX").string();
      Check(mkdtemp(templ.data()) != nullptr);
      path = templ;
    }
    ~Dir() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static const Dir dir;
  return dir.path;
}

inline void WriteHostFile(const std::filesystem::path& path, const std::string& contents) {
  std::ofstream(path, std::ios::binary) << contents;
}

inline std::string ReadHostFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The host at the far end: it takes a step of its script whenever the
// program waits and has read everything sent so far (or has stopped
// reading for a while).
class ScriptWorld final : public pc::World {
 public:
  ScriptWorld(pc::SimClock& clock, pc::LoopbackLine& line, Script& script, pc::Nanos patience)
      : clock_(clock), line_(line), script_(script), patience_(patience) {}
  void set_app(vanto::App* app) { app_ = app; }
  bool named_keep() const { return named_keep_; }

  void AtSafePoint(pc::Machine&) override {}
  void WaitUntil(pc::Machine& machine, pc::Nanos deadline) override {
    // The host goes on when the program has read everything, or when it has
    // stopped reading (its ring full while it waits for the user's answer).
    const std::size_t pending = line_.pending_to_machine();
    if (pending != last_pending_) {
      last_pending_ = pending;
      moved_at_ = clock_.Now();
    }
    const bool stalled = pending == 0 || clock_.Now() - moved_at_ > kStall;
    if (stalled && clock_.Now() >= quiet_until_) {
      if (!script_.done()) {
        Step(machine);
      } else {
        if (dry_since_ == 0) dry_since_ = clock_.Now() + 1;
        if (clock_.Now() + 1 - dry_since_ > patience_) machine.PowerOff();
      }
    }
    clock_.SkipTo(deadline);
  }

 private:
  void Packet(std::uint8_t op, const std::string& data) {
    if (op & 0x40) seq_ = (seq_ + 1) % 10;
    if (!(op & 0x20)) seq_ = (seq_ + 1) % 10;
    const vanto::BPlus& b = *app_->bplus;
    hostsim::bplus::QuoteTable quote;
    if (op & 0x80) quote.Add(hostsim::bplus::kFullQuoteSet);
    std::string wire = hostsim::bplus::FramePacket(seq_, data, b.bPlusActive && b.useCrc, quote);
    if (op & 0x10) wire.back() = static_cast<char>(wire.back() ^ 0x5A);
    line_.PeerWrite(wire);
  }

  void Step(pc::Machine& machine) {
    const std::uint8_t op = script_.Byte();
    switch (op & 0x0F) {
      case 0:
        seq_ = 0;
        line_.PeerWriteByte(0x05);
        break;
      case 1: {
        // windowSend 1, then windowReceive, blockSize and checkMethod from
        // the script, two option bytes, the default quote set, then
        // downloadResume from the script, uploadResume 0, fileInfo 1; a
        // flag byte cuts the packet short.
        const char w = static_cast<char>(script_.Byte()), b = static_cast<char>(script_.Byte());
        const char c = static_cast<char>(script_.Byte()), r = static_cast<char>(script_.Byte());
        std::string p = std::string("+\x01") + w + b + c + "\x01" + std::string(1, '\0') +
                        std::string("\x14\x00\xD4\x00\x00\x00\x00\x00", 8) + r + std::string(1, '\0') + "\x01";
        const std::uint8_t cut = script_.Byte();
        if (cut & 1) p.resize(cut % 18);
        Packet(op, p);
        break;
      }
      case 2: {
        static constexpr char kDirections[] = "DUXD", kTypes[] = "BAZB";
        const std::uint8_t kind = script_.Byte();
        std::string name = script_.Bytes(script_.Byte() % 24);
        std::string upper = name;
        for (char& c : upper) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
        if (upper.find("KEEP") != std::string::npos) named_keep_ = true;
        // Names that match no other way: the scratch folder's own files.
        if ((kind & 0x30) == 0x10) name = "UP.TXT";
        if ((kind & 0x30) == 0x20) name = "PART.BIN";
        Packet(op, std::string("T") + kDirections[kind & 3] + kTypes[(kind >> 2) & 3] + name);
        break;
      }
      case 3: {
        const std::size_t n = static_cast<std::size_t>(script_.Byte()) * 4 + 1;
        std::string d = "N";
        for (std::size_t i = 0; i < n && d.size() <= 1024; ++i) d.push_back(static_cast<char>(i * 7 + seq_));
        Packet(op, d);
        break;
      }
      case 4: Packet(op, "TC"); break;
      case 5: Packet(op, "TI\x01\x02 size " + std::to_string(script_.Byte() * 256 + script_.Byte())); break;
      case 6: Packet(op, script_.Bytes(script_.Byte() * 5)); break;
      case 7: {
        const vanto::BPlus& b = *app_->bplus;
        const int d = b.sendSlot[b.oldestSlot].seq;
        line_.PeerWrite(std::string{'\x10', static_cast<char>('0' + d)});
        seq_ = d;
        break;
      }
      case 8: line_.PeerWrite(std::string{'\x10', static_cast<char>('0' + script_.Byte() % 10)}); break;
      case 9: line_.PeerWriteByte(0x15); break;
      case 10: line_.PeerWrite("\x10;"); break;
      case 11: line_.PeerWrite(script_.Bytes(script_.Byte())); break;
      case 12: {
        const std::uint16_t kKeys[] = {pc::key::kEsc, pc::key::Char('y'), pc::key::Char('n'),
                                                  pc::key::kEnter};
        machine.keyboard().Push(kKeys[script_.Byte() & 3]);
        break;
      }
      case 13: quiet_until_ = clock_.Now() + script_.Byte() * 100 * pc::kMillisecond; break;
      case 14: {
        const bool up = line_.Inputs().dcd;
        line_.SetCarrier(!up);
        break;
      }
      case 15: Packet(op, "F" + script_.Bytes(script_.Byte() % 32)); break;
    }
  }

  pc::SimClock& clock_;
  pc::LoopbackLine& line_;
  Script& script_;
  pc::Nanos patience_;
  vanto::App* app_ = nullptr;
  static constexpr pc::Nanos kStall = 5 * pc::kSecond;
  pc::Nanos dry_since_ = 0;
  pc::Nanos quiet_until_ = 0;
  std::size_t last_pending_ = 0;
  pc::Nanos moved_at_ = 0;
  int seq_ = 0;
  bool named_keep_ = false;
};

inline void CheckLayer(const vanto::BPlus& b) {
  Check(b.rxLength >= 0 && b.rxLength <= vanto::BPlus::kRxBufferSize);
  Check(b.outstanding >= 0 && b.outstanding <= 2);
  Check(b.oldestSlot >= 0 && b.oldestSlot < 3 && b.nextSlot >= 0 && b.nextSlot < 3);
  Check(b.sendWindow == 1 || b.sendWindow == 2);
  Check(b.packetSize >= 128 && b.packetSize <= 1024 && b.packetSize % 128 == 0);
  Check(b.errorCode <= 3);
  Check(b.seqNum >= 0 && b.seqNum <= 9);
}

inline void RunInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  const std::uint8_t options = data[0];
  Script script(data + 1, size - 1);

  const std::filesystem::path& root = Scratch();
  const std::filesystem::path dir = root / "C";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(root, ec))
    std::filesystem::remove_all(entry.path(), ec);
  std::filesystem::create_directory(dir, ec);
  const std::string keep = "kept as it was";
  WriteHostFile(dir / "UP.TXT", std::string(700, 'u'));
  WriteHostFile(dir / "PART.BIN", std::string(300, 'p'));
  WriteHostFile(dir / "KEEP.DAT", keep);

  pc::SimClock clock;
  pc::LoopbackLine line;
  line.SetCarrier(true);
  ScriptWorld world(clock, line, script, (options & 1) ? 40 * pc::kSecond : 3 * pc::kSecond);
  auto files = host::MakeHostFiles();
  pc::DosFileSystem dos(*files);
  Check(dos.Mount('C', dir.string()) == pc::kDosOk);
  pc::MachineConfig config;
  config.com[0] = &line;
  config.dos = &dos;
  pc::Machine machine(clock, world, config);
  vanto::App app(machine, {});
  world.set_app(&app);

  pc::RunProgram(machine.exits(), [&] {
    static constexpr std::uint16_t kBauds[4] = {2400, 1200, 300, 0};
    app.serial->Init();
    app.popups->Init();
    app.transferWindow->Init();
    app.bplus->Init();
    app.transfer->Init();
    Check(app.serial->OpenPort(1));
    app.settings.baud = kBauds[(options >> 1) & 3];
    app.settings.noise = false;
    vanto::SerialDriver& serial = *app.serial;
    for (;;) {
      if (serial.ByteAvailable()) {
        app.ProcessIncomingByte(serial.GetByte());
        CheckLayer(*app.bplus);
        Check(!app.transferWindow->transferWindowOpen);
      } else {
        machine.Yield();
      }
    }
  });

  // Nothing left the drive, and a file no transfer named is untouched.
  for (const auto& entry : std::filesystem::directory_iterator(root, ec)) Check(entry.path() == dir);
  if (!world.named_keep()) Check(ReadHostFile(dir / "KEEP.DAT") == keep);
}

}  // namespace transfer_fuzz
