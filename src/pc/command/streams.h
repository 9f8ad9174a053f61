// A command's standard input and output when they are not the keyboard and
// the screen: a file (redirected with <, > or >>) or the text of the
// command before it in a pipe.  Pipes hold that text in memory, up to a
// limit, instead of in a temporary file on a drive that may be read-only.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "pc/dos/dos_file_system.h"

namespace pc::command {

// Closes a DOS handle however the command that opened it ends.
struct OpenHandle {
  DosFileSystem& dos;
  DosHandle handle = 0;
  bool open = false;
  ~OpenHandle() { Close(); }
  DosError Close() {
    if (!open) return kDosOk;
    open = false;
    return dos.Close(handle);
  }
};

// Lines of text: a line ends at LF (a CR before it is dropped), the text at
// its end or at a Ctrl-Z.
class LineSource {
 public:
  virtual ~LineSource() = default;
  // The next line, without its end; false when there are no more.
  virtual bool Next(std::string& line) = 0;
};

class OutputSink {
 public:
  virtual ~OutputSink() = default;
  // Takes text as the command writes it (CR LF line ends); false once the
  // text can no longer be kept (the disk is full, the pipe too long).
  virtual bool Put(std::string_view text) = 0;
};

// Splits text into lines, with the line-end and Ctrl-Z rules above; fed a
// piece at a time.
class LineSplitter {
 public:
  // Adds text; the lines it completes are taken with Take.
  void Feed(std::string_view text);
  // A complete line; at the end (`final`) the rest without an end too.
  bool Take(std::string& line, bool final);
  bool ended() const { return ended_; }  // a Ctrl-Z was seen

 private:
  std::string buffer_;
  std::size_t start_ = 0;
  bool ended_ = false;
};

// The lines of a text held in memory (the output of a pipe's command).
class TextLines final : public LineSource {
 public:
  explicit TextLines(std::string text) { splitter_.Feed(text); }
  bool Next(std::string& line) override { return splitter_.Take(line, true); }

 private:
  LineSplitter splitter_;
};

// The lines of an open DOS file, read a block at a time.  A read error
// ends them; `error()` tells it.
class FileLines final : public LineSource {
 public:
  FileLines(DosFileSystem& dos, DosHandle handle) : dos_(dos), handle_(handle) {}
  bool Next(std::string& line) override;
  DosError error() const { return error_; }

 private:
  DosFileSystem& dos_;
  DosHandle handle_;
  LineSplitter splitter_;
  bool at_end_ = false;
  DosError error_ = kDosOk;
};

// Output kept in memory for the next command of a pipe.
class TextSink final : public OutputSink {
 public:
  // The most a pipe holds: far more than any text a DOS program handles.
  static constexpr std::size_t kLimit = 64 * 1024 * 1024;
  explicit TextSink(std::size_t limit = kLimit) : limit_(limit) {}
  bool Put(std::string_view text) override;
  std::string Take() { return std::move(text_); }
  bool overflowed() const { return overflowed_; }

 private:
  const std::size_t limit_;
  std::string text_;
  bool overflowed_ = false;
};

// Output written to an open DOS file.  The first error is kept, and
// nothing more is written after it.
class FileSink final : public OutputSink {
 public:
  FileSink(DosFileSystem& dos, DosHandle handle) : dos_(dos), handle_(handle) {}
  bool Put(std::string_view text) override;
  DosError error() const { return error_; }

 private:
  DosFileSystem& dos_;
  DosHandle handle_;
  DosError error_ = kDosOk;
};

}  // namespace pc::command
