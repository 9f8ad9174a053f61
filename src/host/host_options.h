// The host side of the command line: options of the form --name=value that
// say how the machine is bound to this computer.  They are taken out before
// the program sees its own (DOS) command line; they can also be given in
// the environment variable VANTO_HOST_OPTIONS, which the command line
// overrides.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "pc/video/video_config.h"

namespace host {

// The machine's heap when no --heap= is given.  VANTO keeps its dynamic
// memory within 40960 bytes with the default 24-line scrollback; a
// 400-line one (the most /T allows) needs 376 x 160 bytes more.
constexpr std::size_t kDefaultHeapBudget = 40960 + (400 - 24) * 160;

struct HostOptions {
  std::array<std::string, 4> com;  // line specs for COM1..COM4; empty: no UART
  std::string display;             // tty, sdl or none; empty: see DefaultDisplay
  bool smooth_scaling = false;     // --scale=smooth: the window filters; else whole rows
  std::string tty_graphics = "auto";  // --tty-graphics=auto|blocks|sixel[,16|256|24bit]
  std::string screenshots;         // --screenshots=DIR: where F12 writes (empty: here)
  std::string screenshot_at_exit;  // --screenshot-at-exit=FILE
  std::vector<std::pair<char, std::string>> drives;  // --drive=C:PATH
  pc::VideoConfig video;           // --video=CARD, --svga=CHIPSET
  bool pace = false;               // --pace: lines run at the programmed speed
  std::size_t heap = kDefaultHeapBudget;  // --heap=BYTES (or KiB with a K)
  std::string phonebook;           // --phonebook=FILE: the modem's phone book
  // --comspec=machine|host: the command interpreter the DOS shell runs;
  // empty: COMSPEC from the environment, else what suits the display.
  std::string comspec;
  // --env=NAME (the host's variable) or --env=NAME=VALUE: a variable of
  // the machine's DOS environment, which otherwise holds only its own.
  std::vector<std::string> environment;
  bool help = false;
  std::vector<std::string> program_args;
};

// Fills `options` from the environment variable and argv; false with a
// message naming the option when one is not understood.
bool ParseHostOptions(const std::vector<std::string>& args, const char* env_options,
                      HostOptions& options, std::string& error);

std::string HostOptionsHelp(const std::string& program);

// The display when none is asked for: the terminal when standard input and
// output are one, else the window when there is a display to open it on,
// else none.
std::string DefaultDisplay(bool on_terminal, const char* x_display, const char* wayland_display);

}  // namespace host
