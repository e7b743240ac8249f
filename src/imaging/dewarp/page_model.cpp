/*
 * Gives each new page record its strip width from a tunable.
 */
#include "imaging/dewarp/page_model.h"

#include "imaging/dewarp/tunables.h"

namespace velmora {

Cimg3d::Cimg3d() : xUnit(img_3d_xunit) {}

}  // namespace velmora
