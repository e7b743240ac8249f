/*
 * Finds the anchors of a form template among the letters recognised on a page, allowing for
 * misread and missing letters. Letters are first cut into runs, which refer to them by index, so
 * the letters must stay unchanged while their runs are in use. LocateAnchors goes through the
 * anchors from the top of the page and has SearchAnchor clip the runs to a search area and collect
 * candidates by text, pattern or barcode value. An anchor of limited drift with a single candidate
 * refines a transform that predicts where the following ones lie, so the order of the anchors
 * affects the result.
 */
#include "forms/match/anchor_search.h"

#include <algorithm>
#include <cstdlib>

#include "core/forms/matching_tunables.h"
#include "forms/match/planar.h"
#include "forms/register/zone_rect_limits.h"
#include "forms/template/anchor_zones.h"
#include "forms/template/form_template.h"
#include "geometry/transform/transform.h"
#include "page/anchors/anchor.h"
#include "page/zones/zone.h"

namespace velmora {
namespace {

constexpr char16_t kBlank = u' ';
// A hit this far off is taken for noise in a strict search.
constexpr int kRefusedDistance = 20;
// A centred anchor may miss this many more letters on one side than on the other.
constexpr int kCentredImbalance = 2;

bool IsBlank(const LETTER& letter) { return letter.code == kBlank; }

RECT LetterBox(const LETTER& letter) {
  return {letter.left, letter.top, letter.left + letter.width, letter.top + letter.height};
}

// Needs first < end, because letters[first] is read before the loop; Keep returns early on an
// empty range for this reason.
RECT LettersBox(const LETTER* letters, int first, int end) {
  RECT box = LetterBox(letters[first]);
  for (int i = first + 1; i < end; ++i) box = RectUnion(box, LetterBox(letters[i]));
  return box;
}

std::u16string LetterCodes(const LETTER* letters, int first, int end) {
  std::u16string text;
  // An end before first gives an empty text; without the max, the negative difference would become
  // a huge size_t.
  text.reserve(static_cast<size_t>(std::max(0, end - first)));
  for (int i = first; i < end; ++i) text.push_back(letters[i].code);
  return text;
}

// The whole box has to lie in the area; a letter that crosses an edge is outside and splits its
// run in ClipRuns.
bool Inside(const LETTER& letter, const RECT& area) {
  return letter.left >= area.left && letter.left + letter.width <= area.right && letter.top >= area.top &&
         letter.top + letter.height <= area.bottom;
}

enum class Alignment { kCentred, kLeft, kRight };

// Only the horizontal side matters here, since letters go missing at the left or right end of a
// hit; other rules count as centred.
Alignment AlignmentOf(RefPointRule rule) {
  switch (rule) {
    case RefPointRule::kTopLeft:
    case RefPointRule::kBottomLeft: return Alignment::kLeft;
    case RefPointRule::kTopRight:
    case RefPointRule::kBottomRight: return Alignment::kRight;
    default: return Alignment::kCentred;
  }
}

// Whether the letters that a hit misses on either side suit where the anchor places its point.
bool SuitsAlignment(Alignment alignment, int missing_left, int missing_right) {
  switch (alignment) {
    // With 3 letters missing on the left and none on the right the difference is 3 and the hit is
    // refused; with 3 and 1 it is 2 and passes.
    case Alignment::kCentred: return std::abs(missing_left - missing_right) <= kCentredImbalance;
    // Missing left letters would leave the left edge, where the point sits, to an estimate; losses
    // on the right do not matter.
    case Alignment::kLeft: return missing_left <= 0;
    case Alignment::kRight: return missing_right <= 0;
  }
  return true;
}

const CAnchor& TemplateAnchor(const CFormTemplateCollection& collection, int template_index, int anchor) {
  return *collection.Template(template_index)->anchorZones[anchor]->GetAnchorInfo();
}

// One search of one anchor: the state that its hits share.
class AnchorSearch {
 public:
  AnchorSearch(const SearchImage& image, CMatchAnchor& anchor, bool strict, const CFormTemplateCollection& collection,
               int template_index)
      : image_(image),
        anchor_(anchor),
        strict_(strict),
        length_(static_cast<int>(anchor.text.size())),
        budget_(AnchorErrorBudget(length_)),
        alignment_(AlignmentOf(TemplateAnchor(collection, template_index, anchor.anchorIndex).refPoint)) {}

