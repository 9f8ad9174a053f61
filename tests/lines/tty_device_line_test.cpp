/*
 * Checks the line that drives a real serial device, in two layers. The first tests need no device:
 * they convert between UART settings (a divisor of 115200 bits per second, data bits, parity, stop
 * bits) and termios speeds and control flags, in both directions. The later ones open a
 * pseudo-terminal by its path, with the test reading and writing the master side and inspecting
 * the settings through its own slave descriptor. The order matters there: the settings are saved
 * before the line opens and compared after it is destroyed.
 */
#include "host/lines/tty_device_line.h"

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "host/lines/tty_settings.h"
#include "line_test_util.h"

namespace host {
namespace {

using testing::Drain;
using testing::PumpUntil;
using testing::WriteAll;

TEST(TtySettings, NearestStandardSpeedForTheDivisor) {
  // The rate is 115200 / divisor, and nearness is judged by ratio. Divisor 4 gives 28800: 38400 is
  // 1.33 times that, while 28800 is 1.5 times 19200, so 38400 wins although both are 9600 away.
  // Divisor 65535 gives about 2 bits per second and ends at the slowest speed, 50.
  const std::pair<std::uint16_t, std::uint32_t> cases[] = {
      {1, 115200}, {2, 57600}, {3, 38400}, {4, 38400},  // 28800 is nearer 38400 by ratio
      {5, 19200},  {6, 19200}, {12, 9600}, {48, 2400}, {96, 1200},
      {384, 300},  {857, 134}, {1047, 110}, {2304, 50}, {65535, 50},
  };
  for (const auto& [divisor, bps] : cases) {
    pc::LineSettings s;
    s.divisor = divisor;
    EXPECT_EQ(NearestTtySpeed(s.bits_per_second()).bps, bps) << "divisor " << divisor;
  }
  // bps is the plain number, code the B constant that the termios calls take.
  EXPECT_EQ(NearestTtySpeed(9600).code, static_cast<speed_t>(B9600));
}

TEST(TtySettings, FramingMapsOntoControlFlags) {
  struct Case {
    int data_bits;
    char parity;
    int stop_bits;
    tcflag_t want;
  };
  // Mark and space parity both need CMSPAR; PARODD then tells them apart, set for mark and clear
  // for space.
  const Case cases[] = {
      {8, 'N', 1, CS8},
      {7, 'E', 1, CS7 | PARENB},
      {7, 'O', 2, CS7 | PARENB | PARODD | CSTOPB},
      {6, 'M', 1, CS6 | PARENB | PARODD | CMSPAR},
      {5, 'S', 2, CS5 | PARENB | CMSPAR | CSTOPB},
  };
  const tcflag_t framing = CSIZE | PARENB | PARODD | CSTOPB | CMSPAR;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.data_bits << c.parity << c.stop_bits);
    termios t{};
    cfmakeraw(&t);
    t.c_cflag |= framing;  // whatever was there before must go
    pc::LineSettings s;
    s.divisor = 48;
    s.data_bits = c.data_bits;
    s.parity = c.parity;
    s.stop_bits = c.stop_bits;
    ApplyLineSettings(t, s);
    // The mask leaves out the other control flags, such as the speed bits Linux keeps in the same
    // word.
    EXPECT_EQ(t.c_cflag & framing, c.want);
    EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B2400));
    EXPECT_EQ(cfgetispeed(&t), static_cast<speed_t>(B2400));
  }
  // A divisor of 0 stops the UART; the device keeps its speed.
  termios t{};
  cfsetospeed(&t, B1200);
  pc::LineSettings stopped;
  stopped.divisor = 0;
  ApplyLineSettings(t, stopped);
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B1200));
}

