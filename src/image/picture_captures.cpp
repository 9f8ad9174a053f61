#include "image/picture_captures.h"

namespace vanto {

PictureCaptures::Open PictureCaptures::Create(std::string_view name, pc::DosHandle& handle) {
  if (dos_.LockFolderOf(name) == pc::kDosSharingViolation) {
    // Another program (another VANTO in this folder) writes its pictures
    // to these names: writing here too would mix both.
    std::string folder;
    if (dos_.FullPath(name, folder) == pc::kDosOk) folder.resize(folder.rfind('\\') + 1);
    if (refused_.insert(folder).second)
      problem_ = "Capture files in use by another program - pictures not saved";
    return Open::kRefused;
  }
  // Any other trouble with the folder is the create's to report.
  const pc::DosError created = dos_.Create(name, 0, handle);
  if (created == pc::kDosOk) return Open::kOpen;
  Failed("create", name, created);
  return Open::kFailed;
}

void PictureCaptures::Failed(std::string_view doing, std::string_view name, pc::DosError error) {
  problem_ = "Cannot " + std::string(doing) + " " + std::string(name) + " (" + pc::DosErrorText(error) +
             ") - picture not saved";
}

std::string PictureCaptures::TakeProblem() {
  std::string problem = std::move(problem_);
  problem_.clear();
  return problem;
}

}  // namespace vanto
