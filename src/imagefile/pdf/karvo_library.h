// The PDF module, loaded once on first use by any PDF operation and unloaded when the image-file layer stops.
#pragma once

#include "imagefile/pdf/karvo_interface.h"

namespace velmora {

struct KarvoEntries {
  KarvoInitLib InitLib = nullptr;
  KarvoPdInit PdInit = nullptr;
  KarvoPdQuit PdQuit = nullptr;
  KarvoPdIsPDF PdIsPDF = nullptr;
  KarvoPdOpen PdOpen = nullptr;
  KarvoPdClose PdClose = nullptr;
  KarvoPdGetPwdStatus PdGetPwdStatus = nullptr;
  KarvoPdTryPassword PdTryPassword = nullptr;
  KarvoPdGetPageCount PdGetPageCount = nullptr;
  KarvoPdGetDocumentInfo2STS PdGetDocumentInfo2STS = nullptr;
  KarvoPdGetPageInfo2STS PdGetPageInfo2STS = nullptr;
  KarvoPdProcessPage PdProcessPage = nullptr;
  KarvoPdGetLetters PdGetLetters = nullptr;
  KarvoPdGetBitmaps PdGetBitmaps = nullptr;
  KarvoPdGetAcroFormFields PdGetAcroFormFields = nullptr;
  KarvoPdGetLinkFields PdGetLinkFields = nullptr;
  KarvoPdGetTags PdGetTags = nullptr;
  KarvoPdGetImgSize PdGetImgSize = nullptr;
  KarvoPdGetMatchedFontFile PdGetMatchedFontFile = nullptr;
  KarvoPdGetPageAttr PdGetPageAttr = nullptr;
  KarvoPdSemiFree PdSemiFree = nullptr;
  KarvoPdGetToUnicodePairs PdGetToUnicodePairs = nullptr;
  KarvoPdBitmapStmInfo PdBitmapStmInfo = nullptr;
  KarvoPdLoadStm PdLoadStm = nullptr;
  KarvoCreatePDFCapiInstance CreatePDFCapiInstance = nullptr;
  KarvoGetPDFLIB_SID GetPDFLIB_SID = nullptr;
  KarvoAddCIMAGE AddCIMAGE = nullptr;
  KarvoAddHPAGE AddHPAGE = nullptr;
  KarvoAddArtifactMC AddArtifactMC = nullptr;
  KarvoEndCurrentArtifactMC EndCurrentArtifactMC = nullptr;
  KarvoAddDefaultLanguageFonts AddDefaultLanguageFonts = nullptr;
};

inline constexpr const char* kKarvoModuleName = "karvo.dll";

// Loads the module on first use; a load that failed is not tried again until PdfQuit. Safe from several threads.
RECERR PDFLibInit();
// The entries of the loaded module; all null before PDFLibInit succeeded.
const KarvoEntries& KarvoModule();
// Stops and unloads the module, then the rendering and optimiser modules.
RECERR PdfQuit();

}  // namespace velmora
