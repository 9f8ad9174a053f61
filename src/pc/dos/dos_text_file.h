// A text file as a DOS program reads and writes it: lines ending in CR LF
// (a lone LF or CR also ends a line when reading), and a Ctrl-Z that marks
// the end of the text.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "pc/dos/dos_file_system.h"

namespace pc {

class DosTextFile {
 public:
  static constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

  explicit DosTextFile(DosFileSystem& fs) : fs_(fs) {}
  ~DosTextFile();  // closes, dropping any error
  DosTextFile(const DosTextFile&) = delete;
  DosTextFile& operator=(const DosTextFile&) = delete;

  DosError OpenRead(std::string_view path);
  DosError Create(std::string_view path);
  // Opens an existing file for writing at its end.  A Ctrl-Z run that ends
  // the file is removed first, so the new lines follow the text.
  DosError OpenAppend(std::string_view path);

  // The next line without its end.  Characters past `max_length` are
  // skipped up to the end of the line.  At the end of the text: an empty
  // line and no error.
  DosError ReadLine(std::string& line, std::size_t max_length = kNoLimit);
  // Nothing more to read: the end of the file, a Ctrl-Z, or a read error
  // (then kept in error()).
  bool AtEnd();

  DosError Write(std::string_view text);
  DosError WriteLine(std::string_view text);  // text, then CR LF

  // Writes what is buffered and closes; the first error of the file's life
  // that has not been returned yet, or of the close.
  DosError Close();
  bool is_open() const { return open_; }
  DosError error() const { return error_; }

 private:
  static constexpr std::size_t kBufferSize = 512;
  static constexpr std::uint8_t kCtrlZ = 0x1A;

  DosError Start(DosError opened, bool writing);
  int Peek();  // next byte, or -1 at the end of the text
  DosError FlushOut();

  DosFileSystem& fs_;
  DosHandle handle_ = 0;
  bool open_ = false;
  bool writing_ = false;
  std::array<std::uint8_t, kBufferSize> in_{};
  std::size_t in_pos_ = 0;
  std::size_t in_len_ = 0;
  bool at_end_ = false;
  std::string out_;
  DosError error_ = kDosOk;
};

}  // namespace pc
