/* Turning, straightening and warping a page, and converting coordinates between its images. */
#ifndef VELMORA_GEOMETRY_H
#define VELMORA_GEOMETRY_H

#include <velmora/image_types.h>

VELMORA_BEGIN_DECLS

/* The turn that would set the page upright, and the skew that is left after it: text falls by *pSlope rows in 1000
   columns. What the collection's settings fix is not detected. */
RECERR kRecDetectImgSkew(int sid, HPAGE hPage, int* pSlope, IMG_ROTATE* pImgRotate);
RECERR kRecRotateImg(int sid, HPAGE hPage, IMG_ROTATE ImgRotation);
/* Up to 578 either way. */
RECERR kRecDeskewImg(int sid, HPAGE hPage, int ImgSlope);
/* Counter-clockwise, in degrees. This and the next two delete the page's zones, rule lines and frames. */
RECERR kRecDeskewImgByAngle(int sid, HPAGE hPage, double angle);
/* ROIlocation is II_CURRENT or II_BW. A rectangle that starts at the origin may exceed the image, and adds white. */
RECERR kRecCropImg(int sid, HPAGE hPage, const RECT* pROI, IMAGEINDEX ROIlocation);
/* Shrinks the image; Ratio lies above 0 and up to 1. */
RECERR kRecModifyResolution(int sid, HPAGE hPage, double Ratio);
/* Straightens the current image of a page photographed at an angle or curled by the spine of a book: the perspective
   (text lines or block edges that converge), the curvature of the text lines and the skew. A page with nothing to
   correct is left as it was; one that is only turned is turned back. Deletes the page's zones. Afterwards
   kRecTransformCoordinates carries points between the new image and the old. */
RECERR kRec3DDeskewImg(int sid, HPAGE hPage);

/* Both delete the page's zones; a null size is the present one. The matrix is 3 x 3, row by row, and leads from the old
   image to the new. */
RECERR kRecTransformImgByMatrix(int sid, HPAGE hPage, const SIZE* newsize, const double* matrix);
RECERR kRecTransformImgByPoints(int sid, HPAGE hPage, const SIZE* newsize, const POINT* pOriginal,
                                const POINT* pTransformed, int nPoints);

/* Changes no pixel. IMG_DPI_WARN outside 75 to 2400. */
RECERR kRecSetImgResolution(HPAGE hPage, SIZE DPI);
/* In place, from the pixels of iiSrc to those of iiDst. */
RECERR kRecTransformCoordinates(HPAGE hPage, IMAGEINDEX iiDst, IMAGEINDEX iiSrc, int nP, POINT* pPoint);

VELMORA_END_DECLS

#endif
