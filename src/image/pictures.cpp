/*
 * Owns the three picture parts and forwards the viewer's two entry points.
 */
#include "image/pictures.h"

#include "image/pick_list.h"
#include "image/rle_pictures.h"
#include "image/viewer.h"

namespace vanto {

Pictures::Pictures(App& app)
    : rle(std::make_unique<RlePictures>(app)),
      pickList(std::make_unique<PickList>(app)),
      viewer(std::make_unique<Viewer>(app)) {}

// Defined here because unique_ptr needs the complete types to delete them.
Pictures::~Pictures() = default;

void Pictures::PrepareImageBuffers() { viewer->PrepareImageBuffers(); }
void Pictures::ViewerMain() { viewer->ViewerMain(); }

}  // namespace vanto
