#include "hostsim/session.h"

#include <string>

namespace hostsim {

namespace {
constexpr const char* kCsi = "\x1b[";

std::string Colour(int fg, bool bright = false) {
  return std::string(kCsi) + (bright ? "1;" : "0;") + std::to_string(30 + fg) + "m";
}

// Reads a line the caller types, echoing it; false when the call ends.
bool ReadLine(HostIo& io, std::string& line, int timeout_ms = 10 * 60 * 1000) {
  line.clear();
  for (;;) {
    const int b = io.ReadByte(timeout_ms);
    if (b == kHangup || b == kTimeout) return false;
    if (b == '\r' || b == '\n') {
      io.Write("\r\n");
      return true;
    }
    if (b == 8 || b == 127) {
      if (!line.empty()) {
        line.pop_back();
        io.Write("\b \b");
      }
      continue;
    }
    if (b >= 32 && b < 127 && line.size() < 78) {
      line.push_back(static_cast<char>(b));
      io.WriteByte(static_cast<std::uint8_t>(b));
    }
  }
}

void Welcome(HostIo& io) {
  io.Write(std::string(kCsi) + "2J" + kCsi + "H");
  io.Write(Colour(6, true) + "Welcome to the VANTO test service\r\n");
  io.Write(Colour(7) + "A stand-in for the information service, for trying VANTO out.\r\n\r\n");
}

void Menu(HostIo& io) {
  io.Write(Colour(3, true) + "Main menu" + Colour(7) + "\r\n");
  io.Write(" 1 " + Colour(2, true) + "Echo" + Colour(7) + " what you type\r\n");
  io.Write(" 2 " + Colour(2, true) + "Colours" + Colour(7) + " of the terminal\r\n");
  io.Write(" B " + Colour(2, true) + "Bye" + Colour(7) + "\r\n");
  io.Write("Enter choice !");
}

void Echo(HostIo& io) {
  io.Write("Type lines; an empty line ends.\r\n");
  std::string line;
  while (ReadLine(io, line) && !line.empty()) io.Write("You typed: " + line + "\r\n");
}

void Colours(HostIo& io) {
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < 8; ++fg)
      io.Write(std::string(kCsi) + std::to_string(30 + fg) + ";" + std::to_string(40 + bg) + "m Ab ");
    io.Write(std::string(kCsi) + "0m\r\n");
  }
}

}  // namespace

void RunSession(HostIo& io, const SessionOptions&) {
  Welcome(io);
  std::string choice;
  for (;;) {
    Menu(io);
    if (!ReadLine(io, choice)) return;
    if (choice == "1")
      Echo(io);
    else if (choice == "2")
      Colours(io);
    else if (choice == "b" || choice == "B") {
      io.Write("Thank you for calling.\r\n");
      io.Sleep(200);
      io.Hangup();
      return;
    } else if (!choice.empty())
      io.Write("No such choice.\r\n");
  }
}

}  // namespace hostsim
