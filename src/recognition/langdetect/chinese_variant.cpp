/*
 * Tells Simplified from Traditional Chinese by reading candidate lines one at a time and counting
 * the answers. VoteChineseVariant opens a temporary settings collection and hands the lines to
 * RecognizeLineForChineseVariant, which has MakeLinePage build a page of one line, reads it and
 * looks at the languages enabled on it afterwards. The reading changes settings without restoring
 * them, so whoever calls it directly needs a collection of its own around it.
 */
#include "recognition/langdetect/chinese_variant.h"

#include <velmora/errors.h>

#include <cmath>
#include <numeric>

#include "core/settings/keys/language.h"
#include "core/settings/keys/recognition.h"
#include "engine/wrappers/asian.h"
#include "geometry/rect.h"
#include "image/image.h"
#include "imaging/script/shape_pass.h"
#include "page/characters/page_languages.h"
#include "page/page.h"
#include "preprocess/deskew/page_deskew.h"
#include "preprocess/skew/skew_detection.h"
#include "recognition/langdetect/shape_dump.h"
#include "recognition/recognize.h"
#include "support/error.h"
#include "support/settings/collection.h"

namespace velmora {
namespace {

// Two more answers for one form than for the other settle the vote.
constexpr int kDecidingLead = 2;
constexpr int kSlopeScale = 1000;
constexpr unsigned kFlowOnly = 0x10101;
constexpr int kNoLatinImprovement = 2;

}  // namespace

std::unique_ptr<CPage> MakeLinePage(const CImage& image, const LineCandidate& line, int orientation) {
  auto page = std::make_unique<CPage>();
  auto copy = std::make_unique<CImage>();
  if (!copy->GetImageArea(&image, &line.box) || !page->Attach(II_CURRENT, std::move(copy))) {
    return nullptr;
  }
  // The difference swaps 2 and 4 and keeps 3, so a quarter turn is undone by the opposite one and
  // a half turn by itself.
  if (orientation >= ROT_RIGHT && orientation <= ROT_LEFT &&
      Failed(ImgRotate(*page, static_cast<IMG_ROTATE>(6 - orientation)))) {
    return nullptr;
  }
  const bool horizontal = Width(line.box) > Height(line.box);
  // The skew becomes a fraction over 1000, cut toward zero: 0.0125 gives 12 / 1000. For a vertical
  // line the sign changes.
  int slope = static_cast<int>(std::trunc(LineSkewdetect(line.glyphs) * kSlopeScale));
  if (!horizontal) slope = -slope;
  ImgDeskewV(*page, {slope, kSlopeScale}, -1, false);

  const int mean_height =
      line.glyphs.empty() ? 0
                          : std::accumulate(line.glyphs.begin(), line.glyphs.end(), 0, [](int sum, const RECT& box) {
                              return sum + Height(box);
                            }) / static_cast<int>(line.glyphs.size());
  RECT around{};
  for (const RECT& glyph : line.glyphs) {
    // An unusually tall box must not swell the zone: with a mean height of 20, a box of 45 is left
    // out.
    if (Height(glyph) > 2 * mean_height) continue;
    // Glyph boxes are in coordinates of the source image, while the page starts at the line's
    // corner: a glyph at 340 in a line at 300 lies at 40.
    around = Union(around, {glyph.left - line.box.left, glyph.top - line.box.top, glyph.right - line.box.left,
                            glyph.bottom - line.box.top});
  }
  RECT mapped{};
  // The boxes date from before the turn and the deskew, so they are carried over to the processed
  // image.
  if (Failed(page->TransOr2Pre(around, mapped))) mapped = around;
  _ZONE zone{};
  zone.rect = mapped;
  zone.type = horizontal ? ZT_FLOW : ZT_VERTTEXT;
  zone.fm = FM_ASIAN;
  zone.rm = RM_ASIAN;
  if (!page->InsertOCRZone(0, zone)) return nullptr;
  return page;
}

int RecognizeLineForChineseVariant(CPage& detection_page, const CImage& image, const LineCandidate& line,
                                   int orientation) {
  std::unique_ptr<CPage> page = MakeLinePage(image, line, orientation);
  if (!page) return LANG_NO;
  sts_EnableCCJKRecognition = true;
  sts_AsianLatinRecognitionModule = RM_ASIAN;
  sts_ImproveLatin = kNoLatinImprovement;
  std::array<int, LANG_SIZE> chinese{};
  chinese[LANG_CHS] = chinese[LANG_CHT] = 1;
  sts_Languages = std::span<const int>(chinese);
  page->SetPageDescriptor(kFlowOnly);
  STATISTIC statistics{};
  const RECERR read = OcrRecognize(*page, statistics);
  // Comes before the checks, so that a failed reading is dumped too.
  SaveShapeDump(detection_page, *page, image, {});
  // The warning marks languages that were assumed and not found, which must not count as a vote.
  if (Failed(read) || page->GetLanguageStatus() == LANGDET_DEFAULT_WARN) return LANG_NO;
  const int* enabled = page->GetEnabledLanguages();
  if (!enabled) return LANG_NO;
  // With both variants enabled the line counts as Traditional.
  if (enabled[LANG_CHT]) return LANG_CHT;
  return enabled[LANG_CHS] ? LANG_CHS : LANG_NO;
}

int VoteChineseVariant(CPage& detection_page, const CImage& image, std::span<const LineCandidate> lines,
                       int orientation) {
  const TemporaryCollection collection;
  int simplified = 0, traditional = 0;
  for (const LineCandidate& line : lines) {
    // Lines with a negative score are not read and cast no vote.
    if (line.score < 0) continue;
    const int answer = RecognizeLineForChineseVariant(detection_page, image, line, orientation);
    simplified += answer == LANG_CHS;
    traditional += answer == LANG_CHT;
    // One simplified answer, one traditional and two more simplified make 3 to 1 and end the
    // reading. LANG_NO adds to neither side.
    if (std::abs(simplified - traditional) >= kDecidingLead) break;
  }
  if (simplified > traditional) return LANG_CHS;
  return traditional > simplified ? LANG_CHT : LANG_NO;
}

}  // namespace velmora
