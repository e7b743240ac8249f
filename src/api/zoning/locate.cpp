// The exported calls of zone location.
#include <velmora/zoning.h>

#include <atomic>

#include "api/page_call.h"
#include "core/settings/keys/layout.h"
#include "core/settings/keys/process.h"
#include "core/settings/keys/times.h"
#include "core/tunables/array_tunable.h"
#include "engine/engine_choice.h"
#include "engine/worker.h"
#include "engine/zoning_services.h"
#include "image/combine/bitmap_logic.h"
#include "image/image.h"
#include "imagefile/diagnostic_image.h"
#include "layout/filling/filling_method.h"
#include "layout/handwriting/handwriting.h"
#include "page/diagnostics/memory_layout.h"
#include "page/zones/zone.h"
#include "recognition/combined/combined_engines.h"
#include "recognition/langdetect/language_detection.h"
#include "recognition/recognize.h"
#include "recognition/run/zone_setup.h"
#include "recognition/zoning/zone_locate.h"
#include "support/settings/collection.h"
#include "support/settings/statistics.h"
#include "support/system.h"
#include "support/text.h"

using namespace velmora;

namespace {

// The files that receive the handwriting, and the image without it.
ARRAY_THRESHOLD save_handimg("_save_handimg", nullptr, 1024);
ARRAY_THRESHOLD save_nohandimg("_save_nohandimg", nullptr, 1024);

// Runs the location as a job. After a hard timeout or an exception the job may have stopped
// midway, so the page's recognition data is dropped and not left half built; other errors leave it
// in place.
RECERR LocateInWorker(CPage& page) {
  const RECERR result = RunOcrJob(JobKind::kZoneLocation, page, [&page] { return ZoneLocate(page); });
  if (result == API_HARDTIMEOUT_ERR || result == API_EXCEPTION_ERR) FreeRecognitionData(page, true);
  return result;
}

RECERR LocateTimed(CPage& page) {
  constexpr int kNoTimeout = -1;
  LogMemoryLayout("LocZ", &page);
  const int64_t start = RecGetTime();
  // A timeout of -1 means no limit, and only then is the location run directly. Every other value,
  // 0 included, goes through the worker.
  const RECERR result = sts_Timeout == kNoTimeout ? ZoneLocate(page) : LocateInWorker(page);
  const int elapsed = static_cast<int>(RecGetTime() - start);
  // The session's figure is overwritten while the setting below adds up: runs of 30 and then 50
  // leave 50 in iDecompTime but add 80 to sts_TimesLocateZones. Failed runs count too. Without a
  // session record the first figure is skipped.
  if (SessionRecord* session = SessionData(RmGetSID())) Statistic(*session, &STATISTIC::iDecompTime) = elapsed;
  sts_TimesLocateZones += elapsed;
  return result;
}

// Both are null when the page has no handwriting.
struct Handwriting {
  std::unique_ptr<CPage> page;  // its user zones are the handwritten areas
  ImagePtr print;               // the black-and-white image without them
};

// Both ways of searching ask for a page with zones. Removing the handwriting is requested only
// when searching the page itself, since the background way makes the print image on its own.
constexpr unsigned kPageWithZones = kMakeHandwritingPage | kMakeHandwritingZones;
constexpr int kEngineOption = 1;

// Searches the background layer in a page of its own, so the real page's current image is not
// replaced. The print image is then derived from the real page's black-and-white image.
RECERR FindHandwritingInBackground(CPage& page, const CImage& background, Handwriting& found) {
  CPage layer;
  if (!layer.Attach(II_CURRENT, background.Copy())) return GetImgErrorCode();
  const RECERR result = LocateHandwritingZones(layer, II_CURRENT, nullptr, kPageWithZones, kEngineOption, &found.page);
  // No page means that no handwriting was found, which is not an error; found.print then stays
  // null as well.
  if (Failed(result) || !found.page) return result;
  const CImage* image = page.CreateImage(II_BW);
  if (image) found.print = image->Copy();
  // The exclusive or clears what both images have set: 1 xor 1 gives 0, while print that is absent
  // from the handwriting image stays, as 1 xor 0 gives 1. The original result is returned so that
  // a warning is not lost.
  return found.print && XorImgs(found.print.get(), found.page->GetImage(II_BW)) ? result : GetImgErrorCode();
}

RECERR FindHandwriting(CPage& page, Handwriting& found) {
  ApiCall::Detail("LocateHandwriting");
  const CImage* background = page.GetImage(II_BGLAYER);
  // A background layer is preferred when the page has one; otherwise the current image is searched
  // and the print image comes back from the same call.
  const RECERR result = background
                            ? FindHandwritingInBackground(page, *background, found)
                            : LocateHandwritingZones(page, II_CURRENT, nullptr, kPageWithZones | kRemoveHandwriting,
                                                     kEngineOption, &found.page, &found.print);
  RETURN_IF_FAILED(result);
  // Failures have already returned, so anything other than REC_OK here is a warning. It is traced
  // and still returned at the end.
  if (result != REC_OK)
    ApiCall::Detail(background ? "warning (II_BGLAYER): 0x%x" : "warning (II_CURRENT): 0x%x", result);
  show_page("Locate handwriting done", &page, nullptr, 0);
  // Without handwritten zones both members are cleared, which makes LocateInPrint take its plain
  // path. Otherwise the page gets a copy of the handwriting as II_EXTRA, and found.page keeps its
  // own image.
  if (!found.page || found.page->UserZoneCount() == 0) {
    found = {};
  } else if (!page.Attach(II_EXTRA, found.page->GetImage(II_BW)->Copy())) {
    return LastError();
  }
  return result;
}

void SaveIfNamed(const CImage* image, const std::string& path) {
  if (image && !path.empty()) SaveDiagnosticImage(*image, path);
}

// Locates zones with the handwriting taken out of the black-and-white image, then puts the image
// back. With no print image there is nothing to exchange and the page is located as it is.
RECERR LocateInPrint(int sid, CPage& page, ImagePtr print) {
  if (!print) return kRecLocateZones(sid, &page);
  SaveIfNamed(page.GetImage(II_EXTRA), save_handimg.c_str());
  SaveIfNamed(print.get(), save_nohandimg.c_str());

  // The pixels are exchanged rather than the images, since the image may stand in other slots too.
  CImage* image = page.CreateImage(II_BW) && page.SeparateImage(II_BW) ? page.GetImage(II_BW) : nullptr;
  // This copy is the only way back to the page's own pixels, so it must exist before the print is
  // attached.
  const ImagePtr original = image ? image->Copy() : nullptr;
  if (!original || !image->AttachBitmap(*print)) return GetImgErrorCode();
  const RECERR result = kRecLocateZones(sid, &page);
  // The image is fetched again because the location may have replaced it. The pixels are restored
  // before the result is looked at, so a failed location gets them back too.
  if (CImage* swapped = page.GetImage(II_BW)) swapped->AttachBitmap(*original);
  // A print image exists only if handwritten zones were found, so finding no others is no reason
  // for a warning. LocateByMask adds those zones next.
  return result == ZONE_NOTFOUND_WARN ? REC_OK : result;
}

RECERR LocateByMask(int sid, CPage& page, unsigned mask) {
  // The settings changed below belong to this temporary collection, and kRecLocateZones is given
  // its id so that it works with them. It has to outlive that call.
  const TemporaryCollection collection(sid);
  sts_DecompMethod = DCM_STANDARD;
  // The bit can only switch the barcode search on. Without it the setting keeps the value it
  // already had.
  if (mask & LOCATE_BARCODES) sts_DecompFindBarZones = true;
  // Barcodes alone still need the ordinary location call, so it is made with the search for
  // machine zones turned off.
  if (!(mask & LOCATE_PRINT)) sts_DecompPageDesc = sts_DecompPageDesc | LZ_DO_NOT_FIND_MACHINE_ZONES;

  Handwriting handwriting;
  // Handwriting comes first because it yields the image in which print and barcodes are then
  // located.
  RECERR result = mask & LOCATE_HANDWRITING ? FindHandwriting(page, handwriting) : REC_OK;
  RETURN_IF_FAILED(result);
  if (mask & (LOCATE_PRINT | LOCATE_BARCODES)) {
    result = LocateInPrint(collection.Sid(), page, std::move(handwriting.print));
  }
  // The handwritten areas are appended after the located zones, so the indexes of those stay
  // valid. They were user zones of the handwriting page, and the flag is cleared because here they
  // become OCR zones.
  for (int i = 0; handwriting.page && i < handwriting.page->UserZoneCount(); ++i) {
    CZone& zone = *handwriting.page->UserZone(i);
    zone.Set(kZoneFromUser, false);
    if (!page.InsertOCRZone(page.OCRZoneCount(), zone)) return LastError();
  }
  // The count is taken once all searches have added their zones, so the warning means that none of
  // them found anything. An earlier error or warning is kept.
  if (result == REC_OK && page.OCRZoneCount() == 0) result = ZONE_NOTFOUND_WARN;
  show_page("LocateZonesEx done", &page, nullptr, 0);
  return result;
}

// A fault inside the detection is answered to the host alone: the thread's last error stays what it was.
RECERR DetectFillingMethod(CPage& page, FILLINGMETHOD* method) {
  try {
    return OcrTypeDetection(page, method);
  } catch (RECERR) {
    // A thrown RECERR is an ordinary error answer and must get past the catch-all below, which
    // would turn it into API_EXCEPTION_ERR.
    throw;
  } catch (...) {
    ApiCall::Complain("kRecDetectFillingMethod exception");
    return ApiCall::Unrecorded(API_EXCEPTION_ERR);
  }
}

}  // namespace

