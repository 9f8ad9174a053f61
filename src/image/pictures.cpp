/*
 * Builds the three picture parts and passes the viewer's two entry points on to it.
 */
#include "image/pictures.h"

#include "image/pick_list.h"
#include "image/rle_pictures.h"
#include "image/viewer.h"

namespace vanto {

Pictures::Pictures(const PictureServices& services, GifReception& gif)
    : rle(std::make_unique<RlePictures>(services, gif, *this)),
      pickList(std::make_unique<PickList>(services, gif)),
      viewer(std::make_unique<Viewer>(services, gif, *this)) {}

// Defined here because the unique_ptr members need complete types to be destroyed.
Pictures::~Pictures() = default;

void Pictures::PrepareImageBuffers() { viewer->PrepareImageBuffers(); }
void Pictures::ViewerMain() { viewer->ViewerMain(); }

}  // namespace vanto
