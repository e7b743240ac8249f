#include "page/letters/cell_order.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

#include "core/tunables/tunable.h"
#include "geometry/rect.h"
#include "page/letters/letter_lines.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/table/table.h"
#include "page/zones/zone.h"
#include "support/unicode.h"

namespace velmora {
namespace {

INT_THRESHOLD test_sort_words("test_sort_words", 0, "every word is a segment", "bool");
INT_THRESHOLD test_sort_base("test_sort_base", 0, "trust the stored baselines", "bool");
INT_THRESHOLD test_sort_all("test_sort_all", 0, "sort without looking at the cells", "bool");

constexpr int kOverlap = 3;  // pixels by which neighbours in a line may overlap

// Letters that follow each other within one line and one cell.
struct LetterSegment {
  int first, count, cell;
  int left, right;
  int text_height = 0, start_baseline = 0, end_baseline = 0;
};

// Marks that float above or hang below the line are brought to it.
int LetterBaseline(const LETTER& letter) {
  if (HasLayout(letter, POS_DIR_COLUMN)) return -letter.baseLine;
  if (HasLayout(letter, POS_DIR_UPWARD) || test_sort_base) return letter.baseLine;
  switch (letter.code) {
    case u'"':
    case u'\'':
    case u'`': return letter.top + letter.textSize;
    case u'-':
    case u'–':
    case u'—':
    case CODE_SOFT_HYPHEN: return letter.top + letter.textSize / 3;
    case u'_': return letter.top;
    default: return Bottom(letter) - 1;
  }
}

// The last letter is usually the space that closed the segment, and is left out.
void Measure(LetterSegment& segment, std::span<const LETTER> letters) {
  const auto base = [&](int i) { return LetterBaseline(letters[i]); };
  const int last = segment.count - 1;
  if (segment.count < 4) {
    const int second = segment.count == 3;
    segment.text_height = (letters[0].textSize + letters[second].textSize) / 2;
    segment.start_baseline = segment.end_baseline = (base(0) + base(second)) / 2;
    return;
  }
  segment.text_height =
      MedianOfThree(letters[0].textSize, letters[last - 1].textSize, letters[(last - 1) / 2].textSize);
  segment.start_baseline = MedianOfThree(base(0), base(1), base(2));
  segment.end_baseline = MedianOfThree(base(last - 1), base(last - 2), base(last - 3));
}

bool BaselinesAgree(const LetterSegment& left, const LetterSegment& right) {
  const int step = std::abs(right.start_baseline - left.end_baseline);
  return std::min(left.text_height, right.text_height) >= step + step / 2;
}

}  // namespace

bool IsRightToLeftText(std::span<const LETTER> letters) {
  int balance = 0;
  for (const LETTER& letter : letters) {
    const BidiClass direction = bidiclass_uni(letter.code);
    if (direction == BidiClass::kRightToLeft || direction == BidiClass::kArabicLetter) ++balance;
    if (direction == BidiClass::kLeftToRight) --balance;
  }
  return balance > 0;
}

namespace {

// A table of right-to-left text is read from its right: the cells of a row from right to left, and the pieces of a
// line in a cell too. Its pieces are measured from the right edge, so that the line order stays the same.
class TableSorter {
 public:
  TableSorter(const CZone& zone, std::span<LETTER> letters)
      : zone_(zone), letters_(letters), right_to_left_(IsRightToLeftText(letters)) {}

  bool Sort(std::span<int> per_letter) {
    if (!CellOf(letters_.front())) return false;
    CutSegments();
    const std::vector<int> ranks = CellRanks();
    std::ranges::stable_sort(segments_, {}, [&](const LetterSegment& segment) {
      const int rank = segment.cell < std::ssize(ranks) ? ranks[segment.cell] : segment.cell;
      return std::pair(rank, segment.start_baseline + segment.end_baseline);
    });
    FormLines();
    Reorder(letters_);
    if (!per_letter.empty()) Reorder(per_letter);
    return true;
  }

 private:
  using Place = std::vector<LetterSegment>::iterator;

  // The place of each cell in reading order: its number, or from a right-to-left table's top right row by row.
  std::vector<int> CellRanks() const {
    std::vector<int> cells(static_cast<size_t>(zone_.table->GetCellNumber()));
    std::iota(cells.begin(), cells.end(), 0);
    if (!right_to_left_) return cells;
    std::ranges::stable_sort(cells, {}, [&](int cell) {
      const RECT& rect = *zone_.table->GetCellRect(cell);
      return std::pair(rect.top, -rect.right);
    });
    std::vector<int> ranks(cells.size());
    for (size_t rank = 0; rank < cells.size(); ++rank) ranks[cells[rank]] = static_cast<int>(rank);
    return ranks;
  }

  std::optional<int> CellOf(const LETTER& letter) const {
    if (test_sort_all) return 0;
    const POINT centre = {letter.left + letter.width / 2 - zone_.rect.left,
                          letter.top + letter.height / 2 - zone_.rect.top};
    int cell = 0;
    return zone_.table->GetPointInfo(centre, &cell) == REC_OK ? std::optional(cell) : std::nullopt;
  }