RECERR kRecLocateZones(int sid, HPAGE hPage) {
  return ApiCall(sid, "sid=%i, hPage=%p", sid, hPage).NeedsCollection().WithPage(hPage, LocateTimed);
}

// The call stays in the thread's collection: `sid` is only the source of the temporary one in which it works.
RECERR kRecLocateZonesEx(int sid, HPAGE hPage, unsigned fm_mode) {
  ApiCall call("sid=%i, hPage=%p, fm_mode=%#x", sid, hPage, fm_mode);
  return call.NeedsFirst(SessionValid(RmGetSID()), "", API_NOTINIT_ERR).WithPage(hPage, [&](CPage& page) -> RECERR {
    // Zones drawn by the user rule this call out; they have to be removed first.
    if (page.UserZoneCount() > 0) return API_PARAMETER_ERR;
    // Drops the handwriting image of an earlier run, so that II_EXTRA cannot show handwriting that
    // this run did not find.
    page.DropImage(II_EXTRA);
    if (page.isPdfInfo() && page.GetPdfGraphicsMode() == PdfGraphicsMode::kUndecided) return API_PARAMETER_ERR;
    // Mode 0 stands for print alone. On a textual PDF the other two bits are removed: print with
    // barcodes becomes print, and handwriting alone leaves 0, which is refused.
    unsigned mask = fm_mode != 0 ? fm_mode : LOCATE_PRINT;
    if (page.isTextualPdf()) mask &= ~(LOCATE_HANDWRITING | LOCATE_BARCODES);
    return mask != 0 ? LocateByMask(sid, page, mask) : API_PARAMETER_ERR;
  });
}

