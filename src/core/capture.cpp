#include "core/capture.h"

#include "core/app.h"
#include "pc/dos/dos_text_file.h"
#include "pc/machine.h"
#include "term/scrollback.h"

namespace vanto {

namespace {

constexpr int kScreenRows = 24;
constexpr int kScreenColumns = 80;

std::string TrimRight(std::string text) {
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= 32) text.pop_back();
  return text;
}

}  // namespace

CaptureFiles::CaptureFiles(App& app) : app_(app) {}

// Entries only; the picture code fills them in.
void CaptureFiles::CheckGifCaptureNaming() {}
void CaptureFiles::CheckRleCaptureNaming() {}

bool CaptureFiles::CopyFile(std::string_view source, std::string_view target) {
  pc::DosFileSystem& dos = app_.machine.dos();
  // Creating the target would empty the source when both are one file.
  std::string from, to;
  if (dos.FullPath(source, from) == pc::kDosOk && dos.FullPath(target, to) == pc::kDosOk &&
      from == to)
    return false;

  // Without memory for the copy no empty target is left behind.
  pc::HeapBlock buffer(app_.machine.heap(), kCopyChunk);
  if (!buffer) return false;
  pc::DosHandle in = 0, out = 0;
  if (dos.Open(source, pc::DosAccess::kRead, in) != pc::kDosOk) return false;
  bool failed = dos.Create(target, 0, out) != pc::kDosOk;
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
  return !failed;
}

void CaptureFiles::DeleteFile(std::string_view name) { app_.machine.dos().Delete(name); }

bool CaptureFiles::FileExists(std::string_view name) {
  pc::DosFindRecord record;
  return app_.machine.dos().FindFirst(name, pc::dos_attr::kAll, record) == pc::kDosOk;
}

int CaptureFiles::DumpToFile(bool scrollback) {
  const std::string& name = app_.settings.dumpFileName;
  pc::DosTextFile file(app_.machine.dos());
  const pc::DosError opened = FileExists(name) ? file.OpenAppend(name) : file.Create(name);
  if (opened != pc::kDosOk) return opened;

  // The first error is the result; nothing more is written after it.
  pc::DosError result = pc::kDosOk;
  auto line = [&](const std::string& row) {
    if (result == pc::kDosOk) result = file.WriteLine(TrimRight(row));
  };
  if (!scrollback) {
    for (int row = 1; row <= kScreenRows; ++row) line(app_.kit.ReadAt(row, 1, kScreenColumns));
  } else if (app_.scrollback->scrollbackReady) {
    // Up to the blank row that takes the next line, so the dump ends with
    // an empty line.
    const Scrollback& sb = *app_.scrollback;
    for (int row = 1; row <= sb.scrollbackNext; ++row) line(sb.ReadScrollbackRow(row));
  }
  const pc::DosError closed = file.Close();
  return result != pc::kDosOk ? result : closed;
}

std::string CaptureFiles::ReplaceExtension(std::string_view name, std::string_view extension) {
  const std::size_t dot = name.rfind('.');
  const std::size_t slash = name.rfind('\\');
  std::string result(name);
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
