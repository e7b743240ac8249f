// Evening out the light on a gray or colour image. The paper's brightness is estimated by a closing at a quarter of the
// resolution, and each pixel is then put in relation to it. Results are 8-bit gray; false has set the image error.
#pragma once

#include "image/image.h"

namespace velmora {

// The gray of the paper in a corrected image, which is also its lightest.
inline constexpr int kPaperLevel = 235;

enum class GrayExtreme { kMinimum = 0, kMaximum = 1 };

// These two take 8-bit images of at least 8 x 8 pixels. The last row and column fill what is added.
bool PadImgToMultiple(const CImage* source, int step, CImage* target);
// The extreme of the square of `size` (made odd) around each pixel, padded to a multiple of `size`.
bool MorpGrayImg(const CImage* source, int size, GrayExtreme extreme, CImage* target);
// The same for any size of image, and without the padding.
bool MorpGrayImgDirect(const CImage* source, int size, GrayExtreme extreme, CImage* target);

// `normalised` is the image in relation to the background, and `difference` twice its distance from it. Either may be
// null.
bool ShadingNormalize(const CImage* image, const CImage* background, CImage* difference, CImage* normalised);

// The image without print that is thinner than about twelve pixels.
bool EstimateBackgroundImg(const CImage* source, CImage* target);

// The results are padded to a multiple of 4; `difference` may be null. An image below 80 x 80 is only made gray.
bool ShadingCorrImg(const CImage* source, CImage* target, CImage* difference);
// Of the source's size, and with the share `strength` of the source blended in.
bool ShadingCorrImgNew(const CImage* source, CImage* target, double strength);
// The share that binarization uses.
double ShadingStrength();

// The source's background in relation to `background`, both inverted: kPaperLevel where it is no lighter.
bool BackgroundCorrImg(const CImage* source, const CImage* background, CImage* target);

// Inverts the large areas of white-on-black print of an 8-bit image.
bool InvertInverzArea(CImage* image);

}  // namespace velmora
