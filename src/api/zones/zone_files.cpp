// The exported calls that load and save zone files.
#include "page/zonefile/zone_files.h"

#include <velmora/zone_calls.h>

#include "api/page_call.h"
#include "support/paths.h"
#include "support/text.h"

using namespace velmora;

namespace {

constexpr const char* kArguments = "hPage=%p, pFileName=%s";

// A page is known by the file that its user zones were last loaded from or saved to.
RECERR NameTemplateOnSuccess(RECERR result, CPage& page, const char* path) {
  // Only a plain REC_OK renames the page, so a warning or an error leaves the earlier template
  // name standing. The name drops both folder and extension, and the std::string gives
  // SetTemplateName a null-terminated text.
  if (result == REC_OK) page.SetTemplateName(std::string(WithoutExtension(FileNameOf(path))).c_str());
  return result;
}

}  // namespace

RECERR kRecLoadZonesU8(HPAGE hPage, const char* pFileName) {
  // The load is an argument of NameTemplateOnSuccess, so it has finished before the name is
  // considered, and both steps happen under the one page lock.
  return ApiCall(kArguments, hPage, pFileName).WithLockedPage(hPage, [&](CPage& page) {
    return NameTemplateOnSuccess(UserZoneLoadZones(page, pFileName), page, pFileName);
  });
}

// The bytes go on unchanged, so a name given here is read as UTF-8 and not in the system code
// page.
RECERR kRecLoadZonesA(HPAGE hPage, const char* pFileName) { return kRecLoadZonesU8(hPage, pFileName); }

RECERR kRecLoadZonesW(HPAGE hPage, const WCHAR* pFileName) { return kRecLoadZonesU8(hPage, Utf8Str(pFileName)); }

RECERR kRecSaveZonesU8(HPAGE hPage, const char* pFileName) {
  return ApiCall(kArguments, hPage, pFileName).WithLockedPage(hPage, [&](CPage& page) {
    // Saving renames the page just as loading does, so the template name follows the last file
    // that worked.
    return NameTemplateOnSuccess(UserZoneSaveZones(page, pFileName), page, pFileName);
  });
}

RECERR kRecSaveZonesA(HPAGE hPage, const char* pFileName) { return kRecSaveZonesU8(hPage, pFileName); }

RECERR kRecSaveZonesW(HPAGE hPage, const WCHAR* pFileName) { return kRecSaveZonesU8(hPage, Utf8Str(pFileName)); }

RECERR kRecSaveOCRZonesU8(HPAGE hPage, const char* pFileName) {
  return ApiCall(kArguments, hPage, pFileName).WithLockedPage(hPage, [&](CPage& page) {
    // Saving OCR zones leaves the template name alone, because that name stands for user zones.
    return OCRZoneSaveZones(page, pFileName);
  });
}

RECERR kRecSaveOCRZonesA(HPAGE hPage, const char* pFileName) { return kRecSaveOCRZonesU8(hPage, pFileName); }

RECERR kRecSaveOCRZonesW(HPAGE hPage, const WCHAR* pFileName) { return kRecSaveOCRZonesU8(hPage, Utf8Str(pFileName)); }
