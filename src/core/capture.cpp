#include "core/capture.h"

#include <algorithm>
#include <climits>

#include "bplus/transfer_window.h"
#include "core/popups.h"
#include "image/gif_reception.h"
#include "image/picture_captures.h"
#include "image/pictures.h"
#include "pc/dos/dos_text_file.h"
#include "pc/machine.h"
#include "serial/settings.h"
#include "term/scrollback.h"

namespace vanto {

namespace {

// Row 25 is left out of the dump because it holds the status line.
constexpr int kScreenRows = 24;
constexpr int kScreenColumns = 80;

// Cuts spaces and control characters from the end. The cast matters where char is signed:
// characters above 127, such as line graphics, would be negative there and be cut off as well.
std::string TrimRight(std::string text) {
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.pop_back();
  return text;
}

}  // namespace

CaptureFiles::CaptureFiles(pc::Machine& machine, pc::ScreenKit& kit, Popups& popups, const Scrollback& scrollback,
                           const TransferWindow& transferWindow, PictureCaptures& captures, GifReception& gif,
                           Pictures& pictures, const TerminalSettings& settings, const ColourSet& colours)
    : machine_(machine),
      kit_(kit),
      popups_(popups),
      scrollback_(scrollback),
      transferWindow_(transferWindow),
      captures_(captures),
      gif_(gif),
      pictures_(pictures),
      settings_(settings),
      colours_(colours) {}

void CaptureFiles::TellCaptureProblem() {
  if (!captures_.has_problem()) return;
  popups_.ShowStatusError(captures_.TakeProblem());
}

void CaptureFiles::CheckGifCaptureNaming() {
  GifReception& gif = gif_;
  TellCaptureProblem();
  if (!gif.gifPictureDone) return;
  gif.gifPictureDone = false;
  if (!gif.gifCaptureReady) return;

  // A picture that came in packets shows its transfer figures meanwhile.
  PopupWindow specs;
  if (gif.packetMode) ShowTransferSpecs(specs);
  const std::string name = popups_.EditPrompt("GIF capture file name (blank if no-save): ", "");
  popups_.ClosePopup(specs);
  SaveCapture(name, GifReception::kCaptureName, "GIF");
}

void CaptureFiles::CheckRleCaptureNaming() {
  Pictures& pictures = pictures_;
  TellCaptureProblem();
  if (!pictures.rlePictureDone) return;
  pictures.rlePictureDone = false;
  if (!pictures.rleCaptureReady) return;
  const std::string name = popups_.EditPrompt("RLE capture file name (blank if no-save): ", "");
  SaveCapture(name, kRleCaptureName, pictures.rleHighRes ? "RLE" : "RLM");
}

void CaptureFiles::ShowTransferSpecs(PopupWindow& window) {
  if (!popups_.OpenPopup(window, 30, 10, 50, 15, " Transfer Specs ")) return;
  const TransferStats& s = transferWindow_.stats;
  const std::uint8_t attr = colours_[kWindowHighlight];
  pc::ScreenKit& kit = kit_;
  kit.WriteAt("Time: " + FormatDuration(s.elapsed), 11, 33, attr);
  kit.WriteAt("Port: " + std::to_string(s.portRate), 12, 33, attr);
  kit.WriteAt("Data: " + std::to_string(s.dataRate), 13, 33, attr);
  kit.WriteAt(" Eff: " + std::to_string(Efficiency(s.dataRate, s.portRate)) + "% ", 14, 33, attr);
}

std::int32_t CaptureFiles::Efficiency(std::int32_t dataRate, std::int32_t portRate) {
  if (portRate == 0) return 0;
  // Rounded to the nearest percent (the +5 on a tenth of a percent).
  const std::int64_t e = (std::int64_t{dataRate} * 1000 + 5) / (std::int64_t{portRate} * 10);
  // With a tiny line rate the quotient can pass 32 bits: a data rate of 2147483647 over a line
  // rate of 1 gives 214748364700, which is cut to INT32_MAX. The 64-bit sum above keeps the
  // multiplication by 1000 from overflowing first.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(e, INT32_MIN, INT32_MAX));
}

void CaptureFiles::SaveCapture(std::string_view name, std::string_view capture, std::string_view extension) {
  // An empty answer keeps the capture where it is, for the next picture to
  // overwrite.
  if (name.empty()) return;
  const std::string target = AppendBackslash(settings_.gifPath) + ReplaceExtension(name, extension);
  if (CopyFile(capture, target))
    DeleteFile(capture);
  else
    popups_.ShowStatusError("Copy failed - saved as " + std::string(capture));
}

bool CaptureFiles::CopyFile(std::string_view source, std::string_view target) {
  pc::DosFileSystem& dos = machine_.dos();
  // Creating the target would empty the source when both are one file.
  std::string from, to;
  if (dos.FullPath(source, from) == pc::kDosOk && dos.FullPath(target, to) == pc::kDosOk &&
      from == to)
    return false;

  // Without memory for the copy no empty target is left behind.
  pc::HeapBlock buffer(machine_.heap(), kCopyChunk);
  if (!buffer) return false;
  pc::DosHandle in = 0, out = 0;
  if (dos.Open(source, pc::DosAccess::kRead, in) != pc::kDosOk) return false;
  // The copy is written under a name of its own beside the target and takes
  // the target's name only when it is whole: a copy cut short leaves the
  // file that had the name as it was.
  const std::size_t folder = target.find_last_of("\\:");
  std::string copy;
  bool failed = dos.CreateTemp(target.substr(0, folder == std::string_view::npos ? 0 : folder + 1), 0, out,
                               copy) != pc::kDosOk;
  const bool outOpen = !failed;

  while (!failed) {
    std::size_t got = 0, put = 0;
    if (dos.Read(in, buffer.data(), kCopyChunk, got) != pc::kDosOk) {
      failed = true;
    } else if (got == 0) {
      break;  // end of the source
    } else if (dos.Write(out, buffer.data(), got, put) != pc::kDosOk || put != got) {
      failed = true;
    }
  }
  if (dos.Close(in) != pc::kDosOk) failed = true;
  if (outOpen && dos.Close(out) != pc::kDosOk) failed = true;
  if (!failed && dos.Replace(copy, target) != pc::kDosOk) failed = true;
  if (failed && outOpen) dos.Delete(copy);
  return !failed;
}

void CaptureFiles::DeleteFile(std::string_view name) { machine_.dos().Delete(name); }

bool CaptureFiles::FileExists(std::string_view name) {
  pc::DosFindRecord record;
  return machine_.dos().FindFirst(name, pc::dos_attr::kAll, record) == pc::kDosOk;
}

int CaptureFiles::DumpToFile(bool scrollback) {
  const std::string& name = settings_.dumpFileName;
  pc::DosTextFile file(machine_.dos());
  const pc::DosError opened = FileExists(name) ? file.OpenAppend(name) : file.Create(name);
  if (opened != pc::kDosOk) return opened;

  // The first error is the result; nothing more is written after it.
  pc::DosError result = pc::kDosOk;
  auto line = [&](const std::string& row) {
    if (result == pc::kDosOk) result = file.WriteLine(TrimRight(row));
  };
  if (!scrollback) {
    for (int row = 1; row <= kScreenRows; ++row) line(kit_.ReadAt(row, 1, kScreenColumns));
  } else if (scrollback_.scrollbackReady) {
    // Up to the blank row that takes the next line, so the dump ends with
    // an empty line.
    const Scrollback& sb = scrollback_;
    for (int row = 1; row <= sb.scrollbackNext; ++row) line(sb.ReadScrollbackRow(row));
  }
  const pc::DosError closed = file.Close();
  return result != pc::kDosOk ? result : closed;
}

std::string CaptureFiles::ReplaceExtension(std::string_view name, std::string_view extension) {
  const std::size_t dot = name.rfind('.');
  const std::size_t slash = name.rfind('\\');
  std::string result(name);
  // A dot counts only after the last backslash: PIC.TMP becomes PIC.GIF, while A.B\PIC keeps its
  // directory name and becomes A.B\PIC.GIF.
  if (dot != std::string_view::npos && (slash == std::string_view::npos || slash < dot))
    result.resize(dot + 1);
  else
    result += '.';
  result += extension;
  return result;
}

std::string CaptureFiles::AppendBackslash(std::string_view path) {
  std::string result(path);
  if (!result.empty() && result.back() != ':' && result.back() != '\\') result += '\\';
  return result;
}

}  // namespace vanto
