// Capture-file naming, the file helpers it uses, and the dump of the screen
// or the scrollback buffer to the dump file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {
class Machine;
class ScreenKit;
}  // namespace pc

namespace vanto {

class GifReception;
class PictureCaptures;
class Pictures;
class Popups;
class Scrollback;
class TransferWindow;
struct ColourSet;
struct PopupWindow;
struct TerminalSettings;

class CaptureFiles {
 public:
  static constexpr std::size_t kCopyChunk = 8192;
  static constexpr std::string_view kRleCaptureName = "RLECAP.$$$";

  // The hand-offs come from `gif` and `pictures`, the capture files'
  // troubles from `captures`, the figures of a packet picture from the
  // transfer window; names are asked for and failures told on the status
  // line of `popups`; copies go to the settings' picture directory, dumps
  // to their dump file, from the screen or `scrollback`.
  CaptureFiles(pc::Machine& machine, pc::ScreenKit& kit, Popups& popups, const Scrollback& scrollback,
               const TransferWindow& transferWindow, PictureCaptures& captures, GifReception& gif,
               Pictures& pictures, const TerminalSettings& settings, const ColourSet& colours);

  // Run on every pass of the main loop; once a picture has been dismissed
  // with its capture complete they ask for a name and copy the capture
  // under it into the picture directory.
  void CheckGifCaptureNaming();
  void CheckRleCaptureNaming();

  // The share of the line that carried picture data, in percent rounded to
  // the nearest; 0 without a line rate.
  static std::int32_t Efficiency(std::int32_t dataRate, std::int32_t portRate);

  // Copies source to target (created or emptied); true only when every
  // byte arrived and both files closed cleanly.
  bool CopyFile(std::string_view source, std::string_view target);
  // Erases the file; errors are ignored.
  void DeleteFile(std::string_view name);
  // A directory search with every attribute finds the name.
  bool FileExists(std::string_view name);

  // Appends the terminal screen (false) or the scrollback buffer (true) to
  // the dump file, one trimmed line per row: 0 or the DOS error code.
  int DumpToFile(bool scrollback);

  // The text after the last '.' of the last name replaced by `extension`,
  // or '.' and `extension` appended when that name has no '.'.
  static std::string ReplaceExtension(std::string_view name, std::string_view extension);
  // '\' appended unless the text is empty or ends in ':' or '\'.
  static std::string AppendBackslash(std::string_view path);

 private:
  // The " Transfer Specs " window with the figures of the last packet picture.
  void ShowTransferSpecs(PopupWindow& window);
  void SaveCapture(std::string_view name, std::string_view capture, std::string_view extension);
  // What went wrong with the last picture's capture, on the status line.
  void TellCaptureProblem();

  pc::Machine& machine_;
  pc::ScreenKit& kit_;
  Popups& popups_;
  const Scrollback& scrollback_;
  const TransferWindow& transferWindow_;
  PictureCaptures& captures_;
  GifReception& gif_;
  Pictures& pictures_;
  const TerminalSettings& settings_;
  const ColourSet& colours_;
};

}  // namespace vanto
