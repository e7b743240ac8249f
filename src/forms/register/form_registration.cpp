/*
 * Registers a filled page onto its template in two stages: a search pairs anchor positions on the
 * template with those on the page, then ApplyRegistration works from the pairs. The first anchor
 * decides whether bitmaps or letters are searched for, and letter anchors must also pass a
 * comparison of their triangles' angles. Search, check and final step share one AnchorPairs, of
 * which the first `found` entries are valid. When a search or the registration fails, the page's
 * zones are deleted rather than left in unregistered places.
 */
#include "forms/register/form_registration.h"

#include <string>
#include <vector>

#include "core/settings/keys/form_registration.h"
#include "forms/register/anchor_log.h"
#include "forms/register/bitmap_registration.h"
#include "forms/register/letter_registration.h"
#include "forms/register/registration_step.h"
#include "forms/template/form_template.h"
#include "page/images/page_geometry.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "support/log.h"
#include "support/system.h"

namespace velmora {
namespace {

constexpr int kCheckedAnchors = 4;
constexpr double kMaxTriangleError = 0.25;  // radians, summed over the corners of the anchors that remain
constexpr int kEnoughAnchors = 3;

// Equal indices in the two vectors belong to the same anchor. Both stay anchors + 1 long, so a
// search can write by index without growing them.
struct AnchorPairs {
  explicit AnchorPairs(int anchors) : templatePoints(anchors + 1), pagePoints(anchors + 1) {}

  // Erasing moves the later pairs down, and the empty pairs appended keep both vectors at their
  // length. With four found, removing 1 leaves the former pairs 0, 2 and 3 at 0, 1 and 2.
  void Remove(int k) {
    templatePoints.erase(templatePoints.begin() + k);
    pagePoints.erase(pagePoints.begin() + k);
    templatePoints.emplace_back();
    pagePoints.emplace_back();
    --found;
  }

  double TriangleError(int a, int b, int c) const {
    return TriangleAngleError(templatePoints[a], templatePoints[b], templatePoints[c], pagePoints[a], pagePoints[b],
                              pagePoints[c]);
  }