TEST(TtySettings, TheDevicesOwnSettingsReadAsTheUartWouldHoldThem) {
  struct Case {
    speed_t speed;
    tcflag_t flags;
    std::uint16_t divisor;
    int data_bits;
    char parity;
    int stop_bits;
  };
  // Divisors are 115200 / speed as a whole number: 110 gives 1047.27, so 1047. 230400 would need a
  // half, so it becomes 1, and B0 becomes 12, which is 9600.
  const Case cases[] = {
      {B9600, CS8, 12, 8, 'N', 1},
      {B2400, CS7 | PARENB, 48, 7, 'E', 1},
      {B300, CS7 | PARENB | PARODD | CSTOPB, 384, 7, 'O', 2},
      {B110, CS8, 1047, 8, 'N', 1},
      {B57600, CS6 | PARENB | PARODD | CMSPAR, 2, 6, 'M', 1},
      {B115200, CS5 | PARENB | CMSPAR | CSTOPB, 1, 5, 'S', 2},
      {B230400, CS8, 1, 8, 'N', 1},  // beyond the UART: its fastest
      {B0, CS8, 12, 8, 'N', 1},      // no speed: the UART's own
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.divisor);
    termios t{};
    cfmakeraw(&t);
    // The old size must be cleared first: cfmakeraw has set CS8, whose bits include those of CS7,
    // so adding CS7 on top would still read as eight bits.
    t.c_cflag = (t.c_cflag & ~(CSIZE | PARENB | PARODD | CSTOPB | CMSPAR)) | c.flags;
    cfsetospeed(&t, c.speed);
    const pc::LineSettings s = ReadLineSettings(t);
    EXPECT_EQ(s.divisor, c.divisor);
    EXPECT_EQ(s.data_bits, c.data_bits);
    EXPECT_EQ(s.parity, c.parity);
    EXPECT_EQ(s.stop_bits, c.stop_bits);
    // These two can't come back unchanged: divisor 1 writes 115200 and divisor 12 writes 9600.
    if (c.speed == B0 || c.speed == B230400) continue;
    // Written back, the same settings give the same device settings.
    termios back = t;
    ApplyLineSettings(back, s);
    EXPECT_EQ(cfgetospeed(&back), c.speed);
    EXPECT_EQ(back.c_cflag & (CSIZE | PARENB | PARODD | CSTOPB | CMSPAR), c.flags);
  }
}

// A pseudo-terminal pair stands in for the device: the line opens the
// terminal side by its path, the test plays the far end on the master.
class TtyDeviceLineTest : public ::testing::Test {
 protected:
  // Saves the terminal's settings before a line has touched them. The slave descriptor stays open
  // for the whole test, so the settings can still be read after the line has closed its own.
  void SetUp() override {
    ASSERT_EQ(openpty(&master_, &slave_, name_, nullptr, nullptr), 0);
    tcgetattr(slave_, &before_);
  }
  void TearDown() override {
    close(master_);
    close(slave_);
  }

  // Pumps the line and gathers what comes out at the master until at least `want` bytes are there.
  // The zero poll timeout keeps read from blocking while the line still has bytes to write. If
  // they never all arrive, the shorter string is returned for the caller's comparison to fail on.
  std::string ReadMaster(std::size_t want, HostLine& line) {
    std::string got;
    PumpUntil(line, [&] {
      char buffer[256];
      pollfd p{master_, POLLIN, 0};
      while (poll(&p, 1, 0) == 1 && (p.revents & POLLIN)) {
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) break;
        got.append(buffer, static_cast<std::size_t>(n));
      }
      return got.size() >= want;
    }, master_);
    return got;
  }

  int master_ = -1, slave_ = -1;
  char name_[256] = {};
  termios before_{};
};

