/*
 * Moves a template's zones onto a new edition of its form, using words printed on both editions as
 * landmarks. Run splits the letters of both pages into words, compares the sizes of long words to
 * learn how much larger the new form is, and notes the landmarks of each zone on the original. It
 * then clears both pages and inserts moved copies of the zones into the new one. The two word
 * engines and the zone data carry everything between these steps, so the order in Run matters: the
 * words must be collected before the letters are deleted, and the zones inserted after the
 * clearing.
 */
#include "forms/adapt/template_adaptor.h"

#include <cmath>

#include "core/settings/keys/mrc.h"
#include "core/tunables/tunable.h"
#include "engine/zoning_services.h"
#include "forms/template/form_template.h"
#include "page/anchors/anchor.h"
#include "page/form/form_field.h"
#include "page/images/page_geometry.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/table/table.h"
#include "page/zones/zone.h"
#include "support/error.h"
#include "support/log.h"

namespace velmora {

// A word counts for the size statistic only when it is longer than this, so with 8 the shortest
// has nine characters. The limit after it is the number of ratios wanted on each axis.
INT_THRESHOLD formtemplateadaptor_neworisizestat_tminlen("formtemplateadaptor_neworisizestat_tminlen", 8);
INT_THRESHOLD formtemplateadaptor_neworisizestat_nlimit("formtemplateadaptor_neworisizestat_nlimit", 32);
// Both factors are multiplied by the mean. Around a mean of 1.0, x ratios from 0.9 to 1.1 stay,
// but y ratios only from 0.98 to 1.02.
DOUBLE_THRESHOLD formtemplateadaptor_neworisizestat_avgxr_maxdiffmult(
    "formtemplateadaptor_neworisizestat_avgxr_maxdiffmult", 0.1);
DOUBLE_THRESHOLD formtemplateadaptor_neworisizestat_avgyr_maxdiffmult(
    "formtemplateadaptor_neworisizestat_avgyr_maxdiffmult", 0.02);
// Diagnostics: drawings of the detection and of the application. Nothing of them is drawn by this library.
INT_THRESHOLD formtemplateadaptor_debug_detectzoneadaptdata("formtemplateadaptor_debug_detectzoneadaptdata", 0);
INT_THRESHOLD formtemplateadaptor_debug_applyzoneadaptdata("formtemplateadaptor_debug_applyzoneadaptdata", 0);

using TextPosSearch::ResolutionScale;
using TextPosSearch::TextPosDirection;
using TextPosSearch::TextPosNeighbours;
using TextPosSearch::TextPosSearchEngine;
using TextPosSearch::TextPosWord;
constexpr TextPosDirection kIn = TextPosSearch::In, kUp = TextPosSearch::Up, kLeft = TextPosSearch::Left,
                           kRight = TextPosSearch::Right, kAnchor = TextPosSearch::Anchor;
constexpr int kDirections = TextPosSearch::kDirectionCount;

namespace {

constexpr char16_t kBlank = u' ';
constexpr char16_t kColon = u':';
// Below this many dots per inch, a resolution may be a guess; the new form's is then measured on its words.
constexpr int kLeastTrustedResolution = 200;
// The two axes count as scaled alike when their ratios differ by less than this part.
constexpr double kSameScaleLow = 0.9, kSameScaleHigh = 1.1;

RECT BoxOf(const TextPosWord& word) { return {word.left, word.top, word.right, word.bottom}; }

int Rounded(double value) { return static_cast<int>(value + 0.5); }

SIZE BwResolution(const CPage& page) {
  SIZE resolution = {0, 0};
  GetImgDPI(page, II_BW, resolution);
  return resolution;
}

// The factor turns lengths in `from` pixels into `to` pixels: from 200 to 300 dots per inch it is
// 1.5. An axis whose source resolution is unknown (0) keeps 1.0, which avoids a division by zero.
ResolutionScale ScaleBetween(SIZE from, SIZE to) {
  ResolutionScale scale;
  scale.from = from;
  scale.to = to;
  scale.x = from.cx > 0 ? static_cast<double>(to.cx) / from.cx : 1.0;
  scale.y = from.cy > 0 ? static_cast<double>(to.cy) / from.cy : 1.0;
  return scale;
}

// A letter that closes a word: a line's last, a colon, or a space wider than the text stands above its base line.
bool ClosesWord(const LETTER& letter) {
  return (letter.layout & POS_LINE_END) != 0 || letter.code == kColon ||
         (letter.code == kBlank && letter.width > letter.textSize);
}

// With a word, the probe becomes the word's own box at distance 0. Without one the probe is left
// alone, and the slot is marked as far away so that Choose does not take it for a near landmark.
void SetAnchorSlot(TextPosNeighbours& neighbours, const TextPosWord* word) {
  neighbours.words[kAnchor] = word;
  if (!word) {
    neighbours.distances[kAnchor] = TextPosNeighbours::kFar;
    return;
  }
  neighbours.probe = BoxOf(*word);
  neighbours.distances[kAnchor] = 0;
}

bool EndsWithColon(const TextPosWord* word) { return word && !word->text.empty() && word->text.back() == kColon; }

// Where each landmark found on the new form puts the zone, in new-form pixels.
struct Candidates {
  std::array<bool, kDirections> found = {};
  std::array<POINT, kDirections> position = {};
  bool Any() const {
    return std::ranges::any_of(found, [](bool is) { return is; });
  }
};

// The landmark that decides a zone's place: its anchor word when that is at least as near as its labels, else the
// word to its right likewise, else the label above or to the left, a label that ends in a colon before one that
// does not, else the word inside it.
TextPosDirection Choose(const ZoneAdaptData& data, const Candidates& candidates) {
  // Distances and words were noted on the original form, while `found` tells what turned up on the
  // new one. A nearer label therefore outranks the anchor even if that label itself was not found.
  const auto& distance = data.neighbours.distances;
  const auto& word = data.neighbours.words;
  const auto& found = candidates.found;
  const auto labels_not_nearer = [&](TextPosDirection than) {
    return !(distance[kIn] < distance[than]) && !(distance[kUp] < distance[than]) &&
           !(distance[kLeft] < distance[than]);
  };
  // The anchor wins ties, as the tests only ask that nothing is nearer. With the anchor at 40 and
  // the label above at 25 it loses, unless it is the only landmark found; the second half of the
  // condition covers that case.
  if (found[kAnchor] && ((distance[kAnchor] < TextPosNeighbours::kFar && labels_not_nearer(kAnchor) &&
                          (!word[kRight] || distance[kAnchor] <= distance[kRight])) ||
                         (!found[kIn] && !found[kUp] && !found[kLeft] && !found[kRight])))
    return kAnchor;
  if (found[kRight] && ((distance[kRight] < TextPosNeighbours::kFar && labels_not_nearer(kRight) &&
                         (!word[kAnchor] || distance[kRight] <= distance[kAnchor])) ||
                        (!found[kIn] && !found[kUp] && !found[kLeft] && !found[kAnchor])))
    return kRight;
  if (found[kUp]) {
    if (!found[kLeft]) return kUp;
    const bool up_colon = EndsWithColon(word[kUp]), left_colon = EndsWithColon(word[kLeft]);
    if (up_colon != left_colon) return up_colon ? kUp : kLeft;
    // With colons on both labels or on neither, the nearer one decides, and equal distances go to
    // the left one.
    return distance[kLeft] > distance[kUp] ? kUp : kLeft;
  }
  return found[kLeft] ? kLeft : kIn;
}

void ShiftRect(RECT& rect, int dx, int dy) {
  rect.left += dx;
  rect.right += dx;
  rect.top += dy;
  rect.bottom += dy;
}

void ScaleRect(RECT& rect, const ResolutionScale& scale) {
  rect.left = Rounded(rect.left * scale.x);
  rect.right = Rounded(rect.right * scale.x);
  rect.top = Rounded(rect.top * scale.y);
  rect.bottom = Rounded(rect.bottom * scale.y);
}

// Whether the zone keeps a list of rectangles beside its bounding box.
bool HasSeparateRects(const CZone& zone) { return zone.Rects().data() != &zone.rect; }

}  // namespace

// ---- NewOriSizeStat ----

void NewOriSizeStat::Add(const RECT& original, const RECT& changed) {
  const int wo = original.right - original.left, ho = original.bottom - original.top;
  const int wn = changed.right - changed.left, hn = changed.bottom - changed.top;
  // An empty box on either side has no usable ratio, and a zero original size would divide by
  // zero, so the pair is left out on both axes.
  if (wo == 0 || ho == 0 || wn == 0 || hn == 0) return;
  const double rx = static_cast<double>(wn) / wo, ry = static_cast<double>(hn) / ho;
  const double kx = static_cast<double>(xRatios.size()), ky = static_cast<double>(yRatios.size());
  // The mean is updated from the previous one, weighted by the number of ratios so far. After 1.0
  // and 1.2 it is 1.1; a third ratio of 1.4 makes it (2 * 1.1 + 1.4) / 3 = 1.2. The counts must be
  // taken before the push_back calls below.
  averageX = (kx * averageX + rx) / (kx + 1);
  averageY = (ky * averageY + ry) / (ky + 1);
  xRatios.push_back(rx);
  yRatios.push_back(ry);
}

namespace {

void RemoveFarRatios(std::vector<double>& ratios, double& average, double factor) {
  for (size_t i = 0; i < ratios.size();) {
    const double ratio = ratios[i];
    if (std::fabs(average - ratio) <= factor * average) {
      ++i;
      continue;
    }
    const double count = static_cast<double>(ratios.size());
    // Removing the last ratio leaves no mean, so 0 stands for it and the division by count - 1 is
    // avoided.
    average = count > 1 ? (average * count - ratio) / (count - 1) : 0;
    // The index stays where it is, since the next ratio moves into the freed place.
    ratios.erase(ratios.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

}  // namespace

void NewOriSizeStat::RemoveOutliers() {
  // Each axis drops its own ratios, so the two lists can end up with different lengths and no
  // longer pair up by position. Add weights each mean by its own list for this reason.
  RemoveFarRatios(xRatios, averageX, xOutlierFactor);
  RemoveFarRatios(yRatios, averageY, yOutlierFactor);
}

// ---- Page words ----

void CollectPageWords(const CPage& page, TextPosSearchEngine& engine, bool build_index) {
  SIZE size = {0, 0};
  GetImgSize(page, II_BW, size);
  engine.Reset(size.cx, size.cy);
  const std::span<const LETTER> letters = page.GetLetters().Letters();
  std::vector<TextPosWord> words;
  size_t start = 0;
  for (size_t i = 0; i < letters.size(); ++i) {
    const LETTER& letter = letters[i];
    // Blanks before a word are skipped, so a word never begins with one and a run of blanks makes
    // no empty words. Narrow blanks further on stay inside: "Last name:" with an ordinary gap
    // becomes one word.
    if (i == start && letter.code == kBlank) {
      start = i + 1;
      continue;
    }
    if (!ClosesWord(letter)) continue;
    // A closing blank is left out of the word, while a closing colon or last letter of a line
    // belongs to it. EndsWithColon relies on the colon being kept.
    const size_t end = letter.code == kBlank ? i : i + 1;
    TextPosWord word;
    word.AddLetters(letters.data() + start, static_cast<int>(end - start));
    words.push_back(std::move(word));
    start = i + 1;
  }
  engine.SetWords(words);
  if (build_index) engine.BuildIndex();
}

void ResetRecognizedPage(CPage& page) {
  page.FreeUserZoneBuffer();
  page.FreeOCRZoneBuffer();
  page.DropImage(II_OUTPUT);
  page.SetPageFlag(PageFlag::kUserZonesEdited, false);
  page.DeleteFrame(-1);
  page.DeleteLine(-1);
  page.DropImage(II_OCR);
  // The engine's data for the page survives only when both the setting and the page's own flag ask
  // for it.
  if (!(sts_bMRCEnableKeepZeltodata && page.Has(MoreFlag::kKeepsEngineData))) ZeltoFreePageData(page);
  page.GetLetters().DeleteLetters();
}

// The zone is shifted while still in template pixels and scaled afterwards, so (x, y) is first
// divided by the scale. For x = 300, a scale of 1.5 and a left edge at 120, the target is 200, the
// shift is 80, and scaling 200 gives 300 again. Rounding can leave the result slightly off.
void MoveZone(CZone& zone, int x, int y, const ResolutionScale& template_to_new) {
  // The zone's box is what its landmarks and its own rescaling place; a zone of several rectangles moves as a whole,
  // whichever of them comes first.
  const int dx = Rounded(x / template_to_new.x) - zone.rect.left;
  const int dy = Rounded(y / template_to_new.y) - zone.rect.top;
  // When Rects() is the bounding box itself, the loop has already moved it, and a second shift
  // would move it twice. The scaling below needs the same distinction.
  const bool separate = HasSeparateRects(zone);
  for (RECT& part : zone.Rects()) ShiftRect(part, dx, dy);
  if (separate) ShiftRect(zone.rect, dx, dy);
  // The table and the form field keep coordinates of their own, so they take the same shift in
  // template pixels before they are rescaled.
  if (zone.table) zone.table->Move(dx, dy);
  if (zone.formField) zone.formField->AdjustCoords(dx, dy, true);

  for (RECT& part : zone.Rects()) ScaleRect(part, template_to_new);
  if (separate) ScaleRect(zone.rect, template_to_new);
  if (zone.table) zone.table->RescaleDPI(template_to_new.to);
  if (zone.formField)
    zone.formField->RescaleCoords(static_cast<float>(template_to_new.x), static_cast<float>(template_to_new.y));
}

// ---- FormTemplateAdaptor ----

FormTemplateAdaptor::FormTemplateAdaptor(int sid, CPage& new_page, const CFormTemplate& form_template,
                                         CPage& original_page)
    : sid_(sid), newPage_(new_page), template_(form_template), oriPage_(original_page) {}

RECERR FormTemplateAdaptor::Run() {
  Trace(LogModule::kKernel, "FormTemplateAdaptor::Run");
  try {
    Trace(LogModule::kKernel, "A");
    CollectPageWords(newPage_, tpse_, true);
    Trace(LogModule::kKernel, "B");
    // No index is built yet: the size statistic only walks through these words, and
    // DetectZoneAdaptData builds the index before its searches.
    CollectPageWords(oriPage_, tpseOriForm_, false);
    Trace(LogModule::kKernel, "C");
    GatherSizeStatistic();
    Trace(LogModule::kKernel, "D");
    DetectZoneAdaptData();
    Trace(LogModule::kKernel, "E");
    // Clearing frees the user zones, so it has to come before ApplyZoneAdaptData inserts the
    // adapted ones. The landmarks were noted before it, while the zone data and both engines stay
    // filled.
    ResetRecognizedPage(newPage_);
    Trace(LogModule::kKernel, "F");
    ResetRecognizedPage(oriPage_);
    Trace(LogModule::kKernel, "G");
    ApplyZoneAdaptData();
  } catch (...) {
    LogError(LogModule::kApi, "gpf");
    return SetError(API_EXCEPTION_ERR);
  }
  return REC_OK;
}

void FormTemplateAdaptor::GatherSizeStatistic() {
  tpse_.BuildUniqueTextIndex();
  sizeStat_ = NewOriSizeStat();
  // A negative tuned value becomes 0, as the cast would otherwise turn it into a huge limit. With
  // a limit of 0, Enough() holds even for empty lists, which is why Measures() also asks for a
  // ratio on each axis.
  sizeStat_.sampleLimit = static_cast<size_t>(std::max(0, static_cast<int>(formtemplateadaptor_neworisizestat_nlimit)));
  sizeStat_.xOutlierFactor = formtemplateadaptor_neworisizestat_avgxr_maxdiffmult;
  sizeStat_.yOutlierFactor = formtemplateadaptor_neworisizestat_avgyr_maxdiffmult;
  const size_t shortest =
      static_cast<size_t>(std::max(0, static_cast<int>(formtemplateadaptor_neworisizestat_tminlen)));
  for (const TextPosWord& word : tpseOriForm_.Words()) {
    if (word.text.size() <= shortest) continue;
    const TextPosWord* partner = tpse_.FindWord(word, true);
    if (!partner) continue;
    sizeStat_.Add(BoxOf(word), BoxOf(*partner));
    if (!sizeStat_.Enough()) continue;
    // Dropping outliers can bring a list below the limit again. If 3 of 32 x ratios go, the walk
    // continues until both lists hold 32 once more, or until the words run out.
    sizeStat_.RemoveOutliers();
    if (sizeStat_.Enough()) break;
  }
}

// Only an ignore zone with a plain text anchor yields a word; a regular expression has no fixed
// text to look for. The anchor's text and box form a query, and FindOrAddWord supplies a word for
// it among those of the original form.
const TextPosWord* FormTemplateAdaptor::FindAnchorWord(const CZone& zone, const RECT& box) {
  if (zone.type != ZT_IGNORE) return nullptr;
  const auto* anchor = dynamic_cast<const CTextAnchor*>(zone.GetAnchorInfo());
  if (!anchor || anchor->GetFlag(AnchorFlag::kHasRegExp)) return nullptr;
  TextPosWord query;
  query.left = box.left;
  query.top = box.top;
  query.right = box.right;
  query.bottom = box.bottom;
  query.text = anchor->GetText();
  query.rank = 0;
  // The middle of the box serves as base line: 120 for a box from 100 to 140. AdaptZone recognises
  // such words by this equality, so the two formulas must stay the same.
  query.firstLetter.baseLine = static_cast<uint16_t>((box.top + box.bottom) / 2);
  return tpseOriForm_.FindOrAddWord(query);
}

void FormTemplateAdaptor::DetectZoneAdaptData() {
  const int count = template_.ZoneCount();
  zoneAdaptData_.assign(count, ZoneAdaptData());
  // Zones are stored at the template's resolution but compared with words of the original page, so
  // each box is scaled to that page first.
  const ResolutionScale to_original = ScaleBetween(template_.resolution, BwResolution(oriPage_));
  const auto on_original = [&](const CZone& zone) {
    RECT box = zone.rect;
    ScaleRect(box, to_original);
    return box;
  };
  tpseOriForm_.BuildIndex();
  // The anchor zones come first in a pass of their own, because a zone may refer to an anchor that
  // stands after it in the template.
  for (int k = 0; k < count; ++k) {
    const CZone& zone = *template_.zones[k];
    if (zone.type != ZT_IGNORE) continue;
    TextPosNeighbours& neighbours = zoneAdaptData_[k].neighbours;
    neighbours.probe = on_original(zone);
    SetAnchorSlot(neighbours, FindAnchorWord(zone, neighbours.probe));
  }
  for (int k = 0; k < count; ++k) {
    const CZone& zone = *template_.zones[k];
    if (zone.type == ZT_IGNORE || zone.refAnchorMode != RAM_ONE) continue;
    const int reference = zone.refAnchors[0];
    // A reference outside the template's zones is passed over, and the zone then has no borrowed
    // anchor.
    if (reference < 0 || reference >= count) continue;
    SetAnchorSlot(zoneAdaptData_[k].neighbours, zoneAdaptData_[reference].neighbours.words[kAnchor]);
  }
  for (int k = 0; k < count; ++k) {
    const CZone& zone = *template_.zones[k];
    if (zone.type == ZT_IGNORE) continue;
    TextPosNeighbours& neighbours = zoneAdaptData_[k].neighbours;
    // The anchor slot is saved and put back around the search, so the neighbour search cannot
    // replace the landmark set by the passes above.
    const TextPosWord* anchor_word = neighbours.words[kAnchor];
    const double anchor_distance = neighbours.distances[kAnchor];
    tpseOriForm_.FindNeighbours(on_original(zone), neighbours);
    neighbours.words[kAnchor] = anchor_word;
    neighbours.distances[kAnchor] = anchor_distance;
  }
}

void FormTemplateAdaptor::ApplyZoneAdaptData() {
  SIZE new_resolution = BwResolution(newPage_);
  const SIZE original_resolution = BwResolution(oriPage_);
  const bool doubtful = new_resolution.cx < kLeastTrustedResolution || new_resolution.cy < kLeastTrustedResolution ||
                        original_resolution.cx < kLeastTrustedResolution ||
                        original_resolution.cy < kLeastTrustedResolution || newPage_.Has(PageFlag::kResolutionChanged);
  // The resolution measured on the words replaces the recorded one only when a recorded one is low
  // or was changed and enough ratios exist. Removing outliers may use up that surplus, so
  // Measures() asks again; if it fails, the recorded resolution stays.
  if (doubtful && sizeStat_.Enough()) {
    sizeStat_.RemoveOutliers();
    if (sizeStat_.Measures()) {
      const double ratio = sizeStat_.averageY != 0 ? sizeStat_.averageX / sizeStat_.averageY : 0;
      // Nearly equal means are taken as one scale, and the x mean serves both axes. From 200 by
      // 200, means of 1.02 and 1.05 have the ratio 0.97 and give 204 by 204. Means of 1.0 and 0.5
      // have the ratio 2, so each axis keeps its own and the result is 200 by 100.
      const double vertical = ratio > kSameScaleLow && ratio < kSameScaleHigh ? sizeStat_.averageX : sizeStat_.averageY;
      new_resolution.cx = Rounded(sizeStat_.averageX * original_resolution.cx);
      new_resolution.cy = Rounded(vertical * original_resolution.cy);
    }
  }
  const ResolutionScale template_to_new = ScaleBetween(template_.resolution, new_resolution);
  const ResolutionScale ori_to_new = ScaleBetween(original_resolution, new_resolution);
  const ResolutionScale new_to_ori = ScaleBetween(new_resolution, original_resolution);
  // This uses the corrected resolution and has to precede the loop, in which AdaptZone searches
  // the new form's words.
  tpse_.TakeRanksFrom(tpseOriForm_, new_to_ori);
  for (int k = 0; k < template_.ZoneCount(); ++k) {
    // The template is const, so a copy is moved. Each copy is added after the user zones already
    // there, which keeps the template's order.
    CZone copy(*template_.zones[k]);
    AdaptZone(copy, zoneAdaptData_[k], template_to_new, ori_to_new);
    newPage_.InsertUserZone(newPage_.UserZoneCount(), copy);
  }
}

void FormTemplateAdaptor::AdaptZone(CZone& zone, ZoneAdaptData& data, const ResolutionScale& template_to_new,
                                    const ResolutionScale& ori_to_new) {
  const RECT& probe = data.neighbours.probe;
  Candidates candidates;
  for (int s = 0; s < kDirections; ++s) {
    const TextPosWord* original = data.neighbours.words[s];
    if (!original) continue;
    const TextPosWord* found = tpse_.FindWord(*original, false);
    if (!found) continue;
    // The offset is measured between the edges that face each other, so a label of another width
    // on the new form does not disturb it. For the left label this is the label's right edge, for
    // the right one the zone's right edge and the word's left.
    int dx = probe.left - original->left, base_x = found->left;
    if (s == kLeft) dx = probe.left - original->right, base_x = found->right;
    if (s == kRight) dx = probe.right - original->left;
    const int dy = probe.top - original->BaseLine();
    int base_y = found->BaseLine();
    // A word made from an anchor zone has its base line in its middle.
    if (s == kAnchor && (original->top + original->bottom) / 2 == original->BaseLine())
      base_y = (found->top + found->bottom) / 2;
    candidates.found[s] = true;
    // The offset was measured on the original form, so it is scaled by ori_to_new. A zone at 400
    // whose left label ends at 380 has an offset of 20; at a scale of 1.5, with the label ending
    // at 600 on the new form, the zone starts at 630.
    candidates.position[s] = {base_x + Rounded(dx * ori_to_new.x), base_y + Rounded(dy * ori_to_new.y)};
  }
  // With no landmark found, the zone goes to its own template position, merely rescaled, and
  // FTE_UNKNOWN marks it as not placed by a word.
  if (!candidates.Any()) {
    MoveZone(zone, Rounded(zone.rect.left * template_to_new.x), Rounded(zone.rect.top * template_to_new.y),
             template_to_new);
    zone.FTEZoneState = FTE_UNKNOWN;
    data.adapted = false;
    return;
  }
  const TextPosDirection chosen = Choose(data, candidates);
  // The width below is still in template pixels, hence template_to_new, and has to be read before
  // MoveZone rescales the zone. With the right edge at 900 and a width of 200 at a scale of 1.5,
  // the left edge becomes 600.
  POINT position = candidates.position[chosen];
  // The word on the right gives the zone's right edge; its left edge lies the zone's new width before it.
  if (chosen == kRight) position.x -= Rounded((zone.rect.right - zone.rect.left) * template_to_new.x);
  MoveZone(zone, position.x, position.y, template_to_new);
  zone.FTEZoneState = FTE_OK;
  data.adapted = true;
}

}  // namespace velmora
