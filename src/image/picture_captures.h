// The capture files of on-line pictures (GIFCAP.$$$, RLECAP.$$$): created
// for a picture that starts, in a folder this program holds, and what went
// wrong with them, for the terminal to tell once the picture is over.
//
// The capture files of a folder are one program's at a time: the first
// capture in a folder takes it for the rest of the run (the machine's
// LockFolderOf), and a program that finds it taken draws its pictures
// without capture.
#pragma once

#include <set>
#include <string>
#include <string_view>

#include "pc/dos/dos_file_system.h"

namespace vanto {

class PictureCaptures {
 public:
  explicit PictureCaptures(pc::DosFileSystem& dos) : dos_(dos) {}

  enum class Open {
    kOpen,
    kRefused,  // another program holds the folder: no capture, said the first time
    kFailed,   // the file cannot be created: said once the picture is over
  };
  Open Create(std::string_view name, pc::DosHandle& handle);
  // A write to (`doing` "write") or the close of a capture failed.
  void Failed(std::string_view doing, std::string_view name, pc::DosError error);

  // What went wrong since it was last taken; empty when nothing did.
  std::string TakeProblem();
  // Whether there is something to take (looked at on every pass of the
  // main loop, which must not build a string each time).
  bool has_problem() const { return !problem_.empty(); }

 private:
  pc::DosFileSystem& dos_;
  std::string problem_;
  std::set<std::string> refused_;  // folders told about, each once
};

}  // namespace vanto
