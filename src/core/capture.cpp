#include "core/capture.h"

namespace vanto {

CaptureFiles::CaptureFiles(App& app) : app_(app) {}
void CaptureFiles::CheckGifCaptureNaming() {}
void CaptureFiles::CheckRleCaptureNaming() {}

}  // namespace vanto
