/*
 * Translates between the UART's divisor and framing and a termios structure in memory; the caller
 * moves that structure to and from the device. One speed table serves both directions: reading
 * looks for the exact code, applying takes the nearest ratio. Raw mode has to be set before the
 * framing is applied, because cfmakeraw itself selects eight data bits and turns parity off.
 */
#include "host/lines/tty_settings.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace host {
namespace {

constexpr TtySpeed kSpeeds[] = {
    {B50, 50},       {B75, 75},       {B110, 110},     {B134, 134},       {B150, 150},
    {B200, 200},     {B300, 300},     {B600, 600},     {B1200, 1200},     {B1800, 1800},
    {B2400, 2400},   {B4800, 4800},   {B9600, 9600},   {B19200, 19200},   {B38400, 38400},
    {B57600, 57600}, {B115200, 115200},
};

}  // namespace

TtySpeed NearestTtySpeed(std::uint32_t bps) {
  // Zero has no finite logarithm to compare, so it takes the slowest speed.
  if (bps == 0) return kSpeeds[0];
  const TtySpeed* best = &kSpeeds[0];
  double best_distance = HUGE_VAL;
  for (const TtySpeed& s : kSpeeds) {
    // The logarithm compares ratios: 3500 is a factor 1.37 below 4800 but 1.46 above 2400, so it
    // goes to 4800 although 2400 is fewer bits per second away.
    const double distance = std::fabs(std::log(static_cast<double>(bps) / s.bps));
    if (distance < best_distance) {
      best_distance = distance;
      best = &s;
    }
  }
  return *best;
}

pc::LineSettings ReadLineSettings(const termios& t) {
  pc::LineSettings s;
  const speed_t code = cfgetospeed(&t);
  for (const TtySpeed& speed : kSpeeds) {
    if (speed.code != code) continue;
    // Adding half the speed rounds to nearest: at a clock of 115200, 134 gives 115267 / 134 = 860,
    // where plain division would give 859.
    const std::uint32_t divisor =
        (pc::LineSettings::kUartClock + speed.bps / 2) / speed.bps;
    s.divisor = static_cast<std::uint16_t>(std::clamp<std::uint32_t>(divisor, 1, 0xFFFF));
  }
  if (code == B230400 || code == B460800) s.divisor = 1;  // beyond the UART: its fastest
  switch (t.c_cflag & CSIZE) {
    case CS5: s.data_bits = 5; break;
    case CS6: s.data_bits = 6; break;
    case CS7: s.data_bits = 7; break;
    default: s.data_bits = 8; break;
  }
  s.parity = 'N';
  if (t.c_cflag & PARENB) {
    s.parity = (t.c_cflag & PARODD) ? 'O' : 'E';
#ifdef CMSPAR
    if (t.c_cflag & CMSPAR) s.parity = (t.c_cflag & PARODD) ? 'M' : 'S';
#endif
  }
  s.stop_bits = (t.c_cflag & CSTOPB) ? 2 : 1;
  return s;
}

void MakeRawTermios(termios& t) {
  cfmakeraw(&t);
  t.c_iflag &= static_cast<tcflag_t>(~(INPCK | IXOFF | IXANY));
  t.c_cflag &= static_cast<tcflag_t>(~CRTSCTS);
  t.c_cflag |= CLOCAL | CREAD;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
}

void ApplyLineSettings(termios& t, const pc::LineSettings& s) {
  if (s.divisor != 0) {
    const speed_t code = NearestTtySpeed(s.bits_per_second()).code;
    cfsetispeed(&t, code);
    cfsetospeed(&t, code);
  }
  // The word length is a field of several bits, so the old value must go first: CS7 ORed onto CS8
  // would still read as CS8.
  tcflag_t c = t.c_cflag & static_cast<tcflag_t>(~(CSIZE | PARENB | PARODD | CSTOPB));
#ifdef CMSPAR
  c &= static_cast<tcflag_t>(~CMSPAR);
#endif
  switch (s.data_bits) {
    case 5: c |= CS5; break;
    case 6: c |= CS6; break;
    case 7: c |= CS7; break;
    default: c |= CS8; break;
  }
  switch (s.parity) {
    case 'O': c |= PARENB | PARODD; break;
    case 'E': c |= PARENB; break;
#ifdef CMSPAR
    // Stick parity: with CMSPAR, PARODD chooses mark and its absence space.
    case 'M': c |= PARENB | CMSPAR | PARODD; break;
    case 'S': c |= PARENB | CMSPAR; break;
#endif
    // Where CMSPAR is not defined, 'M' and 'S' also end here and get no parity.
    default: break;
  }
  if (s.stop_bits == 2) c |= CSTOPB;
  t.c_cflag = c;
}

}  // namespace host
