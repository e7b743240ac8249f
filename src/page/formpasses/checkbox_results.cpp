/*
 * Packs each mark's code and uncertainty into one integer of its zone, and later unpacks it into a
 * letter placed among the recognised ones. The storing pass runs before recognition and the other
 * after it, and `userdata` is what links them. The second pass builds one letter for each RM_OMR
 * zone, gives it the zone that shares the largest area with it, if large enough, and sorts the
 * letters by zone, baseline and left edge. CheckboxMerger then walks the letter store once and
 * relies on that order.
 */
#include "page/formpasses/checkbox_results.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "geometry/rect.h"
#include "image/image.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/table/table.h"
#include "page/zones/zone.h"

namespace velmora {

constexpr int kCheckboxResultShift = 16;  // where the letter's uncertainty lies in a check-box zone's user data

RECERR ImgFormStoreCheckboxInfo(CPage& page) {
  // The image is obtained before anything is changed, so a failure here leaves zones and letters
  // as they were.
  CImage* image = page.CreateImage(II_BW);
  if (!image) return GetImgErrorCode();
  CLetterCont& letters = page.GetLetters();
  // The mark module reads each box into its mark and a space after it; the zone keeps the mark.
  int previous_zone = -1;
  for (int i = 0; i < letters.Count(); ++i) {
    const LETTER& letter = letters[i];
    CZone* zone = page.OCRZone(letter.zone);
    // Comparing with the previous letter's zone keeps the first letter of a run and skips the
    // space after it, which would otherwise overwrite the stored mark.
    if (!zone || letter.zone == previous_zone) continue;
    previous_zone = letter.zone;
    // A code of 0x0058 with an uncertainty of 5 is stored as 0x00050058.
    zone->userdata = letter.code | (uint32_t{letter.uncertainty} << kCheckboxResultShift);
    zone->type = ZT_IGNORE;
    zone->fm = FM_NO_OCR;
    for (const RECT& rect : zone->Rects()) image->ClearRect(&rect);
  }
  letters.Free();
  return REC_OK;
}

namespace {

constexpr uint32_t kCheckboxCodeMask = 0xFFFF;
constexpr uint32_t kCheckboxResultMask = 0xFF;
constexpr int kContainedShare = 8;  // a box lies in a zone that covers more than an eighth of it
constexpr uint32_t kCheckboxCharInfo =
    (uint32_t{RM_OMR} << CHARINFO_MODULE_SHIFT) | (uint32_t{FM_OMR} << CHARINFO_FILLING_SHIFT);
constexpr uint16_t kJoinedLayout = POS_WORD_END;
constexpr uint16_t kOwnZoneLayout = POS_LINE_END | POS_PARA_END | POS_WORD_END | POS_ZONE_END;
constexpr uint16_t kNoCell = 0xFFFF;

RECT BoxOf(const LETTER& letter) {
  return {letter.left, letter.top, letter.left + letter.width, letter.top + letter.height};
}

// Rectangles that only touch share nothing. The product is taken in 64 bits so that large
// rectangles cannot overflow it.
int64_t Shared(const RECT& a, const RECT& b) {
  const int width = std::min(a.right, b.right) - std::max(a.left, b.left);
  const int height = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  return width > 0 && height > 0 ? int64_t{width} * height : 0;
}

// The index among `candidates` sharing the most with `box`, more than an eighth of it; -1 for none.
template <class AreaOf>
int LargestSharer(int count, const RECT& box, AreaOf shared_with) {
  // A box of 20 by 20 gives 400 / 8 = 50, so a candidate needs at least 51 shared pixels. A box of
  // fewer than 8 pixels gives 0, and then any overlap is enough. Among equal candidates the first
  // wins.
  const int64_t least = int64_t{Width(box)} * Height(box) / kContainedShare;
  int best = -1;
  int64_t best_area = least;
  for (int i = 0; i < count; ++i) {
    const int64_t area = shared_with(i);
    if (area > best_area) best_area = area, best = i;
  }
  return best;
}

// A line of a zone's text as positions in the letter store, both ends included, with the rectangle
// round its letters. The rectangle starts inside out so that the first Take sets all four sides.
// An insertion before the line makes `first` and `last` stale until Shift corrects them.
struct CheckboxLine {
  int count = 0;
  int first = -1, last = -1;
  int left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
  int first_base = -1, last_base = -1;

  void Take(const LETTER& letter) {
    left = std::min<int>(left, letter.left);
    top = std::min<int>(top, letter.top);
    right = std::max(right, letter.left + letter.width);
    bottom = std::max(bottom, letter.top + letter.height);
  }
};

// Groups must come in ascending zone order, and the store must be ordered by zone as well: p_
// moves forward only, so a group for an earlier zone would land in the wrong place.
class CheckboxMerger {
 public:
  explicit CheckboxMerger(CLetterCont& letters) : letters_(letters) {}

