/* Preparing a page for zoning and recognition, and the image settings of a collection. */
#ifndef VELMORA_PREPROCESSING_H
#define VELMORA_PREPROCESSING_H

#include <velmora/image_types.h>

VELMORA_BEGIN_DECLS

/* Turns, straightens and, where it is white on black, inverts the page as the collection's settings say, and makes its
 * clean black-and-white image. The page's OCR zones are deleted. Progress is reported as PID_IMGPREPROCESS, and
 * Kernel.Timeout applies. API_USERABORT_ERR when the callback stopped the work, IMG_NOIMAGE_ERR for a page without an
 * image. */
RECERR kRecPreprocessImg(int sid, HPAGE hPage);

/* What preprocessing has done to the page. */
RECERR kRecGetPreprocessInfo(HPAGE hPage, PREPROC_INFO* pPreprocInfo);

/* The settings. A value outside the range that is named, and a null output, give API_PARAMETER_ERR and change
 * nothing. */

/* The conversion of images as they are loaded: any IMG_CONVERSION. */
RECERR kRecSetImgConvMode(int sid, IMG_CONVERSION Conversion);
RECERR kRecGetImgConvMode(int sid, IMG_CONVERSION* pConversion);

/* The conversion that makes a page's black-and-white image: CNV_AUTO, CNV_SET or CNV_GLOBAL. */
RECERR kRecSetImgBinarizationMode(int sid, IMG_CONVERSION BWConversion);
RECERR kRecGetImgBinarizationMode(int sid, IMG_CONVERSION* pBWConversion);

/* The threshold of CNV_SET, 0 to 256. */
RECERR kRecSetImgThreshold(int sid, int Threshold);
RECERR kRecGetImgThreshold(int sid, int* pThreshold);

/* The brightness of CNV_AUTO, 0 to 100. */
RECERR kRecSetImgBrightness(int sid, int Brightness);
RECERR kRecGetImgBrightness(int sid, int* pBrightness);

RECERR kRecSetImgInvert(int sid, IMG_INVERT ImgInvert);
RECERR kRecGetImgInvert(int sid, IMG_INVERT* pImgInvert);

RECERR kRecSetImgDeskew(int sid, IMG_DESKEW ImgDeskew);
RECERR kRecGetImgDeskew(int sid, IMG_DESKEW* pImgDeskew);

/* The slope of DSK_SET, in thousandths. */
RECERR kRecSetImgSlope(int sid, int Slope);
RECERR kRecGetImgSlope(int sid, int* pSlope);

/* ROT_AUTO to ROT_LEFT. */
RECERR kRecSetImgRotation(int sid, IMG_ROTATE ImgRotate);
RECERR kRecGetImgRotation(int sid, IMG_ROTATE* pImgRotate);

/* The layout of the bitmaps that the host hands in and gets. RGBOrder is any IMG_RGBORDER. */
RECERR kRecSetImgFormat(int sid, IMG_LINEORDER LineOrder, IMG_PADDING Padding, IMG_RGBORDER RGBOrder);
RECERR kRecGetImgFormat(int sid, IMG_LINEORDER* pLineOrder, IMG_PADDING* pPadding, IMG_RGBORDER* pRGBOrder);

RECERR kRecSetImgStretchMode(int sid, IMG_STRETCHMODE ImgStretchMode);
RECERR kRecGetImgStretchMode(int sid, IMG_STRETCHMODE* pImgStretchMode);

RECERR kRecSetImgDespeckleMode(int sid, INTBOOL bMode);
RECERR kRecGetImgDespeckleMode(int sid, INTBOOL* pbMode);

RECERR kRecSetImgResolEnhancement(int sid, IMG_RESENH res);
RECERR kRecGetImgResolEnhancement(int sid, IMG_RESENH* pRes);

/* Whether preprocessing reduces a gray or colour current image to about 150 dpi, once its black-and-white image is
 * made. */
RECERR kRecSetImgDownsample(int sid, INTBOOL downsample);
RECERR kRecGetImgDownsample(int sid, INTBOOL* pDownsample);

RECERR kRecSetViewImgAntialiasing(int sid, INTBOOL aliasing);
RECERR kRecGetViewImgAntialiasing(int sid, INTBOOL* pAliasing);

/* Whether a page keeps its original image beside the preprocessed one. */
RECERR kRecSetPreserveOriginalImg(int sid, INTBOOL preserve);
RECERR kRecGetPreserveOriginalImg(int sid, INTBOOL* pPreserve);

/* Whether preprocessing doubles the rows of a fax of standard resolution. */
RECERR kRecSetFaxCorrection(int sid, INTBOOL corr);
RECERR kRecGetFaxCorrection(int sid, INTBOOL* pCorr);

/* The Size and BitsPerPixel of thumbnails, and the colour of their margins. A null description sets zeros; either
 * output may be null. */
RECERR kRecSetThumbnailImgInfo(int sid, const IMG_INFO* pThumbnail, unsigned int color);
RECERR kRecGetThumbnailImgInfo(int sid, IMG_INFO* pThumbnail, unsigned int* pColor);

/* The weights by which colour becomes gray. They are scaled to a sum of 256; a sum of 0 gives the neutral ones. */
RECERR kRecSetDropoutColorWeights(int sid, int wRed, int wGreen, int wBlue);
RECERR kRecGetDropoutColorWeights(int sid, int* pwRed, int* pwGreen, int* pwBlue);

/* Measures the weights under which the colour of a rectangle of II_CURRENT or II_BW fades. The settings stay as they
 * are. IMG_BITSPERPIXEL_ERR or IMG_MISMATCH_ERR for an image without colour. */
RECERR kRecDetectDropoutColorWeights(int sid, HPAGE hPage, IMAGEINDEX iiImg, const RECT* pRect, int* pwRed,
                                     int* pwGreen, int* pwBlue);

VELMORA_END_DECLS

#endif
