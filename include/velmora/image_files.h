/* Opening image files and loading their pages. */
#ifndef VELMORA_IMAGE_FILES_H
#define VELMORA_IMAGE_FILES_H

#include <velmora/image_file_types.h>

VELMORA_BEGIN_DECLS

RECERR kRecOpenImgFileU8(const char* pFileName, HIMGFILE* phIFile, int mode, IMF_FORMAT filetype);
RECERR kRecCloseImgFile(HIMGFILE hIFile);
RECERR kRecGetImgFilePageCount(HIMGFILE hIFile, int* pPageCount);
RECERR kRecLoadImg(int sid, HIMGFILE hIFile, HPAGE* phPage, int iPage);
RECERR kRecLoadImgFU8(int sid, const char* pFilename, HPAGE* phPage, int iPage);

VELMORA_END_DECLS

#endif
