// The tunables of the 3D deskew and of its text-line gradient model. The debug ones only open windows and dumps.
#pragma once

#include "core/tunables/tunable.h"

namespace velmora {

// The 3D deskew.
extern INT_THRESHOLD img_3d_pair, img_3d_section, img_3d_obj, img_3d_vert, img_3d_v2, img_3d_textline;
extern INT_THRESHOLD img_3d_straightenline_dbg, img_3d_straightenline_dbg1;
extern INT_THRESHOLD img_3d_straightenline_cellinput;  // non-zero: curves traced through the strip models
extern INT_THRESHOLD img_3d_xunit;                     // strip width and pitch of the traced curves, pixels
extern INT_THRESHOLD img_3d_bpsrchver;                 // version of the base point search
extern INT_THRESHOLD img_3d_tlminobjh;                 // objects at most this high are no base points
extern INT_THRESHOLD img_3d_tlerrdy;                   // pixels from the running baseline for a base point
extern INT_THRESHOLD img_3d_onlyhorizontal;            // no vertical direction; the text lines alone
extern INT_THRESHOLD img_3d_szamolgat;                 // frame fit: 2 by anchors, 1 by shifts, else none
extern DOUBLE_THRESHOLD img_3d_minangle;               // residual rotation that counts as none
extern DOUBLE_THRESHOLD img_3d_vanishingptthreshold;   // pixels: a nearer vanishing point means perspective
extern DOUBLE_THRESHOLD img_3d_vanishingptthreshold2;  // area / distance above this means perspective
extern INT_THRESHOLD img_3d_ezaz;                      // no image for a plain rotation with slope 0

// The gradient model.
extern INT_THRESHOLD img_3d_display_vertical, img_3d_display_gradient;
extern INT_THRESHOLD img_3d_gradient;  // 0 never, 1 as a fall-back, 2 always
extern INT_THRESHOLD img_3d_grad_minlen, img_3d_grad_gradthr;
extern DOUBLE_THRESHOLD img_3d_grad_maxvdiff1, img_3d_grad_maxvdiff2l, img_3d_grad_maxvdiff2h, img_3d_grad_maxvdiff3;
extern DOUBLE_THRESHOLD img_3d_grad_maxvdiff4h, img_3d_grad_maxvdiff4l, img_3d_grad_maxvdiffD1;
extern DOUBLE_THRESHOLD img_3d_grad_maxvdisp;
extern DOUBLE_THRESHOLD img_3d_grad_minshear;  // shear up to which a vertical vanishing point is left as found
extern DOUBLE_THRESHOLD img_3d_grad_maxshear;  // shear from which the vertical is the perpendicular of the text

}  // namespace velmora
