/*
 * Defines the dewarping tunables that the header declares extern, each built from its own name as
 * a string and a default. FindVerticalModel reads three of them, to choose whether the gradient
 * model runs and whether its vertical is kept. They are namespace-scope objects, so static
 * initialisers in other source files should not count on them being built.
 */
#include "imaging/dewarp/tunables.h"

#include <numbers>

namespace velmora {
namespace {
constexpr double kPi = std::numbers::pi;
}  // namespace

INT_THRESHOLD img_3d_pair("img_3d_pair", 0);
INT_THRESHOLD img_3d_section("img_3d_section", 0);
INT_THRESHOLD img_3d_obj("img_3d_obj", 0);
INT_THRESHOLD img_3d_vert("img_3d_vert", 0);
INT_THRESHOLD img_3d_v2("img_3d_v2", 0);
INT_THRESHOLD img_3d_textline("img_3d_textline", 0);
INT_THRESHOLD img_3d_straightenline_dbg("img_3d_straightenline_dbg", 0);
INT_THRESHOLD img_3d_straightenline_dbg1("img_3d_straightenline_dbg1", 0);
INT_THRESHOLD img_3d_straightenline_cellinput("img_3d_straightenline_cellinput", 1);
INT_THRESHOLD img_3d_xunit("img_3d_xunit", 64);
INT_THRESHOLD img_3d_bpsrchver("img_3d_bpsrchver", 1);
INT_THRESHOLD img_3d_tlminobjh("img_3d_tlminobjh", 8);
INT_THRESHOLD img_3d_tlerrdy("img_3d_tlerrdy", 4);
INT_THRESHOLD img_3d_onlyhorizontal("img_3d_onlyhorizontal", 0);
INT_THRESHOLD img_3d_szamolgat("img_3d_szamolgat", 2);
DOUBLE_THRESHOLD img_3d_minangle("img_3d_minangle", 0.0);
DOUBLE_THRESHOLD img_3d_vanishingptthreshold("img_3d_vanishingptthreshold", 28000);
DOUBLE_THRESHOLD img_3d_vanishingptthreshold2("img_3d_vanishingptthreshold2", 100);
INT_THRESHOLD img_3d_ezaz("img_3d_ezaz", 0);

INT_THRESHOLD img_3d_display_vertical("img_3d_display_vertical", 0);
INT_THRESHOLD img_3d_display_gradient("img_3d_display_gradient", 0);
// At 1 the gradients run only if the strokes failed or their vanishing point is at infinity or
// nearer than 2500 pixels.
INT_THRESHOLD img_3d_gradient("img_3d_gradient", 1);
INT_THRESHOLD img_3d_grad_minlen("img_3d_grad_minlen", 3000);
INT_THRESHOLD img_3d_grad_gradthr("img_3d_grad_gradthr", 8192);
// Radians: kPi / 60 is 3 degrees, and 11 * kPi / 360 below is 5.5.
DOUBLE_THRESHOLD img_3d_grad_maxvdiff1("img_3d_grad_maxvdiff1", kPi / 60);
DOUBLE_THRESHOLD img_3d_grad_maxvdiff2l("img_3d_grad_maxvdiff2l", 7 * kPi / 180);
DOUBLE_THRESHOLD img_3d_grad_maxvdiff2h("img_3d_grad_maxvdiff2h", 17 * kPi / 180);
DOUBLE_THRESHOLD img_3d_grad_maxvdiff3("img_3d_grad_maxvdiff3", 11 * kPi / 360);
DOUBLE_THRESHOLD img_3d_grad_maxvdiff4h("img_3d_grad_maxvdiff4h", kPi / 30);
DOUBLE_THRESHOLD img_3d_grad_maxvdiff4l("img_3d_grad_maxvdiff4l", kPi / 60);
DOUBLE_THRESHOLD img_3d_grad_maxvdiffD1("img_3d_grad_maxvdiffD1", 17 * kPi / 360);
DOUBLE_THRESHOLD img_3d_grad_maxvdisp("img_3d_grad_maxvdisp", 0.03);
DOUBLE_THRESHOLD img_3d_grad_minshear("img_3d_grad_minshear", kPi / 60);
// Compared with the absolute dot product of unit vectors, a sine of the shear: 0.262 is reached at
// about 15.2 degrees.
DOUBLE_THRESHOLD img_3d_grad_maxshear("img_3d_grad_maxshear", kPi / 12);

}  // namespace velmora