  std::vector<CTPoint> templatePoints, pagePoints;
  int found = 0;
  bool recognised = false;
  bool lastFound = false;
};

void DeleteAllZones(CPage& page) {
  page.FreeUserZoneBuffer();
  page.FreeOCRZoneBuffer();
}

void LogCheck(const char* format, auto... values) {
  Log(LogModule::kImage, LogLevel::kTrace, format, values...);
  if (QTM_display) Log(LogModule::kImage, LogLevel::kInfo, format, values...);
}

// Drops the one of four letter anchors that agrees least with the other three, when they disagree; false when the
// anchors that remain still disagree too much to register by.
bool CheckAnchors(AnchorPairs& pairs) {
  QTM_OUTRECT = pairs.found;
  double sum = 0;
  if (pairs.found >= kCheckedAnchors) {
    // Each error leaves one anchor out: the smallest shows which anchor the others disagree with.
    static constexpr int kOthers[kCheckedAnchors][3] = {{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}};
    // If anchor 2 is misplaced, the three triangles that contain it have large errors and {0, 1,
    // 3}, in row 2, has the smallest, so pair 2 is removed. Only the first four pairs are
    // compared, however many were found.
    int worst = 0;
    double least = 0;
    for (int i = 0; i < kCheckedAnchors; ++i) {
      const double error = pairs.TriangleError(kOthers[i][0], kOthers[i][1], kOthers[i][2]);
      sum += error;
      if (i == 0 || error < least) least = error, worst = i;
    }
    if (sum > QTM_CheckAnchorsError) {
      LogCheck("CheckAnchors: %d deleted (sumerr=%.4f)\n", worst, sum);
      pairs.Remove(worst);
    }
  }
  // After a removal from four, the old sum still includes the dropped anchor, so it is computed
  // afresh from the three left.
  if (pairs.found == kEnoughAnchors) sum = pairs.TriangleError(0, 1, 2);
  // Two pairs form no triangle to compare, so below three the sum is zero and the check passes.
  if (pairs.found < kEnoughAnchors) sum = 0;
  QTM_SUMERR = static_cast<int>(sum * 1000);
  LogCheck("CheckAnchors: sumerr=%.4f\n", sum);
  return sum <= kMaxTriangleError;
}

void RegisterByBitmaps(CPage& page, const CPageAnchorMng& anchors, AnchorPairs& pairs) {
  if (!page.GetImage(II_BGLAYER)) {
    RegisterFormBitmap(page, anchors, pairs.templatePoints, pairs.pagePoints, pairs.found, pairs.recognised,
                       pairs.lastFound);
    return;
  }
  // The anchors were taken from a page without a background layer: search the foreground alone.
  page.DropImage(II_BW);
  page.SetPreprocFlags(Preproc::kBackgroundHidden, Preproc::kBackgroundHidden);
  page.CreateImage(II_BW);
  RegisterFormBitmap(page, anchors, pairs.templatePoints, pairs.pagePoints, pairs.found, pairs.recognised,
                     pairs.lastFound);
  page.DropImage(II_BW);
  page.SetPreprocFlags(Preproc::kBackgroundHidden, 0);
  page.CreateImage(II_BW);
}

// A second search can reuse the same pairs because RegisterFormPDF sets the count back to zero and
// writes from index 0 again.
RECERR RegisterByLetters(CPage& page, const CPageAnchorMng& anchors, AnchorPairs& pairs) {
  auto search = [&](bool force_recognition) {
    const RECERR result = RegisterFormPDF(force_recognition, page, anchors, pairs.templatePoints, pairs.pagePoints,
                                          pairs.found, pairs.recognised, pairs.lastFound);
    if (Failed(result)) {
      page.GetLetters().DeleteLetters();
      DeleteAllZones(page);
    }
    return result;
  };
  RETURN_IF_FAILED(search(false));
  // Too little of a PDF page's own text matched: read the page instead.
  if (pairs.found < 2 && page.isTextualPdf()) RETURN_IF_FAILED(search(true));
  if (!CheckAnchors(pairs)) {
    DeleteAllZones(page);
    return IMG_ANCHORNOTFOUND_ERR;
  }
  return REC_OK;
}

void LogRegistrationTime(const CPage& page, int64_t milliseconds, bool last_found) {
  if (QTM_log != 1) return;
  const char* path = page.GetPathName();
  const std::string name = path ? path : "";
  std::string line = name + "\t, 3d time:" + std::to_string(milliseconds) + "\n";
  if (!last_found) line += "\nAncor point not found!\n";
  AppendToExistingFile(AnchorLogPath(page), line);
  AppendToExistingFile(kBadAnchorLog, name);
}

}  // namespace

RECERR RegisterFormApi(CPage& page, const CPageAnchorMng& anchors) {
  const int count = anchors.count;
  if (count == 0 && page.UserZoneCount() > 0) return IMG_ANCHORNOTFOUND_ERR;
  // Without zones there is nothing to register, whatever the number of anchors, so this returns
  // before any search.
  if (page.UserZoneCount() == 0) {
    SIZE size{};
    GetImgSize(page, II_BW, size);
    CZone whole;
    whole.rect = {0, 0, size.cx, size.cy};
    whole.type = ZT_IGNORE;
    if (!page.InsertUserZone(0, whole)) return LastError();
    return ZONE_NOTFOUND_WARN;
  }

  AnchorPairs pairs(count);
  bool letters = false;
  // Only entry 0 is looked at: if the first anchor has a bitmap, letters are not searched for.
  if (!anchors.images.empty() && anchors.images[0]) {
    RegisterByBitmaps(page, anchors, pairs);
  } else if (!anchors.letters.empty() && anchors.letters[0]) {
    RETURN_IF_FAILED(RegisterByLetters(page, anchors, pairs));
    letters = true;
  } else {
    return IMG_ANCHORNOTFOUND_ERR;
  }
  if (count > 0 && pairs.found == 0) {
    DeleteAllZones(page);
    page.GetLetters().DeleteLetters();
    return IMG_ANCHORNOTFOUND_ERR;
  }

  const int64_t start = RecGetTime();
  // The page points go before the template points here, the reverse of the searches' parameter
  // order; both have the same type, so a swap would still compile.
  const RECERR result =
      ApplyRegistration(page, pairs.found, pairs.pagePoints, pairs.templatePoints, pairs.recognised, letters);
  // The letters were read for the anchor search only.
  page.GetLetters().DeleteLetters();
  LogRegistrationTime(page, RecGetTime() - start, pairs.lastFound);
  if (Failed(result)) {
    DeleteAllZones(page);
    return result;
  }
  // With five anchors, two found give the warning and three do not; with two anchors, finding both
  // is enough for REC_OK.
  return pairs.found < count && pairs.found < kEnoughAnchors ? IMG_FEWANCHORS_WARN : REC_OK;
}

}  // namespace velmora