  // A word is never split between cells. Its cell and its place on the line come from its letters whose boxes reach
  // over no space of the line.
  void CutSegments() {
    const std::vector<bool> reach = LettersReachingOverSpaces();
    for (int i = 0; i < std::ssize(letters_); ++i) {
      LETTER& letter = letters_[i];
      const LETTER* before = i ? &letters_[i - 1] : nullptr;
      if (!before || EndsLine(*before) || IsSpace(*before) || (EndsWord(*before) && !IsSpace(letter))) {
        const LETTER& placed = letters_[FirstPlacedLetter(i, reach)];
        const std::optional<int> cell = CellOf(placed);
        if (!before || EndsLine(*before) || test_sort_words || cell != segments_.back().cell) {
          segments_.push_back({i, 0, cell.value_or(0), placed.left, Right(placed)});
        }
      }
      LetterSegment& segment = segments_.back();
      ++segment.count;
      if (!IsSpace(letter) && !reach[i]) {
        segment.left = std::min<int>(segment.left, letter.left);
        segment.right = std::max(segment.right, Right(letter));
      }
      letter.cellIndex = static_cast<uint16_t>(segment.cell);
      SetLayout(letter, POS_IN_TABLE);
    }
    for (LetterSegment& segment : segments_) {
      Measure(segment, letters_.subspan(segment.first, segment.count));
      if (right_to_left_) segment = Mirrored(segment);
    }
  }

  std::vector<bool> LettersReachingOverSpaces() const {
    std::vector<bool> reach;
    reach.reserve(letters_.size());
    for (const LetterLine& line : LinesOfLetters(letters_)) {
      const std::vector<bool> of_line = ReachOverASpace(letters_.subspan(line.first, line.end - line.first));
      reach.insert(reach.end(), of_line.begin(), of_line.end());
    }
    return reach;
  }

  // The first letter of the word that begins at `first` whose box reaches over no space; `first` when there is none.
  int FirstPlacedLetter(int first, const std::vector<bool>& reach) const {
    for (int i = first; i < std::ssize(letters_) && !IsSpace(letters_[i]); ++i) {
      if (!reach[i]) return i;
      if (EndsWord(letters_[i]) || EndsLine(letters_[i])) break;
    }
    return first;
  }

  static LetterSegment Mirrored(LetterSegment segment) {
    segment.left = -std::exchange(segment.right, -segment.left);
    return segment;
  }

  void FormLines() {
    Place line = segments_.begin();
    for (Place next = segments_.begin(); next != segments_.end(); ++next) {
      ClearLayout(LastOf(*next), POS_LINE_END | POS_PARA_END);
      if (next == line) continue;
      const LetterSegment& last = next[-1];
      if (next->cell != last.cell) {
        EndLine(last, POS_CELL_END | (TopOf(last.cell) < TopOf(next->cell) ? POS_ROW_END : 0));
        line = next;
      } else if (!JoinLine(line, next)) {
        EndLine(last, 0);
        line = next;
      }
    }
    EndLine(segments_.back(), POS_CELL_END | POS_ROW_END);
  }

  // Moves `segment` to its place in the line [line, segment), if it fits there.
  bool JoinLine(Place line, Place segment) {
    const Place place = std::find_if(
        line, segment, [&](const LetterSegment& other) { return other.left + kOverlap >= segment->right; });
    const bool has_left = place != line, has_right = place != segment;
    if (has_left && (segment->left + kOverlap < place[-1].right || !BaselinesAgree(place[-1], *segment))) return false;
    if (has_right && !BaselinesAgree(*segment, *place)) return false;
    std::rotate(place, segment, segment + 1);
    // The spaces of right-to-left lines keep the places that the engine gave them.
    if (right_to_left_) return true;
    if (has_right) StretchSpace(place[0], place[1]);
    if (has_left) StretchSpace(place[-1], place[0]);
    return true;
  }

  void StretchSpace(const LetterSegment& left, const LetterSegment& right) {
    LETTER& space = LastOf(left);
    const int next = letters_[right.first].left;
    if (IsSpace(space) && space.left < next) space.width = static_cast<uint16_t>(next - space.left);
  }

  void EndLine(const LetterSegment& segment, unsigned more_flags) {
    LETTER& last = LastOf(segment);
    SetLayout(last, POS_LINE_END | more_flags);
    if (IsSpace(last)) last.width = last.spaceCount = 0;
  }

  LETTER& LastOf(const LetterSegment& segment) { return letters_[segment.first + segment.count - 1]; }

  int TopOf(int cell) const { return zone_.table->HasCell(cell) ? zone_.table->GetCellRect(cell)->top : 0; }

  template <class Item>
  void Reorder(std::span<Item> items) const {
    const std::vector<Item> before(items.begin(), items.end());
    auto place = items.begin();
    for (const LetterSegment& segment : segments_)
      place = std::copy_n(before.begin() + segment.first, segment.count, place);
  }

  const CZone& zone_;
  std::span<LETTER> letters_;
  const bool right_to_left_;
  std::vector<LetterSegment> segments_;
};

}  // namespace

bool SortLettersByCells(CPage& page, std::span<int> per_letter) {
  const std::span<LETTER> letters = page.GetLetters().Letters();
  for (size_t first = 0, end = 0; first < letters.size(); first = end) {
    while (end < letters.size() && letters[end].zone == letters[first].zone) ++end;
    const CZone* zone = page.OCRZone(letters[first].zone);
    if (!zone || zone->type != ZT_TABLE || !zone->table) continue;
    const std::span<int> values = per_letter.empty() ? per_letter : per_letter.subspan(first, end - first);
    if (!TableSorter(*zone, letters.subspan(first, end - first)).Sort(values)) return false;
  }
  return true;
}

}  // namespace velmora
