// The layers of mixed raster content: a 1-bit selector marks the text of a colour page (black is text), the
// foreground layer gives the text its colours and the background layer shows the page without it. A layer compresses
// well only without sharp edges where the other layer's pixels were cut out, so the pixels that a layer does not keep,
// and a band along the text edges where scanned colours mix, take colours spread from the pixels it keeps.
#pragma once

#include "core/tunables/tunable.h"
#include "image/image.h"

namespace velmora {

extern INT_THRESHOLD mrc_DilatationSteps_BG;  // the width of the edge band of the background, from 220 dpi
extern INT_THRESHOLD mrc_DilatationSteps_FG;  // the same for the foreground

// Below this resolution the background has no edge band: its text edges are too narrow to mix colours.
inline constexpr int kSmallestBandedBackgroundDpi = 220;

// The edge band width of a layer of an image of this resolution.
int LayerBandWidth(bool background, int x_dpi);

// The selector at the size of `image`: for the background a pixel is text when any of its part is, for the foreground
// when all are.
ImagePtr SelectorAtSize(const CImage& selector, SIZE size, bool background);

// The image as a layer can take it: 8 or 24 bits, without a palette. `image` itself when it is one already.
const CImage* AsLayerSource(const CImage& image, ImagePtr& converted);

// Builds the layer of `source` at `size`, no larger than the source, and gives it to `out`.
RECERR CreateMRClayer_transition(const CImage* source, const CImage* selector, CImage* out, bool background, SIZE size);
// The smear form: the foreground's colours spread by a wide window.
RECERR CreateMRClayer_transitionNew(const CImage* source, const CImage* selector, CImage* out);

}  // namespace velmora