  // The group must not be empty. If its zone has no letters yet, each box goes in before the first
  // letter of a later zone, or at the end of the store, as a line of its own. Afterwards p_ stands
  // behind the zone's letters, old and new.
  void MergeGroup(std::span<const LETTER> group) {
    const int zone = group.front().zone;
    while (p_ < letters_.Count() && letters_[p_].zone < zone) ++p_;
    if (p_ < letters_.Count() && letters_[p_].zone == zone) {
      MergeIntoZone(group, zone);
      while (p_ < letters_.Count() && letters_[p_].zone == zone) ++p_;
      return;
    }
    for (const LETTER& letter : group) {
      if (p_ >= letters_.Count()) {
        letters_.AddLetter(letter);
        letters_.AddLineEnd();
        p_ = letters_.Count();
        continue;
      }
      // p_ advances by the measured growth, so it stays right whether or not a line end takes up a
      // letter of its own.
      const int before = letters_.Count();
      letters_.InsertLetter(p_, letter);
      letters_.InsertLineEnd(p_);
      p_ += letters_.Count() - before;
    }
  }

 private:
  bool InZone(int index, int zone) const { return index < letters_.Count() && letters_[index].zone == zone; }

  // The line that starts at `first`, or one without letters when the zone has no letter there.
  CheckboxLine ReadLine(int first, int zone) const {
    // Reading stops after the letter that carries POS_LINE_END, which still belongs to the line,
    // or at the zone's last letter.
    CheckboxLine line;
    for (int i = first; InZone(i, zone); ++i) {
      if (line.count++ == 0) {
        line.first = i;
        line.first_base = letters_[i].baseLine;
      }
      line.last = i;
      line.last_base = letters_[i].baseLine;
      line.Take(letters_[i]);
      if (letters_[i].layout & POS_LINE_END) break;
    }
    return line;
  }

  void Shift(size_t from, int inserted) {
    for (size_t k = from; k < lines_.size(); ++k) {
      // An empty line holds -1 for both positions, and these must not be moved.
      if (lines_[k].count == 0) continue;
      lines_[k].first += inserted;
      lines_[k].last += inserted;
    }
  }

  // The new letters from `n` on that lie level with each other, as a line of their own at `at`.
  CheckboxLine InsertRun(std::span<const LETTER> group, size_t& n, int at) {
    CheckboxLine line;
    // The band grows with each box taken. From a box at 100 to 130, one at 115 to 145 overlaps by
    // 15, more than a third of its 30, and widens the band to 145; one at 140 to 170 overlaps by 5
    // and ends the run.
    int band_top = group[n].top, band_bottom = group[n].top + group[n].height;
    size_t end = n + 1;
    while (end < group.size()) {
      const LETTER& next = group[end];
      const int overlap = std::min(band_bottom, next.top + next.height) - std::max(band_top, int{next.top});
      if (overlap <= next.height / 3) break;
      band_top = std::min<int>(band_top, next.top);
      band_bottom = std::max(band_bottom, next.top + next.height);
      ++end;
    }
    for (size_t k = n; k < end; ++k) {
      letters_.InsertLetter(at + static_cast<int>(k - n), group[k]);
      line.Take(group[k]);
    }
    line.count = static_cast<int>(end - n);
    line.first = at;
    line.first_base = group[n].baseLine;
    line.last_base = group[end - 1].baseLine;
    // The boxes are already in line.count, so only what the line end adds is measured here.
    const int before = letters_.Count();
    letters_.InsertLineEnd(at + line.count - 1);
    line.last = at + line.count - 1 + (letters_.Count() - before);
    n = end;
    return line;
  }

  // Puts the box before the first letter that starts further right, or else at the end. Returns
  // how much the store grew, so that the caller can shift the lines after this one.
  int JoinLine(CheckboxLine& line, const LETTER& box, int zone) {
    const int before = letters_.Count();
    for (int i = line.first; i <= line.last; ++i) {
      if (letters_[i].left > box.left) {
        letters_.InsertLetter(i, box);
        line.Take(box);
        if (i == line.first) line.first_base = box.baseLine;
        ++line.last;
        return letters_.Count() - before;
      }
    }
    LETTER& last = letters_[line.last];
    // The line no longer ends at this letter, so its mark is removed before the box follows. A
    // zero-width space is overwritten instead of being left between the text and the box.
    last.layout &= static_cast<uint16_t>(~POS_LINE_END);
    if (last.width == 0 && last.code == CODE_SPACE) {
      last = box;
    } else {
      letters_.InsertLetter(line.last + 1, box);
      ++line.last;
    }
    line.Take(box);
    line.last_base = box.baseLine;
    letters_.InsertLineEnd(line.last);
    for (int i = line.last + 1; InZone(i, zone); ++i) {
      line.last = i;
      if (letters_[i].layout & POS_LINE_END) break;
      line.Take(letters_[i]);
    }
    return letters_.Count() - before;
  }

