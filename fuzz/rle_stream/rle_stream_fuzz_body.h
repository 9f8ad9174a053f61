// On-line RLE pictures through the whole receiving path, shared by the
// libFuzzer target and the regression test that replays saved inputs: the
// host sends ESC G H or ESC G M and the input's stream; the program takes
// it in its main loop (the terminal's hand-over, the receiver, the capture,
// the pixel writers of the chosen display adapter, the naming prompt).
//
//   byte 0   bits 0-2: the adapter: VGA, EGA, CGA, Hercules, VGA with a
//            Tseng Labs chipset, MCGA, EGA64, EGA on a monochrome display
//            bit 3: medium resolution (ESC G M)
//            bit 4: no ESC G in front: the stream goes to the terminal as
//            it is, so that its own escapes may start pictures (or none)
//            bit 5: the capture is kept under a name (else the prompt gets
//            a blank answer)
//            bit 6: Esc once byte 1 bytes of the stream are taken
//            bit 7: another key at that moment
//   byte 1   the count of stream bytes for those keys
//   then     the stream
//
// The host sends everything at once.  Once the program takes no more from
// the line (it is empty, or waits behind a full ring) the host waits 45
// seconds (a cut stream ends after two 20-second time-outs), then the
// user presses the key that leaves a picture and answers the prompt;
// two minutes later the machine is switched off, wherever the program is.
// The GIF hand-over is left out (the pictures target has it).
//
// Checks: every capture is what the receiver must keep of the stream from
// where its picture started (escape sequences dropped, a silent line read
// as zeros), a prefix of it when the picture was cut short and all of it,
// to its BEL or ending run, when it ended on its own; every file on C: is
// one of those captures; nothing outside C:; the machine ends in time.
// The hand-over may find one byte of the picture still in the UART (the
// driver's ring full), so a capture may start at either of two places.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <system_error>

#include "core/app.h"
#include "core/popups.h"
#include "fuzz/pictures/picture_fuzz_support.h"
#include "host/files/host_files.h"
#include "image/pictures.h"
#include "image/rle_decoder.h"
#include "pc/clock.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/program.h"
#include "pc/sim/loopback_line.h"
#include "serial/serial_driver.h"
#include "serial/time_services.h"
#include "term/emulator.h"
#include "video/video_output.h"

namespace rle_stream_fuzz {

using picture_fuzz_support::Check;
using picture_fuzz_support::ReadHostFile;

inline const std::filesystem::path& Scratch() {
  static const picture_fuzz_support::ScratchFolder dir("vanto-rle-stream-fuzz");
  return dir.path();
}

struct Options {
  pc::VideoConfig video;
  std::uint8_t chipset = 0;
  bool medium = false, raw = false, name = false, escape = false, otherKey = false;
  std::size_t keyAt = 0;
};

inline Options ReadOptions(std::uint8_t a, std::uint8_t b) {
  Options o;
  const picture_fuzz_support::Adapter adapter = picture_fuzz_support::AdapterFromByte(a);
  o.video = adapter.video;
  o.chipset = adapter.chipset;
  o.medium = a & 0x08;
  o.raw = a & 0x10;
  o.name = a & 0x20;
  o.escape = a & 0x40;
  o.otherKey = a & 0x80;
  o.keyAt = b;
  return o;
}

// What the receiver keeps of `from` (the line's bytes after the picture's
// hand-over, then zeros for a silent line): each byte it takes, escape
// sequences left out, up to the BEL or the run that ends the picture.
inline std::string ExpectedCapture(const std::string& from) {
  std::size_t at = 0;
  const auto next = [&]() -> std::uint8_t { return at < from.size() ? static_cast<std::uint8_t>(from[at++]) : 0; };
  const auto current = [&] {
    std::uint8_t b = next();
    if (b == vanto::rle::kEsc)
      do b = next(); while (vanto::rle::InEscape(b));
    return b;
  };
  std::string kept;
  for (;;) {
    const std::uint8_t background = current();
    kept += static_cast<char>(background);
    if (background == vanto::rle::kBel) break;
    const std::uint8_t foreground = current();
    kept += static_cast<char>(foreground);
    if (foreground == vanto::rle::kBel || foreground < 32) break;
  }
  return kept;
}

// The host and the user.
class HostWorld final : public pc::World {
 public:
  static constexpr pc::Nanos kQuietBeforeKeys = 45 * pc::kSecond;
  static constexpr pc::Nanos kRunAfterKeys = 120 * pc::kSecond;

  HostWorld(pc::SimClock& clock, pc::LoopbackLine& line, const Options& o, std::string sent)
      : clock_(clock), line_(line), o_(o), sent_(std::move(sent)) {}
  void set_app(vanto::App* app) { app_ = app; }

  // Bytes of what was sent that the program has taken from the line: not
  // waiting on the line nor in the driver's ring; `held` counts one more
  // waiting in the UART's receiver.
  std::size_t Taken(std::size_t held) const {
    if (!sentYet_) return 0;
    const std::size_t waiting = line_.pending_to_machine() + app_->serial->unread() + held;
    return waiting > sent_.size() ? 0 : sent_.size() - waiting;
  }
  std::size_t streamStart() const { return sent_.size() - stream_; }
  void set_stream_length(std::size_t n) { stream_ = n; }
  const std::string& sent() const { return sent_; }