  void SearchRun(const LetterRun& run) {
    // A barcode anchor with a pattern must not come in here: SearchBarcodeRun applies the pattern
    // to the run itself.
    if (anchor_.regExp && !anchor_.isBarcode)
      SearchRunByPattern(run);
    else if (anchor_.isBarcode)
      SearchBarcodeRun(run);
    else
      SearchRunByText(run);
  }

 private:
  void SearchRunByPattern(const LetterRun& run) {
    const std::u16string text = LetterCodes(anchor_.letters, run.first, run.last + 1);
    for (int position = 0; position < static_cast<int>(text.size());) {
      PatternHit hit;
      if (!MatchPatternAt(anchor_.regExp, text, position, hit) || hit.start < 0) return;
      // The hit counts from `position`, the candidate from the start of the letters: with
      // run.first 40, position 5 and a hit from 3 to 8, the letters are 48 up to, not including,
      // 53.
      Keep(run, {0, run.first + position + hit.start, run.first + position + hit.end});
      // An empty match has end 0 and would repeat forever at the same position, so the search
      // moves on by at least one letter.
      position += std::max(1, hit.end);
    }
  }

  // A barcode's letters read as one value; a run that does not hold the anchor's value is passed over, also when a
  // pattern is to match it: another run of the area, a printed label beside the code, may come first.
  void SearchBarcodeRun(const LetterRun& run) {
    const std::vector<TextLineRecord> items = LettersToTextLines(
        std::span(anchor_.letters + run.first, static_cast<size_t>(run.count)), anchor_.barcodeOption != 0);
    if (items.empty()) return;
    if (anchor_.regExp) {
      PatternHit hit;
      if (!MatchPatternAt(anchor_.regExp, LetterCodes(anchor_.letters, run.first, run.last + 1), 0, hit)) return;
      // The pattern only decides whether the run is accepted; the candidate is the whole value,
      // not the part that matched.
      Append(CRecWord(items.front().text, 0, 0, items.front().rect, 1.0, 0, 1.0));
    } else if (anchor_.text == items.front().text) {
      Append(CRecWord(items.front().text, 0, 0, LetterBox(anchor_.letters[run.first]), 1.0, 0, 1.0));
    }
  }

  void SearchRunByText(const LetterRun& run) {
    // Starting `budget_` letters before the run lets the text be found when its first letters are
    // missing, each of them counting as an error.
    for (int offset = run.first - budget_; offset <= run.last;) {
      const LetterHit hit = FindTextInLetters(anchor_.text, anchor_.letters, run.last, offset, budget_);
      if (hit.distance > budget_) return;
      Keep(run, hit);
      // Going on from the reach keeps hits from overlapping; offset + 1 guarantees progress when
      // the reach is no further than the offset.
      offset = std::max(hit.reach, offset + 1);
    }
  }

