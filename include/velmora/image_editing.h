/* Editing the pixels of a page's images: erasing punch holes and radio buttons, filling areas. */
#ifndef VELMORA_IMAGE_EDITING_H
#define VELMORA_IMAGE_EDITING_H

#include <velmora/image_types.h>

VELMORA_BEGIN_DECLS

/* What the circle-mark calls do: detect, remove, or both. */
#define REC_MARKS_DETECT 1u
#define REC_MARKS_REMOVE 2u

/* Finds the holes of a filing punch: a row of discs that fits one of the usual punch standards. pAreas (nAreas of them,
 * 0 for the whole page) limit the search; they are clipped to the image. With REC_MARKS_DETECT, *ppHoles receives
 * the rectangles of the holes in current-image coordinates (release it with kRecFree; a null ppHoles releases it at
 * once) and *pnHoles their number. With REC_MARKS_REMOVE alone, *ppHoles and *pnHoles are the list to erase, and
 * both must be given. Removal paints each disc white in the black-and-white image and in the tone of the paper around
 * it in the current image. minRadius and maxRadius are in pixels of the black-and-white image; 0 takes the defaults.
 * Nothing is detected on a page under 75 dpi, on a camera image or on one without a resolution of its own. */
RECERR kRecRemovePunchHoles(int sid, HPAGE hPage, const RECT* pAreas, int nAreas, RECT** ppHoles, int* pnHoles,
                            unsigned flags, int minRadius, int maxRadius);

/* The same for the rings of radio buttons; a filled dot is never one. An area that does not lie inside the current
 * image gives IMG_RECT_ERR. On a failure the outputs are not written. */
RECERR kRecDetectAndRemoveRadioButtons(int sid, HPAGE hPage, const RECT* pAreas, int nAreas, RECT** ppButtons,
                                       int* pnButtons, unsigned flags, int minRadius, int maxRadius);

/* Fills nROIs rectangles of the image ROIlocation (II_CURRENT or II_BW), given in its own coordinates, with a colour;
 * a null pROIs with nROIs 1 is the whole image. A gray image takes only grays, a 1-bit one only black and white
 * (API_PARAMETER_ERR), and 16- and 32-bit images are refused (IMG_BITSPERPIXEL_ERR). A palette image uses the entry
 * of the colour, or a free one; when there is none, the nearest. IMG_RECT_ERR for a rectangle that is empty or not
 * inside the image. */
RECERR kRecFillRect(int sid, HPAGE hPage, IMAGEINDEX ROIlocation, const RECT* pROIs, uint8_t red, uint8_t green,
                    uint8_t blue, int nROIs);

/* What kRecFillImgArea paints. */
#define REC_FILL_OUTSIDE 1u    /* everything outside the area */
#define REC_FILL_ADAPTDEPTH 2u /* first convert the current image to a depth that shows the colour */

/* Paints the area of the current image (null: all of it), or all outside it, with a colour: red in bits 0-7, green in
 * 8-15, blue in 16-23 and the opacity in 24-31 (0 paints nothing). A 1-bit image shows a colour of opacity 128 or
 * more as black or white. A palette image that has or can take an entry for the colour keeps its palette. The images
 * derived from the current one are dropped. API_PARAMETER_ERR without a current image or for an area that does not lie
 * inside it. */
RECERR kRecFillImgArea(int sid, HPAGE hPage, const RECT* pArea, unsigned color, unsigned flags);

/* The colour of a form that the black-and-white image is to lose. */
typedef enum DROPOUTCOLOR VELMORA_INT_ENUM {
  DROPOUT_RED,
  DROPOUT_GREEN,
  DROPOUT_BLUE,
  DROPOUT_MEASURED /* weights measured in an area that holds the form's colour and the paper */
} DROPOUTCOLOR;

/* Makes the page's black-and-white image anew from a gray image in which the colour is as light as the paper, and
 * keeps the weights as the page's. *pColorROI, in the coordinates of ROIlocation (II_CURRENT or II_BW), is used only
 * for DROPOUT_MEASURED. API_PARAMETER_ERR for a null pColorROI or another colour; IMG_BITSPERPIXEL_ERR for a current
 * image below 8 bits or of 16 or 32 bits, IMG_MISMATCH_ERR for a gray one. */
RECERR kRecDropOutColor(int sid, HPAGE hPage, DROPOUTCOLOR Color, const RECT* pColorROI, IMAGEINDEX ROIlocation);

/* Cleans a photographed whiteboard in the current image: the board turns white and the strokes dark, keeping their
 * colours. Kernel.Img.Whiteboard.Strength (0 to 100, 50 by default) sets how much turns white. The black-and-white,
 * OCR and thumbnail images are dropped. IMG_BITSPERPIXEL_ERR unless the image is 24 bits deep; one under 48 pixels
 * wide or high stays as it is. */
RECERR kRecEnhanceWhiteboardImg(HPAGE hPage);

/* The tone changes of the current image take nROIs areas (null pROIs with nROIs 1: the whole image). A palette image
 * changes its palette, so it takes only the whole image (IMG_MISMATCH_ERR). IMG_RECT_ERR for an area that is empty or
 * not inside the image, API_PARAMETER_ERR for a value out of range. */

/* Brightness and contrast from -100 to 100, of 4-, 8- and 24-bit images; the brightness of a 4-bit image is scaled to
 * its 16 levels. */
