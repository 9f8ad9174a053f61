// VANTO as a user has it in its window: the real program with the window
// display on a bare X server, keys typed with xdotool, the real host
// simulator on the modem's line.  What the window shows is compared pixel
// for pixel with the F12 screenshots, and those with the machine's own
// frame: its text read back with the card's font, a picture with the GIF
// file it came from.  Closing the window ends the program through its exit
// routines, which give the serial port back as they found it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/app.h"
#include "host/runner/host_runner.h"
#include "host/screenshot/frame_image.h"
#include "host/screenshot/png_file.h"
#include "pc/machine.h"
#include "pc/program.h"
#include "screen_text.h"
#include "x_session.h"

namespace {

namespace fs = std::filesystem;
using vanto::test::Eventually;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The host simulator on a free port, a phone book naming it "demo", and a
// folder for VANTO's drive C:.  Its picture library holds one 320x200 GIF.
class Simulator {
 public:
  Simulator() {
    std::string pattern = (fs::temp_directory_path() / "vanto-window-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    dir_ = pattern;
    fs::create_directories(dir_ / "pictures");
    fs::create_directories(dir_ / "c");
    fs::copy_file(VANTO_PICTURE_320X200, dir_ / "pictures" / "320X200.GIF");
    const std::string log = (dir_ / "hostsim.log").string();
    const std::string pictures = "--pictures=" + (dir_ / "pictures").string();
    const std::string data = "--data=" + (dir_ / "service").string();
    pid_ = fork();
    if (pid_ == 0) {
      // The simulator goes with the tests, however they end.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, 2);
      execl(VANTO_HOSTSIM_EXE, VANTO_HOSTSIM_EXE, "--port=0", pictures.c_str(), data.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    if (pid_ < 0) return;
    const std::string prefix = "listening on 127.0.0.1:";
    Eventually([&] {
      const std::string log = Slurp(dir_ / "hostsim.log");
      const auto at = log.find(prefix);
      if (at == std::string::npos) return false;
      auto end = at + prefix.size();
      while (end < log.size() && std::isdigit(static_cast<unsigned char>(log[end]))) ++end;
      port_ = log.substr(at + prefix.size(), end - at - prefix.size());
      return !port_.empty();
    });
    std::ofstream(dir_ / "phonebook.txt") << "demo 127.0.0.1:" << port_ << "\n";
  }
  ~Simulator() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  const fs::path& dir() const { return dir_; }
  bool ready() const { return !port_.empty(); }

 private:
  fs::path dir_;
  pid_t pid_ = -1;
  std::string port_;
};

// What the program leaves of the serial port and the interrupt controller.
struct PortState {
  std::uint8_t pic_mask = 0, ier = 0, mcr = 0;
  pc::FarProc vector{};  // IRQ4's, COM1's interrupt
  bool operator==(const PortState&) const = default;
};

PortState ReadPorts(pc::Machine& m) {
  return {m.In8(0x21), m.In8(0x3F9), m.In8(0x3FC), m.GetVector(0x0C)};
}

// The picture's place in the window: scaled by a whole number of rows, as
// wide as the monitor's 4:3 shape makes it, centred.
struct Placement {
  int x = 0, y = 0, w = 0, h = 0, k = 0;
};

Placement PlaceIn(const host::RgbImage& window, int width, int height) {
  Placement p;
  for (p.k = window.height / height; p.k >= 1; --p.k) {
    p.h = p.k * height;
    p.w = (p.h * 4 + 1) / 3;
    if (p.w < width) p.k = 0;  // it would drop columns, and fewer rows only narrow it
    if (p.w <= window.width || p.k == 0) break;
  }
  p.x = (window.width - p.w) / 2;
  p.y = (window.height - p.h) / 2;
  return p;
}

const std::uint8_t* At(const host::RgbImage& image, int x, int y) {
  return &image.rgb[static_cast<std::size_t>((y * image.width + x) * 3)];
}

bool SamePixel(const std::uint8_t* a, const std::uint8_t* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

// The picture pixels that the window does not show as they are: every
// window pixel of the picture's place is to show the picture pixel it
// scales (each row repeated k times, each column picked by nearest
// neighbour, none dropped), and the window is black around it.  A window
// pixel outside the place that is not black counts as (-1, -1).
struct Mismatches {
  bool fits = false;
  std::set<std::pair<int, int>> pixels;
};

Mismatches Compare(const host::RgbImage& window, const host::RgbImage& picture) {
  Mismatches m;
  if (window.width <= 0 || picture.width <= 0) return m;
  const Placement p = PlaceIn(window, picture.width, picture.height);
  if (p.k < 1 || p.w < picture.width || p.w > window.width) return m;
  m.fits = true;
  const std::uint8_t black[3] = {0, 0, 0};
  for (int y = 0; y < window.height; ++y)
    for (int x = 0; x < window.width; ++x) {
      const bool inside = x >= p.x && x < p.x + p.w && y >= p.y && y < p.y + p.h;
      const int px = inside ? static_cast<int>(static_cast<std::int64_t>(x - p.x) * picture.width / p.w) : -1;
      const int py = inside ? (y - p.y) / p.k : -1;
      if (!SamePixel(At(window, x, y), inside ? At(picture, px, py) : black)) m.pixels.insert({px, py});
    }
  return m;
}

::testing::AssertionResult WindowShows(const host::RgbImage& window, const host::RgbImage& picture) {
  const Mismatches m = Compare(window, picture);
  if (!m.fits)
    return ::testing::AssertionFailure() << "a " << picture.width << "x" << picture.height
                                         << " picture does not fit a " << window.width << "x"
                                         << window.height << " window whole";
  if (m.pixels.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << m.pixels.size() << " pixels differ, the first at "
                                       << m.pixels.begin()->first << "," << m.pixels.begin()->second;
}

// All of `m` lies in the lower scan lines of one text cell: where the
// cursor blinks.
bool OnlyTheCursor(const Mismatches& m) {
  if (m.pixels.empty() || m.pixels.begin()->first < 0) return false;
  const auto [x0, y0] = *m.pixels.begin();
  for (const auto& [x, y] : m.pixels)
    if (x / 9 != x0 / 9 || y / 16 != y0 / 16 || y % 16 < 12) return false;
  return true;
}

// The picture back from the window: the first window pixel of each.
host::RgbImage Unscale(const host::RgbImage& window, int width, int height) {
  host::RgbImage picture;
  const Placement p = PlaceIn(window, width, height);
  if (p.k < 1 || p.w > window.width) return picture;
  picture.width = width;
  picture.height = height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int wx = p.x + static_cast<int>((static_cast<std::int64_t>(x) * p.w + width - 1) / width);
      const std::uint8_t* c = At(window, wx, p.y + y * p.k);
      picture.rgb.insert(picture.rgb.end(), c, c + 3);
    }
  return picture;
}

// A GIF file as an independent decoder (ImageMagick) reads it.
host::RgbImage Decoded(const fs::path& gif) {
  const fs::path png = fs::path(gif).replace_extension(".png");
  vanto::test::RunShell("convert " + vanto::test::ShellQuote(gif.string()) + " -define png:color-type=2 PNG24:" +
                        vanto::test::ShellQuote(png.string()));
  host::RgbImage image;
  std::string error;
  host::ReadPngFile(png.string(), image, error);
  return image;
}

bool SameImage(const host::RgbImage& a, const host::RgbImage& b) {
  return a.width == b.width && a.height == b.height && a.rgb == b.rgb;
}

// A program of the machine that sets a graphics mode through the video
// BIOS, fills the screen with a pattern of every colour the mode has, keeps
// the frame the card then shows, and waits for Esc.
struct Painter {
  std::uint8_t mode = 0x13;
  std::atomic<bool> drawn{false};
  host::RgbImage frame;

  int operator()(pc::Machine& m) {
    return pc::RunProgram(m.exits(), [&] { Run(m); });
  }

  void Run(pc::Machine& m) {
    pc::Registers r;
    r.ax = mode;
    m.Interrupt(0x10, r);
    pc::Frame shown;
    m.video().Render(shown);
    const int w = shown.width, h = shown.height;
    const auto colour = [&](int x, int y) { return static_cast<std::uint8_t>((x / 5 + (y / 5) * 7) & 0xFF); };
    if (mode == 0x13) {
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) m.memory().Write8(0xA0000 + static_cast<std::uint32_t>(y * w + x), colour(x, y));
    } else {
      // Planar: one plane at a time through the sequencer's map mask.
      for (int plane = 0; plane < 4; ++plane) {
        m.Out8(0x3C4, 0x02);
        m.Out8(0x3C5, static_cast<std::uint8_t>(1 << plane));
        for (int y = 0; y < h; ++y)
          for (int x = 0; x < w; x += 8) {
            std::uint8_t bits = 0;
            for (int i = 0; i < 8; ++i) bits |= ((colour(x + i, y) >> plane) & 1) << (7 - i);
            m.memory().Write8(0xA0000 + static_cast<std::uint32_t>(y * (w / 8) + x / 8), bits);
          }
      }
      m.Out8(0x3C4, 0x02);
      m.Out8(0x3C5, 0x0F);
    }
    m.video().Render(shown);
    frame = host::ImageOf(shown);
    drawn = true;
    while (m.ReadKey() != 0x011B) {
    }
  }
};

class VantoWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string missing = vanto::test::MissingXTools(); !missing.empty()) GTEST_SKIP() << missing;
    x_ = std::make_unique<vanto::test::XServer>();
    if (!x_->ready()) GTEST_SKIP() << "Xvfb did not start";
    ASSERT_TRUE(sim_.ready()) << "the host simulator did not start\n" << Slurp(sim_.dir() / "hostsim.log");
    // A machine of the build servers has no sound card.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }

  void TearDown() override {
    if (thread_.joinable()) {
      if (!done_ && window_) x_->Close(window_);
      thread_.join();
    }
  }

  // `program` as `name` in its window, with the modem on COM1 and the
  // simulator in its phone book; returns once the window is there.
  void Start(const std::string& name, const host::MachineProgram& program) {
    const std::string c = (sim_.dir() / "c").string();
    args_ = {name,
             "--display=sdl",
             "--com1=modem",
             "--phonebook=" + (sim_.dir() / "phonebook.txt").string(),
             "--drive=C:" + c,
             "--screenshots=" + c,
             "--screenshot-at-exit=" + (sim_.dir() / "last.png").string()};
    thread_ = std::thread([this, name, program] {
      std::vector<char*> argv;
      for (std::string& a : args_) argv.push_back(a.data());
      argv.push_back(nullptr);
      exit_code_ = host::RunOnHost(name, static_cast<int>(args_.size()), argv.data(), program,
                                   {{"VANTO.EXE", vanto::VantoMain}});
      done_ = true;
    });
    std::string title;
    for (const char ch : name) title += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    ASSERT_TRUE(Eventually([&] { return done_ || (window_ = vanto::test::FindWindow(title)) != 0; }));
    ASSERT_FALSE(done_) << name << " ended at once, exit code " << exit_code_;
  }

  // VANTO, until its status line is drawn.  What it leaves of the serial
  // port is kept for the end.
  void StartVanto() {
    Start("vanto", [this](pc::Machine& m, std::vector<std::string> arguments) {
      before_ = ReadPorts(m);
      const int code = vanto::VantoMain(m, std::move(arguments));
      after_ = ReadPorts(m);
      return code;
    });
    ASSERT_TRUE(WaitForText("VT100/52")) << Text();
  }

  host::RgbImage Capture() { return x_->Capture(window_); }

  // The text screen the window shows.
  std::string Text() {
    const host::RgbImage screen = Unscale(Capture(), 720, 400);
    return screen.width ? vanto::test::ScreenText(screen).All() : "(no text screen)";
  }
  bool WaitForText(const std::string& text, int seconds = 20) {
    return Eventually([&] { return Text().find(text) != std::string::npos; }, seconds);
  }
  void Type(const std::string& text) { vanto::test::Type(window_, text); }
  void Keys(const std::string& keys) { vanto::test::Keys(window_, keys); }

  // F12 once; the screenshot it wrote, read back.
  bool Screenshot(host::RgbImage& image) {
    ++shots_;
    char name[32];
    std::snprintf(name, sizeof name, "vanto-%04d.png", shots_);
    const fs::path path = sim_.dir() / "c" / name;
    Keys("F12");
    std::string error;
    return Eventually([&] { return fs::exists(path) && host::ReadPngFile(path.string(), image, error); });
  }

  // F12 shows what the window shows.  Where a cursor blinks, the window
  // looked at just after the screenshot may show it in the other phase;
  // where a clock ticks, that try proves nothing and is made again.
  ::testing::AssertionResult ScreenshotShowsTheWindow(host::RgbImage& shot, bool cursor_blinks = false) {
    ::testing::AssertionResult last = ::testing::AssertionFailure();
    for (int attempt = 0; attempt < 10; ++attempt) {
      if (!Screenshot(shot)) return ::testing::AssertionFailure() << "F12 wrote no screenshot";
      const host::RgbImage window = Capture();
      const Mismatches m = Compare(window, shot);
      if (m.fits && (m.pixels.empty() || (cursor_blinks && OnlyTheCursor(m))))
        return ::testing::AssertionSuccess();
      last = WindowShows(window, shot);
    }
    return last;
  }

  // Closes the window and waits for the program's end.
  void CloseWindow() {
    ASSERT_TRUE(x_->Close(window_));
    ASSERT_TRUE(Eventually([&] { return done_.load(); })) << "VANTO did not end";
    thread_.join();
  }

  std::unique_ptr<vanto::test::XServer> x_;
  Simulator sim_;
  std::vector<std::string> args_;
  std::thread thread_;
  std::atomic<bool> done_{false};
  std::atomic<int> exit_code_{-99};
  unsigned long window_ = 0;
  PortState before_, after_;
  int shots_ = 0;
};

TEST_F(VantoWindow, TheTextScreenAndItsScreenshotAreTheSameAndClosingEndsTheProgram) {
  StartVanto();
  // The window opens at twice the text screen's rows, 4:3.
  const host::RgbImage window = Capture();
  EXPECT_EQ(window.width, 1067);
  EXPECT_EQ(window.height, 800);

  host::RgbImage shot;
  ASSERT_TRUE(ScreenshotShowsTheWindow(shot, true));
  // The screenshot is the card's own 720x400 text screen.
  ASSERT_EQ(shot.width, 720);
  ASSERT_EQ(shot.height, 400);
  const vanto::test::ScreenText text(shot);
  EXPECT_EQ(text.Read(24, 0, 8), " 9600 N8") << text.All();
  EXPECT_TRUE(text.Shows("[Home] for Menu")) << text.All();
  // Told in the window's title, never on the machine's screen.
  EXPECT_NE(vanto::test::WindowName(window_).find("screenshot " + (sim_.dir() / "c").string() + "/vanto-"),
            std::string::npos)
      << vanto::test::WindowName(window_);

  // The modem answers what is typed.
  Type("AT\r");
  ASSERT_TRUE(WaitForText("OK")) << Text();

  CloseWindow();
  EXPECT_EQ(exit_code_, 0);
  EXPECT_EQ(after_, before_) << "the port and its interrupt as before the program";
  // The last screen, written at the end, is VANTO's.
  host::RgbImage last;
  std::string error;
  ASSERT_TRUE(host::ReadPngFile((sim_.dir() / "last.png").string(), last, error)) << error;
  EXPECT_TRUE(vanto::test::ScreenText(last).Shows("[Home] for Menu"));
}

TEST_F(VantoWindow, ACallGoesOnAcrossTheMachinesDosPromptAndShowsAPicture) {
  StartVanto();
  Type("ATDS=demo\r");
  ASSERT_TRUE(WaitForText("Press Enter to log on.")) << Text();
  Type("\r");
  ASSERT_TRUE(WaitForText("User ID:")) << Text();
  Type("guest\r");
  ASSERT_TRUE(WaitForText("Password:")) << Text();
  Type("demo\r");
  ASSERT_TRUE(WaitForText("Enter choice !")) << Text();

  // Alt-A: the machine's own DOS prompt, in the window.
  Keys("alt+a");
  ASSERT_TRUE(WaitForText("C:\\>")) << Text();
  Type("VER\r");
  ASSERT_TRUE(WaitForText("Version")) << Text();
  // Text typed beyond ASCII arrives in code page 437 (e acute is 82h).
  Type("ECHO caf\u00e9\r");
  ASSERT_TRUE(WaitForText("caf\x82\n")) << Text();
  Type("EXIT\r");
  ASSERT_TRUE(WaitForText("[Home] for Menu")) << Text();
  EXPECT_TRUE(WaitForText("Enter choice !")) << "the screen as it was\n" << Text();

  // The call is still up: the host answers.
  Type("8\r");
  ASSERT_TRUE(WaitForText("320X200.GIF")) << Text();

  // A picture from the host, in its own mode, in the window as the GIF
  // file has it (the card's colours have six bits a component).
  Type("1\r");
  const auto six_bits = [](host::RgbImage image) {
    for (std::uint8_t& c : image.rgb) c >>= 2;
    return image;
  };
  const host::RgbImage gif = six_bits(Decoded(sim_.dir() / "pictures" / "320X200.GIF"));
  ASSERT_EQ(gif.width, 320);
  ASSERT_TRUE(Eventually([&] { return SameImage(six_bits(Unscale(Capture(), 320, 200)), gif); }))
      << "the window never showed the picture\n" << Text();
  host::RgbImage shot;
  ASSERT_TRUE(ScreenshotShowsTheWindow(shot));
  EXPECT_EQ(shot.width, 320);
  EXPECT_EQ(shot.height, 200);
  EXPECT_TRUE(SameImage(six_bits(shot), gif)) << "the screenshot is the picture";
  // Enter leaves the picture; the text screen comes back, asking whether
  // to keep the capture.
  Type("\r");
  ASSERT_TRUE(WaitForText("GIF capture file name")) << Text();
  Type("\r");
  ASSERT_TRUE(WaitForText("[Home] for Menu")) << Text();

  CloseWindow();
  EXPECT_EQ(exit_code_, 0);
  EXPECT_EQ(after_, before_) << "the port and its interrupt as before the program";
}

// What a user pastes into the window: Shift-Insert the clipboard, the
// middle button the X selection (xclip owns them, as another program on
// the display would), each typed as keys: more than the keyboard buffer's
// fifteen, line ends as Enter, code page 437 (e acute is 82h).
TEST_F(VantoWindow, ShiftInsertAndTheMiddleButtonPasteAsTyping) {
  if (!vanto::test::HaveProgram("xclip")) GTEST_SKIP() << "xclip missing (scripts/deps.sh test installs it)";
  StartVanto();
  Keys("alt+a");
  ASSERT_TRUE(WaitForText("C:\\>")) << Text();
  const auto own = [](const std::string& selection, const std::string& text) {
    vanto::test::RunShell("printf %s " + vanto::test::ShellQuote(text) + " | xclip -selection " + selection +
                          " -i >/dev/null 2>&1");
  };
  own("clipboard", "echo from-the-clipboard-abcdefghijklmnopqrstuvwxyz\necho caf\xc3\xa9-clipboard\n");
  Keys("shift+Insert");
  ASSERT_TRUE(WaitForText("\ncaf\x82-clipboard\n")) << Text();
  EXPECT_NE(Text().find("\nfrom-the-clipboard-abcdefghijklmnopqrstuvwxyz\n"), std::string::npos) << Text();

  own("primary", "echo from-the-selection\n");
  vanto::test::RunShell("xdotool mousemove --window " + std::to_string(window_) + " 200 200 click 2");
  ASSERT_TRUE(WaitForText("\nfrom-the-selection\n")) << Text();

  Type("EXIT\r");
  ASSERT_TRUE(WaitForText("[Home] for Menu")) << Text();
  CloseWindow();
  EXPECT_EQ(exit_code_, 0);
}

// Graphics modes in the window: the 4:3 shape of the monitor whatever the
// mode's pixels, whole rows, every column; the screenshot is the frame.
TEST_F(VantoWindow, GraphicsModesKeepTheMonitorsShape) {
  const struct Case {
    std::uint8_t mode;
    int width, height;          // the mode's pixels
    int window_w, window_h;     // the window it opens
  } cases[] = {
      {0x13, 320, 200, 800, 600},  // three times the rows
      {0x10, 640, 350, 933, 700},  // twice
      {0x12, 640, 480, 640, 480},  // square pixels, as they are
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << std::hex << int{c.mode});
    Painter painter;
    painter.mode = c.mode;
    Start("painter", [&painter](pc::Machine& m, std::vector<std::string>) { return painter(m); });
    ASSERT_TRUE(Eventually([&] { return painter.drawn.load(); }));
    ASSERT_TRUE(Eventually([&] { return SameImage(Unscale(Capture(), c.width, c.height), painter.frame); }))
        << "the window never showed the frame";
    const host::RgbImage window = Capture();
    EXPECT_EQ(window.width, c.window_w);
    EXPECT_EQ(window.height, c.window_h);
    host::RgbImage shot;
    ASSERT_TRUE(ScreenshotShowsTheWindow(shot));
    EXPECT_TRUE(SameImage(shot, painter.frame)) << "the screenshot is the card's frame";

    if (c.mode == 0x12) {
      // Made larger, the window shows the picture at the largest whole
      // scale that fits, centred on black.
      const std::string id = std::to_string(window_);
      vanto::test::RunShell("xdotool windowmove --sync " + id + " 0 0 windowsize --sync " + id + " 1000 1000");
      EXPECT_TRUE(Eventually([&] {
        const host::RgbImage larger = Capture();
        return larger.width == 1000 && larger.height == 1000 && WindowShows(larger, painter.frame);
      })) << WindowShows(Capture(), painter.frame);
    }
    Keys("Escape");
    ASSERT_TRUE(Eventually([&] { return done_.load(); }));
    thread_.join();
    EXPECT_EQ(exit_code_, 0);
    done_ = false;
    window_ = 0;
  }
}

}  // namespace