  void Keep(const LetterRun& run, const LetterHit& hit) {
    // A blank where the hit starts is passed over; a hit that starts before the run begins at the run's first letter,
    // whatever that letter is.
    int first = hit.start;
    // The start may be negative when the text begins before the first letter, so it is tested
    // before it is used as an index.
    if (first >= 0 && IsBlank(anchor_.letters[first])) ++first;
    first = std::max(first, run.first);
    int end = hit.reach;
    if (end - 1 >= run.first && end - 1 <= run.last && IsBlank(anchor_.letters[end - 1])) --end;
    end = std::min(end, run.last);
    if (end <= first) return;

    const int missing_left = first - hit.start, missing_right = hit.reach - end;
    // A hit with fewer than two errors is kept whatever its alignment.
    if (strict_ && hit.distance >= 2 && !SuitsAlignment(alignment_, missing_left, missing_right)) return;
    if (strict_ && hit.distance == kRefusedDistance) return;

    RECT rect = LettersBox(anchor_.letters, first, end);
    // Letters that the page lacks widen the word by the template's average character width.
    const int average_width = length_ > 0 ? (anchor_.rect.right - anchor_.rect.left) / length_ : 0;
    // For a template rectangle 120 wide and a text of 6 units the average is 20, so two missing
    // letters move the left edge 40 outwards. The limit then has to follow, as the widened box may
    // leave the page.
    if (first != hit.start) {
      rect.left -= missing_left * average_width;
      LimitZoneRect(&rect, image_.dpi.cx, image_.dpi.cy, image_.size.cx, image_.size.cy);
    }
    if (hit.reach != end) {
      rect.right += missing_right * average_width;
      LimitZoneRect(&rect, image_.dpi.cx, image_.dpi.cy, image_.size.cx, image_.size.cy);
    }
    // Two errors in a text of 8 give 0.75. The length includes the text's blanks, although the
    // search leaves them out.
    const double quality = length_ > 0 ? static_cast<double>(length_ - hit.distance) / length_ : 1.0;
    Append(CRecWord(LetterCodes(anchor_.letters, first, end), 0, 0, rect, quality, 0, 1.0));
  }

  // Hits beyond kMaxCandidates are dropped silently, so the earliest ones found are kept, not the
  // best.
  void Append(CRecWord word) {
    if (static_cast<int>(anchor_.candidates.size()) < CMatchAnchor::kMaxCandidates)
      anchor_.candidates.push_back(std::move(word));
  }

