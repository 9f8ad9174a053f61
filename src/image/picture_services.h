// What the picture code is built with: the machine and its DOS files, the
// screen kit, the line and the clock displays, the video output, the B Plus
// packets that carry picture streams (and the transfer window's counters
// they fill), the pop-ups, the settings, the active colours and the
// capture files.  The
// program builds one of these for the picture classes; each keeps it.
#pragma once

namespace pc {
class DosFileSystem;
class Machine;
class ScreenKit;
}  // namespace pc

namespace vanto {

class BPlus;
class Params;
class PictureCaptures;
class PopupScreen;
class SerialDriver;
class TimeServices;
class TransferWindow;
class VideoOutput;
struct ColourSet;
struct TerminalSettings;

struct PictureServices {
  pc::Machine& machine;
  pc::DosFileSystem& dos;
  pc::ScreenKit& kit;
  SerialDriver& serial;
  TimeServices& time;
  VideoOutput& video;
  BPlus& bplus;
  Params& params;
  TransferWindow& transferWindow;
  PopupScreen& popups;
  TerminalSettings& settings;
  const ColourSet& colours;
  PictureCaptures& captures;
};

}  // namespace vanto
