#include "image/pictures.h"

namespace vanto {

Pictures::Pictures(App& app) : app_(app) {}
void Pictures::PrepareImageBuffers() {}
// Entry for the off-line viewer; the viewer code fills it in.
void Pictures::RunOfflineViewer() {}

}  // namespace vanto