TEST_F(TtyDeviceLineTest, ConfiguresTheDeviceAndRestoresItAfterwards) {
  // Echo must be on to begin with, or finding it on again at the end would prove nothing about
  // restoring.
  ASSERT_TRUE(before_.c_lflag & ECHO);
  {
    // The inner block ends the line's life before the settings are read again; its destruction is
    // what puts them back.
    TtyDeviceLine line(name_);
    std::string error;
    ASSERT_TRUE(line.Open(error)) << error;
    EXPECT_EQ(line.Describe(), name_);
    pc::LineSettings s;
    s.divisor = 48;
    s.data_bits = 7;
    s.parity = 'M';
    s.stop_bits = 2;
    line.Configure(s);

    termios now{};
    ASSERT_EQ(tcgetattr(slave_, &now), 0);
    EXPECT_EQ(cfgetospeed(&now), static_cast<speed_t>(B2400));
    // A pty keeps eight data bits and no parity whatever is asked; what it
    // does keep shows the settings went through.
    EXPECT_TRUE(now.c_cflag & CSTOPB);
    EXPECT_TRUE(now.c_cflag & PARODD);
    EXPECT_TRUE(now.c_cflag & CMSPAR);
    EXPECT_TRUE(now.c_cflag & CLOCAL);
    // With these off, input is not echoed, not held back until a line is complete, and Ctrl-C
    // arrives as a byte instead of raising a signal.
    EXPECT_FALSE(now.c_lflag & (ECHO | ICANON | ISIG));
    EXPECT_FALSE(now.c_iflag & (ICRNL | IXON));
    EXPECT_FALSE(now.c_oflag & OPOST);
  }
  termios after{};
  ASSERT_EQ(tcgetattr(slave_, &after), 0);
  EXPECT_EQ(after.c_lflag, before_.c_lflag);
  EXPECT_EQ(after.c_iflag, before_.c_iflag);
  EXPECT_EQ(after.c_oflag, before_.c_oflag);
  // Of the control settings only the speed is compared; the other three flag words must match in
  // full.
  EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before_));
}

TEST_F(TtyDeviceLineTest, OpeningKeepsTheSpeedAndFramingTheDeviceHas) {
  // Set through the test's own descriptor before the line opens, so the line finds a device
  // already at 2400 with two stop bits.
  termios set = before_;
  cfsetospeed(&set, B2400);
  cfsetispeed(&set, B2400);
  set.c_cflag |= CSTOPB;
  ASSERT_EQ(tcsetattr(slave_, TCSANOW, &set), 0);
  TtyDeviceLine line(name_);
  std::string error;
  ASSERT_TRUE(line.Open(error)) << error;
  const auto initial = line.InitialSettings();
  // Asserted first because the value is optional and is dereferenced below; 115200 / 2400 gives
  // the 48.
  ASSERT_TRUE(initial);
  EXPECT_EQ(initial->divisor, 48);
  EXPECT_EQ(initial->stop_bits, 2);
  termios now{};
  ASSERT_EQ(tcgetattr(slave_, &now), 0);
  EXPECT_EQ(cfgetospeed(&now), static_cast<speed_t>(B2400));  // not the UART's 9600
  EXPECT_TRUE(now.c_cflag & CSTOPB);
  EXPECT_FALSE(now.c_lflag & (ECHO | ICANON));  // raw all the same
}

TEST_F(TtyDeviceLineTest, BytesPassUntranslatedBothWays) {
  TtyDeviceLine line(name_);
  std::string error;
  ASSERT_TRUE(line.Open(error)) << error;
  line.SetOutputs(true, true);  // a pty has no modem lines: must not matter
  // No modem lines to read on a pty: they count as up.
  line.Pump();
  EXPECT_TRUE(line.Inputs().dcd);
  EXPECT_TRUE(line.Inputs().cts);

  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  // All 256 values include CR, XON, XOFF and the signal characters, which a terminal not in raw
  // mode would translate or swallow.
  ASSERT_EQ(write(master_, all.data(), all.size()), static_cast<ssize_t>(all.size()));
  std::string got;
  ASSERT_TRUE(PumpUntil(line, [&] {
    Drain(line, got);
    return got.size() >= all.size();
  }, master_));
  EXPECT_EQ(got, all);

  WriteAll(line, all);
  EXPECT_EQ(ReadMaster(all.size(), line), all);
}

TEST(TtyDeviceLine, OpenFailuresGiveTheHostsReason) {
  // The second path does open, but the terminal calls on it fail, so Open has to report errors
  // from the steps after opening as well.
  const std::pair<const char*, const char*> cases[] = {
      {"/nonexistent/ttyS9", "No such file or directory"},
      {"/dev/null", "Inappropriate ioctl for device"},  // not a terminal
  };
  for (const auto& [path, reason] : cases) {
    TtyDeviceLine line(path);
    std::string error;
    EXPECT_FALSE(line.Open(error)) << path;
    EXPECT_EQ(error, reason);
    EXPECT_FALSE(line.Inputs().dcd);
  }
}

}  // namespace
}  // namespace host