RECERR kRecDetectFillingMethod(int sid, HPAGE hPage, FILLINGMETHOD* pocrType) {
  return ApiCall(sid, "sid=%i, hPage=%p, pocrType=%p", sid, hPage, pocrType)
      .NeedsLibrary()
      .WithPage(hPage, [&](CPage& page) {
        const RECERR result = DetectFillingMethod(page, pocrType);
        // The method is traced only when the detection did not fail and there is a place to read
        // it from.
        if (pocrType && !Failed(result)) ApiCall::Detail("ocrType=%i", *pocrType);
        return result;
      });
}

RECERR kRecSuggestAsianLanguage(int sid, HPAGE hPage, LANGUAGES* AnsLangOut) {
  // Written before any check, so a refused call also leaves a defined answer behind.
  if (AnsLangOut) *AnsLangOut = LANG_NO;
  return ApiCall(sid, "sid=%i, hPage=%p, AnsLangOut=%p", sid, hPage, AnsLangOut)
      .Needs(AnsLangOut)
      .WithPage(hPage, [&](CPage& page) {
        const RECERR result = OcrSuggestAsianLanguage(page, AnsLangOut);
        ApiCall::Detail("AsnLangOut=%d", *AnsLangOut);
        return result;
      });
}

RECERR kRecUpdateOCRZone(HPAGE hPage, IMAGEINDEX iiImg, const ZONE* pZone, int nZone) {
  ApiCall call("hPage=%p, iiImg=%i, pZone=%p, nZone=%i", hPage, iiImg, pZone, nZone);
  // The record is traced before the page is looked at, so a refused page still shows what it was to get.
  const std::string section(pZone ? ViewOfField(pZone->chk_sect) : std::string_view());
  if (pZone) {
    ApiCall::Detail("Zone: fm=%i, rm=%i, userdata=%x, filter=%x, chk_control=%x, chk_sect=%s, chkfn=%p", pZone->fm,
                    pZone->rm, pZone->userdata, pZone->filter, pZone->chk_ctrl, section, pZone->chkfn);
  }
  return call.Needs(pZone).WithLockedPage(hPage, [&](CPage& page) -> RECERR {
    // -1 picks the last zone: with 4 zones it becomes index 3. In an empty list it stays -1, and
    // the lookup below has to turn it away.
    const int index = nZone == -1 ? page.OCRZoneCount() - 1 : nZone;
    if (!page.OCRZone(index)) return ZONE_INDEX_ERR;
    // The zone is known to exist before the first setter runs, so a bad index changes nothing. Six
    // attributes are copied, and the section name goes in from the string made above, which is
    // null-terminated.
    page.SetOCRZoneUserdata(index, pZone->userdata);
    page.SetOCRZoneFM(index, pZone->fm);
    page.SetOCRZoneRM(index, pZone->rm);
    page.SetOCRZoneFilter(index, pZone->filter);
    page.SetOCRZoneChkControl(index, pZone->chk_ctrl);
    page.SetOCRZoneChkSect(index, section.c_str());
    return REC_OK;
  });
}