  // Steps through boxes (n) and lines (i) together, from top to bottom. A box level with the
  // current line joins it, one that starts above it opens a new line before it, and otherwise the
  // next line is tried. Lines are read only when a box gets that far, so their positions already
  // include earlier insertions.
  void MergeIntoZone(std::span<const LETTER> group, int zone) {
    lines_.clear();
    lines_.push_back(ReadLine(p_, zone));
    size_t i = 0;
    for (size_t n = 0; n < group.size();) {
      const LETTER& box = group[n];
      CheckboxLine& line = lines_[i];
      if (line.count > 0) {
        const int overlap = std::min(box.top + box.height, line.bottom) - std::max(line.top, int{box.top});
        if (overlap > 0 && overlap > box.height / 3) {
          Shift(i + 1, JoinLine(line, box, zone));
          ++n;
          continue;
        }
      }
      if (line.count == 0 || line.top > box.top) {
        const int at = line.count > 0 ? line.first : p_;
        const int before = letters_.Count();
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(i), InsertRun(group, n, at));
        Shift(i + 1, letters_.Count() - before);
        // The line just compared has moved one place on in lines_ and is still the one to compare
        // with the next box. InsertRun has already advanced n.
        ++i;
        continue;
      }
      if (i + 1 < lines_.size()) {
        ++i;
        continue;
      }
      const CheckboxLine next = ReadLine(line.last + 1, zone);
      if (next.count > 0) {
        lines_.push_back(next);
        ++i;
        continue;
      }
      // The zone has no further line, so this box and those level with it go behind the last one.
      lines_.push_back(InsertRun(group, n, line.last + 1));
      i = lines_.size() - 1;
    }
  }

  CLetterCont& letters_;
  int p_ = 0;
  std::deque<CheckboxLine> lines_;
};

}  // namespace

RECERR ImgFormPostProcessCheckboxInfo(CPage& page) {
  std::vector<int> other_zones, checkbox_zones;
  for (int i = 0; i < page.OCRZoneCount(); ++i) {
    (page.OCRZone(i)->rm == RM_OMR ? checkbox_zones : other_zones).push_back(i);
  }
  if (checkbox_zones.empty()) return REC_OK;

  std::vector<LETTER> boxes;
  for (const int z : checkbox_zones) {
    CZone& zone = *page.OCRZone(z);
    LETTER letter = {};
    const RECT& rect = zone.rect;
    letter.left = static_cast<uint16_t>(rect.left);
    letter.top = static_cast<uint16_t>(rect.top);
    letter.width = static_cast<uint16_t>(Width(rect));
    letter.height = static_cast<uint16_t>(Height(rect));
    letter.textSize = letter.height;
    // The zone's bottom edge serves as the baseline, so the sort below orders boxes of one zone by
    // their lower edges.
    letter.baseLine = static_cast<uint16_t>(rect.bottom);
    letter.code = static_cast<char16_t>(zone.userdata & kCheckboxCodeMask);
    letter.uncertainty = static_cast<uint8_t>((zone.userdata >> kCheckboxResultShift) & kCheckboxResultMask);
    letter.charInfo = kCheckboxCharInfo;
    letter.language = letter.secondLanguage = -1;
    const RECT box = BoxOf(letter);
    const int container = LargestSharer(static_cast<int>(other_zones.size()), box, [&](int i) {
      int64_t area = 0;
      for (const RECT& part : page.OCRZone(other_zones[i])->Rects()) area += Shared(part, box);
      return area;
    });
    if (container >= 0) {
      const int index = other_zones[container];
      letter.zone = static_cast<uint16_t>(index);
      letter.layout = kJoinedLayout;
      letter.cellIndex = kNoCell;
      const CTable* table = page.GetTableInfoFromOCRZone(index);
      if (page.OCRZone(index)->type == ZT_TABLE && table && table->GetCellNumber() > 0) {
        const int cell = LargestSharer(table->GetCellNumber(), box, [&](int i) {
          CELL_INFO info;
          // A cell whose data cannot be had counts as sharing nothing. If no cell qualifies,
          // cellIndex stays kNoCell.
          return Failed(table->GetCellInfo(i, &info)) ? int64_t{0} : Shared(info.rect, box);
        });
        if (cell >= 0) letter.cellIndex = static_cast<uint16_t>(cell);
      }
    } else {
      letter.zone = static_cast<uint16_t>(z);
      letter.layout = kOwnZoneLayout;
      letter.cellIndex = 0;
      // The storing pass left this zone as ZT_IGNORE. It takes part in the page again here, while
      // a zone whose letter joined another one keeps its type.
      zone.type = ZT_FLOW;
      zone.fm = FM_OMR;
    }
    boxes.push_back(letter);
  }
  std::stable_sort(boxes.begin(), boxes.end(), [](const LETTER& a, const LETTER& b) {
    if (a.zone != b.zone) return a.zone < b.zone;
    if (a.baseLine != b.baseLine) return a.baseLine < b.baseLine;
    return a.left < b.left;
  });
  CheckboxMerger merger(page.GetLetters());
  for (size_t first = 0; first < boxes.size();) {
    size_t end = first;
    while (end < boxes.size() && boxes[end].zone == boxes[first].zone) ++end;
    merger.MergeGroup(std::span(boxes).subspan(first, end - first));
    first = end;
  }
  return REC_OK;
}

}  // namespace velmora
