// The writing entries of a module built without qpdf: it reads PDF files and refuses to write them.
#include "imagefile/pdf/karvo_interface.h"
#include "karvo/karvo_entry.h"

using namespace velmora;

KARVO_ENTRY int CreatePDFCapiInstance(const char*, Karvo::AProperties*, Karvo::APDFDocument** document,
                                      int* library_error) {
  if (document) *document = nullptr;
  if (library_error) *library_error = 1;
  return 1;
}

KARVO_ENTRY int GetPDFLIB_SID() { return -1; }

// Nothing is written, so nothing is compacted: the file stays as it is.
KARVO_ENTRY int CompactPDFFile(const char*) { return 1; }

KARVO_ENTRY RECERR AddCIMAGE(int, const char*, CImage*, const Karvo::CPDF_Rectangle*, int, int,
                             const Karvo::CompressionBlock*, Karvo::CPDFGen*, int*, uint32_t) {
  return IMF_WRITE_ERR;
}

KARVO_ENTRY RECERR AddHPAGE(int, const char*, HPAGE, IMAGEINDEX, const Karvo::CPDF_Rectangle*, int, int,
                            const Karvo::CompressionBlock*, Karvo::CPDFGen*, int*, uint32_t) {
  return IMF_WRITE_ERR;
}

KARVO_ENTRY RECERR AddArtifactMC(int, int, Karvo::CPDFGen*) { return IMF_WRITE_ERR; }
KARVO_ENTRY RECERR EndCurrentArtifactMC(int, Karvo::CPDFGen*) { return IMF_WRITE_ERR; }
KARVO_ENTRY int AddDefaultLanguageFonts(Karvo::AProperties*, const uint8_t*, int) { return 1; }
