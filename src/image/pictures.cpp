#include "image/pictures.h"

#include "image/gif_reception.h"
#include "image/pick_list.h"
#include "image/rle_pictures.h"
#include "image/viewer.h"

namespace vanto {

Pictures::Pictures(App& app)
    : gif(std::make_unique<GifReception>(app)),
      rle(std::make_unique<RlePictures>(app)),
      pickList(std::make_unique<PickList>(app)),
      viewer(std::make_unique<Viewer>(app)) {}

Pictures::~Pictures() = default;

void Pictures::PrepareImageBuffers() { viewer->PrepareImageBuffers(); }
void Pictures::ViewerMain() { viewer->ViewerMain(); }

}  // namespace vanto
