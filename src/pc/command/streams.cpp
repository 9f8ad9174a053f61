/*
 * Cuts incoming text into lines and keeps a command's output in memory or in an open DOS file.
 * FileLines feeds one block at a time to its LineSplitter and asks it for a line after each, until
 * one is whole or the input has ended. Both sinks stop at their first failure and refuse what
 * comes later.
 */
#include "pc/command/streams.h"

namespace pc::command {

namespace {
constexpr char kCtrlZ = 0x1A;
constexpr std::size_t kBlock = 4096;
}  // namespace

void LineSplitter::Feed(std::string_view text) {
  if (ended_) return;
  const std::size_t z = text.find(kCtrlZ);
  if (z != std::string_view::npos) {
    text = text.substr(0, z);
    ended_ = true;
  }
  // What was taken already goes before the buffer grows much.
  if (start_ > kBlock && start_ * 2 > buffer_.size()) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  buffer_.append(text);
}

bool LineSplitter::Take(std::string& line, bool final) {
  const std::size_t lf = buffer_.find('\n', start_);
  if (lf == std::string::npos) {
    if (!final || start_ >= buffer_.size()) return false;
    line = buffer_.substr(start_);
    start_ = buffer_.size();
  } else {
    line = buffer_.substr(start_, lf - start_);
    start_ = lf + 1;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

bool FileLines::Next(std::string& line) {
  for (;;) {
    if (splitter_.Take(line, at_end_)) return true;
    if (at_end_) return false;
    char block[kBlock];
    std::size_t got = 0;
    error_ = dos_.Read(handle_, block, sizeof block, got);
    // An error ends the lines just as the end of the file does; bytes that came with it are still
    // split, and an unfinished last line is still handed out.
    if (error_ != kDosOk || got == 0) at_end_ = true;
    splitter_.Feed(std::string_view(block, got));
    if (splitter_.ended()) at_end_ = true;
  }
}

bool TextSink::Put(std::string_view text) {
  if (overflowed_) return false;
  if (text_.size() + text.size() > limit_) {
    overflowed_ = true;
    return false;
  }
  text_.append(text);
  return true;
}

bool FileSink::Put(std::string_view text) {
  if (error_ != kDosOk) return false;
  std::size_t done = 0;
  error_ = dos_.Write(handle_, text.data(), text.size(), done);
  // A short write with no error of its own is taken for a full disk.
  if (error_ == kDosOk && done < text.size()) error_ = kDosDiskFull;
  return error_ == kDosOk;
}

}  // namespace pc::command