  const SearchImage& image_;
  CMatchAnchor& anchor_;
  const bool strict_;
  // Must stay declared before budget_: members are initialised in declaration order, and the
  // budget is computed from the length.
  const int length_;
  const int budget_;
  const Alignment alignment_;
};

// The search area of an anchor: its template place widened by its drift, on the page that the pairs so far predict.
RECT SearchArea(const CMatchAnchor& anchor, const CTransform* predicted, SIZE page) {
  const RECT& r = anchor.rect;
  double left = r.left, right = r.right, top = r.top, bottom = r.bottom;
  if (predicted) {
    const CTPoint top_left = predicted->UV2XY(CTPoint(r.left, r.top));
    const CTPoint top_right = predicted->UV2XY(CTPoint(r.right, r.top));
    const CTPoint bottom_left = predicted->UV2XY(CTPoint(r.left, r.bottom));
    const CTPoint bottom_right = predicted->UV2XY(CTPoint(r.right, r.bottom));
    // A tilt gives the two left corners different x values; taking the outer corner of each pair
    // keeps the tilted rectangle inside the area.
    left = std::min(top_left.x, bottom_left.x);
    right = std::max(top_right.x, bottom_right.x);
    top = std::min(top_left.y, top_right.y);
    bottom = std::max(bottom_left.y, bottom_right.y);
  }
  // An axis with unlimited drift keeps the full page extent. On the other, a place from 100 to 180
  // with a drift of 30 becomes 70 to 210, cut at the page edges.
  RECT area = {0, 0, page.cx, page.cy};
  if (anchor.drift.cx != CMatchAnchor::kUnlimitedDrift) {
    area.left = static_cast<int>(std::max(0.0, left - anchor.drift.cx));
    area.right = static_cast<int>(std::min<double>(page.cx, right + anchor.drift.cx));
  }
  if (anchor.drift.cy != CMatchAnchor::kUnlimitedDrift) {
    area.top = static_cast<int>(std::max(0.0, top - anchor.drift.cy));
    area.bottom = static_cast<int>(std::min<double>(page.cy, bottom + anchor.drift.cy));
  }
  return area;
}

}  // namespace

// The flagged letter closes its run and belongs to it: end flags on letters 2 and 5 give {0, 2, 3}
// and {3, 5, 3}, as first, last and count.
std::vector<LetterRun> BuildLetterRuns(std::span<const LETTER> letters, bool line_mode) {
  const uint16_t ends = line_mode ? kLineModeRunEndFlags : kRunEndFlags;
  std::vector<LetterRun> runs;
  int start = 0;
  for (int i = 0; i < static_cast<int>(letters.size()); ++i) {
    if ((letters[i].layout & ends) == 0) continue;
    runs.push_back({start, i, i - start + 1});
    start = i + 1;
  }
  return runs;
}

std::vector<CRecWord> BuildLetterWords(std::span<const LETTER> letters) {
  std::vector<CRecWord> words;
  const int count = static_cast<int>(letters.size());
  for (int i = 0; i < count;) {
    if (IsBlank(letters[i])) {
      ++i;
      continue;
    }
    // A word ends at a letter with a word-end flag, before a blank, or at the last letter; the
    // flagged letter is part of the word.
    int last = i;
    while ((letters[last].layout & kWordEndFlags) == 0 && last + 1 < count && !IsBlank(letters[last + 1])) ++last;
    words.emplace_back(LetterCodes(letters.data(), i, last + 1), 0, CRecWord::kNoIndex,
                       LettersBox(letters.data(), i, last + 1), 1.0, CRecWord::kNoIndex, 1.0);
    i = last + 1;
  }
  return words;
}

std::vector<LetterRun> ClipRuns(const LETTER* letters, const std::vector<LetterRun>& runs, const RECT& area,
                                bool whole) {
  // One run can give several pieces: if only letter 4 of the run 0 to 9 lies outside, the result
  // is {0, 3, 4} and {5, 9, 5}. With `whole`, the area is not looked at.
  std::vector<LetterRun> clipped;
  for (const LetterRun& run : runs) {
    int start = -1;
    for (int i = run.first; i <= run.last; ++i) {
      const bool inside = whole || Inside(letters[i], area);
      if (inside && start < 0) start = i;
      if (!inside && start >= 0) {
        clipped.push_back({start, i - 1, i - start});
        start = -1;
      }
    }
    if (start >= 0) clipped.push_back({start, run.last, run.last - start + 1});
  }
  return clipped;
}

int AnchorErrorBudget(int length) {
  // Adding 0.5 rounds to the nearest whole number: at a minimum quality of 0.75, ten letters allow
  // 3 errors, unless the cap is lower.
  const int by_quality = static_cast<int>((1 - form_minAnchorMatchQuality) * length + 0.5);
  return std::min(by_quality, static_cast<int>(set_max_anchor_distance));
}

EditReach LetterDistance(const char16_t* text, int length, const LETTER* letters, int count, int budget,
                         bool skip_blanks) {
  const auto blank_first = [skip_blanks](const auto& codes, int index) {
    return skip_blanks && codes(index) == kBlank;
  };
  return BoundedEditRest([text](int i) { return text[i]; }, length, [letters](int i) { return letters[i].code; }, count,
                         budget, blank_first);
}

LetterHit FindTextInLetters(std::u16string_view text, const LETTER* letters, int end, int start, int budget) {
  std::u16string squeezed;
  for (const char16_t unit : text)
    if (unit != kBlank) squeezed.push_back(unit);
  const int length = static_cast<int>(squeezed.size());

  // The distance of the text placed at `offset`, or nothing when it cannot lie within the budget there.
  const auto place = [&](int offset, LetterHit& hit) {
    // For "TOTAL" at offset -1, i starts at 1 and j at 0: the T is one error already and the O is
    // compared with the first letter.
    int i = std::max(0, -offset);  // units that would fall before the letters are errors
    int j = std::max(0, offset);
    while (i < length && j < end && i <= budget && squeezed[i] != letters[j].code) ++i, ++j;
    // No unit agreed with its letter, so all of them are errors; this passes only for a text no
    // longer than the budget.
    if (i >= length) {
      hit = {i, offset, j};
      return i <= budget;
    }
    if (j >= end || i > budget) return false;
    // The pair at i and j agrees, so the edit distance covers what follows it, with the budget
    // left after the i errors so far.
    const EditReach rest =
        LetterDistance(squeezed.data() + i + 1, length - i - 1, letters + j + 1, end - j - 1, budget - i, true);
    hit = {i + rest.distance, offset, j + rest.end};
    return hit.distance <= budget;
  };

  LetterHit best{budget + 1, start, start};
  int offset = start;
  for (; offset < end; ++offset)
    if (place(offset, best)) break;
  // Failed tries may have written to `best`, so the miss is built afresh; its distance of budget +
  // 1 is what tells the caller that nothing was found.
  if (offset >= end) return {budget + 1, start, start};
  // A start further right inside the hit may fit better, as the first one within budget can begin
  // with wrong letters. Equal distances keep the earlier start.
  for (int next = offset + 1; best.distance > 0 && next < end && next < best.reach - 1; ++next) {
    LetterHit trial;
    if (place(next, trial) && trial.distance < best.distance) best = trial;
  }
  return best;
}

bool MatchPatternAt(REE_HPATTERN pattern, const std::u16string& text, int position, PatternHit& hit) {
  // Clears what an earlier match left, since either group may turn out to be unavailable below.
  hit = {};
  if (position < 0 || position > static_cast<int>(text.size())) return false;
  if (RE_Match(pattern, text.c_str() + position) != REE_MATCH) return false;
  const auto group_length = [pattern](const char16_t* group) -> int {
    WCHAR* replaced = RE_Replace(pattern, group);
    if (!replaced) return -1;
    const int length = static_cast<int>(std::u16string_view(replaced).size());
    RE_FreeReplacement(replaced);
    return length;
  };
  // Group 1 is the text before the match and group 2 the match itself, so their lengths give its
  // place: 3 and 5 mean start 3 and end 8. The start must be set first, because the end is counted
  // from it.
  if (const int before = group_length(u"\\1"); before >= 0) hit.start = before;
  if (const int found = group_length(u"\\2"); found >= 0) hit.end = std::max(hit.start, 0) + found;
  return true;
}

int SearchAnchor(const SearchImage& image, CMatchAnchor& anchor, const std::vector<LetterRun>& runs, const RECT& area,
                 bool whole, bool strict, const CFormTemplateCollection& collection, int template_index) {
  // Without letters the count becomes 0 and the candidate list is left as it is. Otherwise new
  // hits are added to that list, and the count covers all it holds.
  if (!anchor.letters) return anchor.candidateCount = 0;
  AnchorSearch search(image, anchor, strict, collection, template_index);
  for (const LetterRun& run : ClipRuns(anchor.letters, runs, area, whole)) search.SearchRun(run);
  anchor.candidateCount = static_cast<int>(anchor.candidates.size());
  return anchor.candidateCount;
}

void LocateAnchors(const SearchImage& image, std::vector<CMatchAnchor>& anchors,
                   const CFormTemplateCollection& collection, int template_index) {
  // Anchors higher on the page come first, so that their places can predict the search areas of
  // those below.
  std::ranges::stable_sort(anchors, HigherOnPage);
  CTransform predicted;
  std::vector<CTPoint> template_points, page_points;
  RECT area = {0, 0, image.size.cx, image.size.cy};
  for (CMatchAnchor& anchor : anchors) {
    const bool whole = anchor.UnlimitedDrift();
    if (!whole) area = SearchArea(anchor, template_points.empty() ? nullptr : &predicted, image.size);
    if (!anchor.lineRuns) continue;
    const int found = SearchAnchor(image, anchor, *anchor.lineRuns, area, whole, true, collection, template_index);
    // Two or more candidates leave the place in doubt, and a wrong pair would shift the areas of
    // all later anchors, so only a single hit is used.
    if (found == 1 && !whole) {
      const PointD expected = AnchorRefPoint(anchor.rect, collection, template_index, anchor.anchorIndex);
      const PointD seen =
          AnchorRefPoint(anchor.candidates.front().rect, collection, template_index, anchor.anchorIndex);
      // The two lists must grow together: the points at the same index form a pair, template place
      // and page place.
      template_points.emplace_back(expected.x, expected.y);
      page_points.emplace_back(seen.x, seen.y);
      predicted.SetAnchorCoords(CTransform::kAffine, page_points, template_points);
    } else if (found >= 2) {
      std::ranges::stable_sort(anchor.candidates, BetterText);
    }
  }
  // The anchors end up in another order than they came in; anchorIndex, not the position in the
  // vector, leads back to the template's anchor.
  std::ranges::stable_sort(anchors, FewerCandidates);
}

}  // namespace velmora
