/*
 * Buffers text between a program and a DosFileSystem handle, either reading or writing for as long
 * as the file is open. Every way of opening closes a file still open and resets the state through
 * Start. Reading goes through Peek, which refills in_ and stops for good at a Ctrl-Z; writing
 * gathers text in out_ until FlushOut passes it on. The last text may reach the file only in
 * Close, so its result matters.
 */
#include "pc/dos/dos_text_file.h"

#include <algorithm>

namespace pc {

DosTextFile::~DosTextFile() {
  if (open_) Close();
}

DosError DosTextFile::Start(DosError opened, bool writing) {
  open_ = opened == kDosOk;
  writing_ = writing;
  in_pos_ = in_len_ = 0;
  at_end_ = false;
  out_.clear();
  error_ = kDosOk;
  return opened;
}

DosError DosTextFile::OpenRead(std::string_view path) {
  if (open_) Close();
  return Start(fs_.Open(path, DosAccess::kRead, handle_), false);
}

DosError DosTextFile::Create(std::string_view path) {
  if (open_) Close();
  return Start(fs_.Create(path, 0, handle_), true);
}

DosError DosTextFile::OpenAppend(std::string_view path) {
  if (open_) Close();
  if (DosError e = fs_.Open(path, DosAccess::kReadWrite, handle_)) return Start(e, true);
  Start(kDosOk, true);
  // Look at the last bytes for a closing Ctrl-Z run.
  std::uint32_t size = 0, pos = 0;
  DosError e = fs_.Size(handle_, size);
  std::uint32_t tail = std::min<std::uint32_t>(size, 128);
  std::array<std::uint8_t, 128> last{};
  std::size_t got = 0;
  if (!e) e = fs_.Seek(handle_, size - tail, DosSeek::kStart, pos);
  if (!e) e = fs_.Read(handle_, last.data(), tail, got);
  std::size_t keep = got;
  while (keep > 0 && last[keep - 1] == kCtrlZ) --keep;
  // With 300 bytes ending in two Ctrl-Z, got is 128 and keep 126, so the position becomes 298.
  // Truncate cuts at the current position, so the seek must come first.
  if (!e) e = fs_.Seek(handle_, size - got + keep, DosSeek::kStart, pos);
  if (!e && keep < got) e = fs_.Truncate(handle_);
  if (e) {
    fs_.Close(handle_);
    open_ = false;
  }
  return e;
}

int DosTextFile::Peek() {
  if (at_end_) return -1;
  if (in_pos_ == in_len_) {
    std::size_t got = 0;
    if (DosError e = fs_.Read(handle_, in_.data(), in_.size(), got)) {
      // The first error is kept for ReadLine or Close to return; the text then ends as if nothing
      // more had been read.
      if (!error_) error_ = e;
      got = 0;
    }
    in_pos_ = 0;
    in_len_ = got;
    if (got == 0) {
      at_end_ = true;
      return -1;
    }
  }
  if (in_[in_pos_] == kCtrlZ) {
    at_end_ = true;
    return -1;
  }
  return in_[in_pos_];
}

DosError DosTextFile::ReadLine(std::string& line, std::size_t max_length) {
  line.clear();
  if (!open_ || writing_) return kDosInvalidHandle;
  while (true) {
    int c = Peek();
    if (c < 0) break;
    ++in_pos_;
    if (c == '\n') break;
    if (c == '\r') {
      // Peek may refill the buffer here, so a CR LF pair split between two blocks still counts as
      // one line end.
      if (Peek() == '\n') ++in_pos_;
      break;
    }
    if (line.size() < max_length) line += static_cast<char>(c);
  }
  DosError e = error_;
  error_ = kDosOk;
  return e;
}

bool DosTextFile::AtEnd() { return !open_ || writing_ || Peek() < 0; }

DosError DosTextFile::FlushOut() {
  if (out_.empty()) return kDosOk;
  std::size_t done = 0;
  DosError e = fs_.Write(handle_, out_.data(), out_.size(), done);
  // The file system reports a short write as success, so the missing bytes are turned into an
  // error here.
  if (!e && done < out_.size()) e = kDosDiskFull;
  // Emptied even after a failure, so a later flush does not write the same text twice.
  out_.clear();
  return e;
}

DosError DosTextFile::Write(std::string_view text) {
  if (!open_ || !writing_) return kDosInvalidHandle;
  out_ += text;
  if (out_.size() < kBufferSize) return kDosOk;
  return FlushOut();
}

DosError DosTextFile::WriteLine(std::string_view text) {
  if (DosError e = Write(text)) return e;
  return Write("\r\n");
}

DosError DosTextFile::Close() {
  if (!open_) return kDosInvalidHandle;
  DosError e = error_;
  if (writing_) {
    DosError f = FlushOut();
    if (!e) e = f;
  }
  DosError c = fs_.Close(handle_);
  if (!e) e = c;
  open_ = false;
  error_ = kDosOk;
  return e;
}

}  // namespace pc
