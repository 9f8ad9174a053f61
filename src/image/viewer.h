// The off-line viewer: the picture files of the picture directory in the
// pick list, the chosen file shown (GIF through the picture loop fed from
// the file, RLE through its decoder), panning and redisplay at another
// size, and the slides: every tagged file in turn until Esc.
#pragma once

#include <cstdint>
#include <string>

#include "image/gif_decoder.h"
#include "image/picture_services.h"
#include "pc/dos/dos_file_system.h"
#include "pc/heap.h"

namespace vanto {

class GifReception;
class Pictures;

class Viewer {
 public:
  static constexpr std::size_t kHelpSaveBytes = 4000;
  static constexpr std::uint32_t kSlideDelay = 5000;  // ms between slides

  // Pictures are shown through `gif`'s picture loop and `pictures`' RLE
  // files, chosen in `pictures`' pick list.
  Viewer(const PictureServices& services, GifReception& gif, Pictures& pictures);

  void PrepareImageBuffers();
  void ViewerMain();

  // Pick-list hooks.
  void LoadPictureList(const std::string& path);
  void ShowViewerStatus();
  void ShowViewerHelp(bool);

  // The viewer's byte source: the picture file in blocks of the stream
  // buffer's size; zeros once the file is exhausted.
  std::uint8_t FileStreamByte();
  gif::GifByteSource FileSource();
  // Before each file is read: nothing buffered, not at its end.
  void ResetFileStream();

  bool CheckGifFile();
  bool ShowGifFile();
  void PostDisplayKeys();
  void RunSlides();

  // The full name of a file of the list: the picture path, a backslash
  // unless the path is empty or ends in one or in ':', then the name.
  std::string FullName(const std::string& name) const;

  std::uint8_t listAttr = 6;
  std::uint8_t barAttr = 0x1F;
  // The file to show.
  std::string fileName;

 private:
  // The stream buffer, allocated now if it is not yet; false (with the
  // message) when there is no memory for it.
  bool EnsureStreamBuffer();
  bool OpenPictureFile();
  void ClosePictureFile();
  void OpenError();
  void SaveViewerScreen();
  void RestoreViewerScreen();
  void Clock(bool on);
  // Esc waiting? Other keys are read and dropped.
  bool EscWaiting();

  pc::Machine& machine_;
  pc::DosFileSystem& dos_;
  pc::ScreenKit& kit_;
  TimeServices& time_;
  VideoOutput& video_;
  TerminalSettings& settings_;
  GifReception& gif_;
  Pictures& pictures_;
  pc::HeapBlock helpSave_;
  pc::HeapBlock viewerSave_;  // the screen under a picture
  pc::DosHandle file_ = 0;
  bool fileOpen_ = false;
  bool lastBlock_ = false;
  bool endOfFile_ = false;
};

}  // namespace vanto