RECERR kRecModifyBrightnessContrast(int sid, HPAGE hPage, int Brightness, int Contrast, RECT* pROIs, int nROIs);

/* Hue from -180 to 180 degrees, saturation and lightness from -100 to 100 percent, of 24-bit and palette images; a
 * gray image gives IMG_MISMATCH_ERR. */
RECERR kRecModifyHueSaturation(int sid, HPAGE hPage, int Hue, int Saturation, int Lightness, RECT* pROIs, int nROIs);

/* The colour rgb (red in the lowest byte) changed as kRecModifyHueSaturation changes pixels. It returns the colour, not
 * a result code. */
unsigned kRecModifyRGBbyHLS(int sid, unsigned rgb, int hue, int saturation, int lightness);

/* Makes the black-and-white image of the areas, given in the coordinates of ROIlocation (II_CURRENT or II_BW, whose
 * areas are overwritten by their current-image counterparts), anew with the binarization brightness NewLevel (0 to
 * 100). API_PARAMETER_ERR for a 1-bit current image. */
RECERR kRecModifyBinarizationBrightness(int sid, HPAGE hPage, int NewLevel, RECT* pROIs, int nROIs,
                                        IMAGEINDEX ROIlocation);

/* Crops the current image to its content, found by zoning the page, with marginX pixels added left and right and
 * marginY above and below where the image has them; REC_CROP_PAINTMARGINS paints those margins white. The page is left
 * without zones, lines and frames. ZONE_NOTFOUND_WARN, with the image unchanged, for a page without content;
 * API_PARAMETER_ERR for a negative margin. */
#define REC_CROP_PAINTMARGINS 1u
RECERR kRecAutoCropImg(int sid, HPAGE hPage, int marginX, int marginY, unsigned flags);

/* Whitens what lies outside the page's content within border pixels of the edges of the current image: the dark
 * frame that a scanner leaves. API_PARAMETER_ERR for a border of 0, ZONE_NOTFOUND_WARN for a page without content. */
RECERR kRecRemoveBorders(int sid, HPAGE hPage, unsigned border);

/* Grays the red pupils of a flash photograph in the rectangle of the current image, which is cut to the image; a null
 * or empty one changes nothing. IMG_BITSPERPIXEL_ERR unless the image is 24 bits deep. */
RECERR kRecRemoveRedEye(HPAGE hPage, const RECT* pRect);

/* Despeckles the black-and-white image of the page, made anew from the current one. */
RECERR kRecDespeckleImg(int sid, HPAGE hPage);

/* Despeckles nROIs areas (in the coordinates of ROIlocation) of the black-and-white image at a level from 1 to 4;
 * inverse removes white specks on black. */
RECERR kRecDespeckleImgArea(int sid, HPAGE hPage, int level, RECT* pROIs, int nROIs, IMAGEINDEX ROIlocation,
                            INTBOOL inverse);

/* Despeckles the rectangle pRect (null: all) of II_CURRENT or II_BW by a method; a missing black-and-white image is
 * made first. The median methods take any depth, the others a 1-bit image (IMG_BITSPERPIXEL_ERR); a level outside the
 * method's range gives API_PARAMETER_ERR. */
RECERR kRecForceDespeckleImgEx(int sid, HPAGE hPage, IMAGEINDEX iiImg, const RECT* pRect, DESPECKLE_METHOD method,
                               int level);
RECERR kRecForceDespeckleImg(int sid, HPAGE hPage, const RECT* pRect, DESPECKLE_METHOD method, int level);

/* Erode or dilate a 1-bit current image; other depths give IMG_BITSPERPIXEL_ERR. */
RECERR kRecImgErosion(int sid, HPAGE hPage, ERO_DIL_TYPE type);
RECERR kRecImgDilatation(int sid, HPAGE hPage, ERO_DIL_TYPE type);

/* Spreads the levels from each black point to its white point over the whole range, per channel of a colour image. */
RECERR kRecImgAutoEnhance(HPAGE hPage, uint8_t blackPointred, uint8_t whitePointred, uint8_t blackPointgreen,
                          uint8_t whitePointgreen, uint8_t blackPointblue, uint8_t whitePointblue);

/* Invert or clear (zero bits: white at 1 bit, black when deeper) a rectangle of the current image (null: all). */
RECERR kRecInvertImgArea(int sid, HPAGE hPage, const RECT* lpRect);
RECERR kRecClearImgArea(int sid, HPAGE hPage, const RECT* lpRect);

/* Copies a rectangle of one page's current image into another's (the same page too, where the source is taken as it
 * was). The depths must agree, except that 32 bits go into 24 (IMG_BITSPERPIXEL_ERR). */
RECERR kRecCopyImgArea(int sid, HPAGE hPageDst, const RECT* pRectDst, HPAGE hPageSrc, const RECT* pRectSrc);

/* Merges a rectangle of one page's current image into another's; the colour tColor lets the destination show
 * through. */
RECERR kRecMergeImgArea(int sid, HPAGE hPageDst, const RECT* pRectDst, HPAGE hPageSrc, const RECT* pRectSrc,
                        COLORREF tColor);

/* Erases from the black-and-white image the objects that the border of pRect (null: the image) cuts, unless they hold
 * more than Kernel.Img.EraseOuterObjects.Childlimit others. */
RECERR kRecEraseOuterObjects(int sid, HPAGE hPage, const RECT* pRect);

VELMORA_END_DECLS

#endif
