// The A and W forms of the image-file calls.
#include <velmora/image_files.h>

#include "support/text.h"

using namespace velmora;

// The narrow name is handed on byte for byte, with no code page conversion, so the U8 call reads
// exactly the bytes the host passed.
RECERR kRecOpenImgFileA(const char* pFilename, HIMGFILE* phIFile, int mode, IMF_FORMAT format) {
  return kRecOpenImgFileU8(pFilename, phIFile, mode, format);
}

// The wide name becomes UTF-8 first, after which this form and the A form share one implementation
// and return its code unchanged.
RECERR kRecOpenImgFileW(const WCHAR* pFilename, HIMGFILE* phIFile, int mode, IMF_FORMAT format) {
  // The Utf8Str temporary lives until the end of this full expression, so the converted text stays
  // valid for the whole U8 call but is gone once it returns.
  return kRecOpenImgFileU8(Utf8Str(pFilename), phIFile, mode, format);
}

RECERR kRecLoadImgFA(int sid, const char* pFilename, HPAGE* phPage, int iPage) {
  return kRecLoadImgFU8(sid, pFilename, phPage, iPage);
}

RECERR kRecLoadImgFW(int sid, const WCHAR* pFilename, HPAGE* phPage, int iPage) {
  return kRecLoadImgFU8(sid, Utf8Str(pFilename), phPage, iPage);
}

RECERR kRecLoadImgDataStreamFA(int sid, const char* pFilename, HPAGE* phPage, int iPage) {
  return kRecLoadImgDataStreamFU8(sid, pFilename, phPage, iPage);
}

RECERR kRecLoadImgDataStreamFW(int sid, const WCHAR* pFilename, HPAGE* phPage, int iPage) {
  return kRecLoadImgDataStreamFU8(sid, Utf8Str(pFilename), phPage, iPage);
}

RECERR kRecSaveImgFA(int sid, const char* pFilename, IMF_FORMAT format, HPAGE hPage, IMAGEINDEX iiImg,
                     INTBOOL bAppend) {
  // Every argument but the name passes through as it came, so refusals and the meaning of bAppend
  // are decided in the U8 call.
  return kRecSaveImgFU8(sid, pFilename, format, hPage, iiImg, bAppend);
}

RECERR kRecSaveImgFW(int sid, const WCHAR* pFilename, IMF_FORMAT format, HPAGE hPage, IMAGEINDEX iiImg,
                     INTBOOL bAppend) {
  return kRecSaveImgFU8(sid, Utf8Str(pFilename), format, hPage, iiImg, bAppend);
}

RECERR kRecSaveImgForceFA(int sid, const char* pFilename, IMF_FORMAT format, HPAGE hPage, IMAGEINDEX iiImg,
                          INTBOOL bAppend) {
  // Goes to the Force variant of the U8 call, not to kRecSaveImgFU8; keep the two pairs apart when
  // editing.
  return kRecSaveImgForceFU8(sid, pFilename, format, hPage, iiImg, bAppend);
}

RECERR kRecSaveImgForceFW(int sid, const WCHAR* pFilename, IMF_FORMAT format, HPAGE hPage, IMAGEINDEX iiImg,
                          INTBOOL bAppend) {
  return kRecSaveImgForceFU8(sid, Utf8Str(pFilename), format, hPage, iiImg, bAppend);
}

RECERR kRecSaveImgAreaFA(int sid, const char* pFilename, IMF_FORMAT format, HPAGE hPage, IMAGEINDEX iiImg,
                         const RECT* pRect, INTBOOL bAppend) {
  // A null pRect is not looked at here but reaches the U8 call as null.
  return kRecSaveImgAreaFU8(sid, pFilename, format, hPage, iiImg, pRect, bAppend);
}

RECERR kRecSaveImgAreaFW(int sid, const WCHAR* pFilename, IMF_FORMAT format, HPAGE hPage, IMAGEINDEX iiImg,
                         const RECT* pRect, INTBOOL bAppend) {
  return kRecSaveImgAreaFU8(sid, Utf8Str(pFilename), format, hPage, iiImg, pRect, bAppend);
}

RECERR kRecPackImgFileA(int sid, const char* pFilename) { return kRecPackImgFileU8(sid, pFilename); }

RECERR kRecPackImgFileW(int sid, const WCHAR* pFilename) { return kRecPackImgFileU8(sid, Utf8Str(pFilename)); }