  void AtSafePoint(pc::Machine& machine) override {
    if (!app_ || keysDone_ || !(o_.escape || o_.otherKey) || !sentYet_) return;
    if (Taken(0) < streamStart() + o_.keyAt) return;
    if (o_.otherKey) machine.keyboard().Push(pc::key::Char('z'));
    if (o_.escape) machine.keyboard().Push(pc::key::kEsc);
    keysDone_ = true;
  }

  void WaitUntil(pc::Machine& machine, pc::Nanos deadline) override {
    if (app_ && !sentYet_ && line_.pending_to_machine() == 0) {
      line_.PeerWrite(sent_);
      sentYet_ = true;
    } else if (app_ && sentYet_) {
      // The line is quiet once the program takes nothing more from it:
      // empty, or held back by a full ring while the program waits for a
      // key with the rest of a long stream unread.
      const std::size_t pending = line_.pending_to_machine();
      if (quietSince_ == 0 || pending != lastPending_) {
        quietSince_ = clock_.Now() + 1;
        lastPending_ = pending;
      }
      const pc::Nanos waited = clock_.Now() + 1 - quietSince_;
      if (!closingKeys_ && waited > kQuietBeforeKeys) {
        // Out of the picture, back to the terminal, the capture's name.
        for (const char c : std::string(o_.name ? "xKEPT" : "x")) machine.keyboard().Push(pc::key::Char(c));
        machine.keyboard().Push(pc::key::kEnter);
        closingKeys_ = true;
      }
      if (waited > kQuietBeforeKeys + kRunAfterKeys) machine.PowerOff();
    }
    clock_.SkipTo(deadline);
  }

 private:
  pc::SimClock& clock_;
  pc::LoopbackLine& line_;
  Options o_;
  std::string sent_;
  std::size_t stream_ = 0;
  vanto::App* app_ = nullptr;
  bool sentYet_ = false, keysDone_ = false, closingKeys_ = false;
  pc::Nanos quietSince_ = 0;
  std::size_t lastPending_ = 0;
};

inline void RunInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return;
  const Options o = ReadOptions(data[0], data[1]);
  const std::string stream(reinterpret_cast<const char*>(data + 2), size - 2);
  const std::string handOver = o.raw ? "" : (o.medium ? "\x1bGM" : "\x1bGH");

  const std::filesystem::path& root = Scratch();
  const std::filesystem::path dir = root / "C";
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(root, ec)) std::filesystem::remove_all(entry.path(), ec);
  std::filesystem::create_directory(dir, ec);

  pc::SimClock clock;
  pc::LoopbackLine line;
  line.SetCarrier(true);
  HostWorld world(clock, line, o, handOver + stream);
  world.set_stream_length(stream.size());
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

  // Every capture the receiver closed, checked against the stream.
  std::set<std::string> captures;
  const std::filesystem::path capture = dir / "RLECAP.$$$";
  // Where the picture in progress started; one of its bytes may still
  // have waited in the UART when the hand-over came.
  std::size_t starts[2] = {0, 0};
  bool inPicture = false;
  const auto checkCapture = [&](bool whole) {
    if (!std::filesystem::exists(capture)) return;
    const std::string kept = ReadHostFile(capture);
    bool matches = false;
    for (const std::size_t start : starts) {
      const std::string expected = ExpectedCapture(world.sent().substr(start));
      matches |= whole ? kept == expected
                       : kept.size() <= expected.size() && expected.compare(0, kept.size(), kept) == 0;
    }
    Check(matches);
    captures.insert(kept);
  };

  pc::RunProgram(machine.exits(), [&] {
    app.serial->Init();
    app.popups->Init();
    app.video->DetectVideo();
    app.time->Init();
    app.emulator->InitTerminal();
    if (o.chipset) {
      app.video->state.SetChipset(o.chipset);
      app.video->state.maxSvgaMode = vanto::svga_max::k1024x768;
    }
    Check(app.serial->OpenPort(1));
    app.settings.baud = 9600;
    app.emulator->SelectEmulation(true);
    app.pictureHooks.gifPictureHook = [] {};
    const auto receive = app.pictureHooks.rlePictureHook;
    app.pictureHooks.rlePictureHook = [&](bool highRes) {
      starts[0] = world.Taken(0);
      starts[1] = world.Taken(1);
      inPicture = true;
      const bool ended = receive(highRes);
      inPicture = false;
      const vanto::Pictures& p = *app.pictures;
      Check(p.rleHighRes == highRes);
      Check(!app.video->state.graphicsActive);
      // A capture offered for saving holds the whole picture.
      checkCapture(ended && p.rleCaptureReady);
      return ended;
    };
    for (;;) app.MainLoopPass();
  });

  // The machine went off in time: no wait of the program outran the host's.
  Check(clock.Now() < 400 * pc::kSecond);
  // A picture still waiting for its key when the machine went off.
  if (inPicture) checkCapture(false);
  // Nothing left the drive; everything on it is a capture seen above.
  for (const auto& entry : std::filesystem::directory_iterator(root, ec)) Check(entry.path() == dir);
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    Check(entry.is_regular_file());
    Check(captures.count(ReadHostFile(entry.path())) == 1);
  }
}

}  // namespace rle_stream_fuzz
