#include "image/pictures.h"

namespace vanto {

Pictures::Pictures(App& app) : app_(app) {}
void Pictures::DetectVideo() {}
void Pictures::PrepareImageBuffers() {}

}  // namespace vanto
