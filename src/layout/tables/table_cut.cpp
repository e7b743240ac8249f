// Fitting a new table zone into the zone list: the text zones it overlaps are cut around it, and their letters that
// it covers become its own.
#include <velmora/characters.h>

#include <algorithm>
#include <climits>
#include <string>
#include <string_view>

#include "layout/tables/ng_words.h"
#include "layout/tables/table_zones.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/table/table.h"
#include "page/zones/zone.h"
#include "support/error.h"

namespace velmora {
namespace {

// Makes room for a table among the page's text zones, and offers tests that tell whether a
// proposed table would break up running text or lists. The cut works on a copy of the letters:
// each overlapped zone is split into rectangles around the table, words are dealt out to the
// pieces or to the table by their centres, and the letters are then rebuilt in zone order while
// zones are replaced, inserted or deleted. Zone numbers in the letters and the zone list must
// change together, so callers get the table's new index back. The pleading margin is trimmed in
// the same manner.
constexpr uint16_t kToTable = 0xFFFF;  // the zone of a letter that moves into the table
constexpr int kNoPiece = 0xFFFF;

// The letters of one zone: [begin, end) of the zone-ordered array.
struct Run {
  int begin = 0, end = 0;
  bool Empty() const { return begin == end; }
};

// Expects the letters in increasing zone order. A zone without letters gives an empty run at the
// place where its letters would stand.
Run RunOfZone(std::span<const LETTER> letters, int zone) {
  Run run;
  while (run.begin < static_cast<int>(letters.size()) && letters[run.begin].zone < zone) ++run.begin;
  run.end = run.begin;
  while (run.end < static_cast<int>(letters.size()) && letters[run.end].zone == zone) ++run.end;
  return run;
}

// Gives each word of the run the piece that holds its centre, and fits the pieces to their letters.
void AssignWordsToPieces(std::span<LETTER> letters, std::span<int> piece_of, std::vector<RECT>& pieces) {
  const int n = static_cast<int>(letters.size());
  int previous_piece = -1;
  for (int first = 0; first < n;) {
    int last = first;
    // Besides a blank or an end mark, a letter that starts left of the word's first letter ends
    // the word, which catches a new line that was not marked.
    while (last + 1 < n && !IsSpace(letters[last + 1]) && !(letters[last].layout & (POS_LINE_END | POS_WORD_END)) &&
           letters[last + 1].left >= letters[first].left) {
      ++last;
    }
    // One blank after the word goes where the word goes, so it does not land in another piece by
    // its own position.
    int end = last;
    if (end + 1 < n && IsSpace(letters[end + 1])) ++end;
    const int x = (letters[first].left + Right(letters[last])) / 2;
    const int y = (letters[first].top + letters[first].height / 2 + letters[last].top + letters[last].height / 2) / 2;
    int piece = kNoPiece;
    for (int p = 0; p < static_cast<int>(pieces.size()); ++p) {
      const RECT& r = pieces[p];
      if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
        piece = p;
        break;
      }
    }
    // Neighbouring words that land in different pieces no longer share a line, so the letter
    // before the change closes one. A blank there loses its width, unless it stands for a leader
    // beyond a tab.
    if (first > 0 && piece != previous_piece) {
      LETTER& before = letters[first - 1];
      before.layout |= POS_LINE_END;
      if (IsSpace(before) && before.leaderKind <= LEADER_TAB) before.width = 0;
    }
    for (int i = first; i <= end; ++i) {
      piece_of[i] = piece;
      if (piece == kNoPiece) letters[i].zone = kToTable;
    }
    previous_piece = piece;
    first = end + 1;
  }
  if (pieces.empty()) return;
  // The boxes start inside out, so a piece that receives no visible letter keeps left greater than
  // right. The steps below, the grouping and the final filter all read that as empty.
  std::vector<RECT> fitted(pieces.size(), RECT{INT_MAX, INT_MAX, INT_MIN, INT_MIN});
  for (int i = 0; i < n; ++i) {
    // Blanks, however many they stand for, show nothing; a leader's dots or rules are text of the piece.
    if (piece_of[i] == kNoPiece || (IsSpace(letters[i]) && letters[i].leaderKind < LEADER_DOTS)) continue;
    RECT& r = fitted[piece_of[i]];
    r.left = std::min(r.left, static_cast<int32_t>(letters[i].left));
    r.right = std::max(r.right, static_cast<int32_t>(Right(letters[i])));
    r.top = std::min(r.top, static_cast<int32_t>(letters[i].top));
    r.bottom = std::max(r.bottom, static_cast<int32_t>(Bottom(letters[i])));
  }
  for (size_t p = 0; p < pieces.size(); ++p) {
    const bool empty = fitted[p].left > fitted[p].right;
    pieces[p].left = fitted[p].left;
    pieces[p].right = fitted[p].right;
    // Top and bottom shrink to the letters only next to an empty piece or at the ends of the list.
    // Pieces from 0 to 100 and 100 to 200 that both hold text keep the shared edge at 100, by
    // which the grouping recognises them as stacked; if the second is empty, the first may end at
    // its last letters.
    const bool after_empty = p == 0 || fitted[p - 1].left > fitted[p - 1].right;
    const bool before_empty = p + 1 == pieces.size() || fitted[p + 1].left > fitted[p + 1].right;
    if (empty) continue;
    if (after_empty) pieces[p].top = fitted[p].top;
    if (before_empty) pieces[p].bottom = fitted[p].bottom;
    // Words are placed by their centres, so letters can reach past the piece's edge, and the piece
    // then grows to cover them.
    pieces[p].top = std::min(pieces[p].top, fitted[p].top);
    pieces[p].bottom = std::max(pieces[p].bottom, fitted[p].bottom);
  }
}

// Groups of pieces that stack into a pizza box: each one's bottom is the next one's top, and they overlap in x.
std::vector<std::vector<int>> StackedGroups(const std::vector<RECT>& pieces) {
  // Each piece is compared only with the last one of the newest group, so the order given by the
  // subtraction matters. For strips above, left, right and below a table, the left one joins the
  // strip above, the right one starts a group, and the strip below joins the right one: two zones
  // in all.
  std::vector<std::vector<int>> groups;
  for (int p = 0; p < static_cast<int>(pieces.size()); ++p) {
    if (pieces[p].left > pieces[p].right) continue;
    if (!groups.empty()) {
      const RECT& last = pieces[groups.back().back()];
      if (last.bottom == pieces[p].top && last.left < pieces[p].right && pieces[p].left < last.right) {
        groups.back().push_back(p);
        continue;
      }
    }
    groups.push_back({p});
  }
  return groups;
}

struct CutZone {
  bool cut = false;
  std::vector<RECT> pieces;
};

}  // namespace

bool CutsReadLine(std::span<const LETTER> letters, const RECT& table) {
  // Only letters level with the table count, judged by their centres. A line that has some inside
  // and some beside it would be torn apart by the cut.
  bool inside = false, beside = false;
  for (size_t i = 0; i < letters.size(); ++i) {
    const LETTER& letter = letters[i];
    if (letter.code && !IsSpace(letter)) {
      const int x = letter.left + letter.width / 2, y = letter.top + letter.height / 2;
      const bool level = y >= table.top && y < table.bottom;
      if (level && x >= table.left && x < table.right) {
        inside = true;
      } else if (level) {
        beside = true;
      }
      if (inside && beside) return true;
    }
    // Tested for blanks as well, since the end of a line may be marked on one; a change of zone
    // also closes the line.
    const bool line_ends = EndsLine(letter) || i + 1 == letters.size() || letters[i + 1].zone != letter.zone;
    if (line_ends) inside = beside = false;
  }
  return false;
}

bool JoinsListsSideBySide(std::span<const LETTER> letters, const RECT& table) {
  constexpr int kFewestMarks = 3;
  struct Zone {
    int lines = 0, marks = 0;
  };
  std::vector<std::pair<int, Zone>> zones;  // the zones whose lines stand in the table
  std::u16string first_word;
  bool in_table = false, first_word_done = false;
  for (size_t i = 0; i < letters.size(); ++i) {
    const LETTER& letter = letters[i];
    if (letter.code && !IsSpace(letter)) {
      const int x = letter.left + letter.width / 2, y = letter.top + letter.height / 2;
      // A single letter centre inside brings the whole line in, so the list mark at its start may
      // itself stand outside the table.
      in_table = in_table || (x >= table.left && x < table.right && y >= table.top && y < table.bottom);
      if (!first_word_done) first_word += letter.code;
    } else if (!first_word.empty()) {
      first_word_done = true;
    }
    // A word can end at a mark without any blank after it; the next letters must not be added to
    // the list mark then.
    if (EndsWord(letter) && !first_word.empty()) first_word_done = true;
    const bool line_ends = EndsLine(letter) || i + 1 == letters.size() || letters[i + 1].zone != letter.zone;
    if (!line_ends) continue;
    if (in_table && !first_word.empty()) {
      auto zone = std::ranges::find(zones, static_cast<int>(letter.zone), &std::pair<int, Zone>::first);
      if (zone == zones.end()) zone = zones.insert(zones.end(), {letter.zone, {}});
      ++zone->second.lines;
      zone->second.marks += IsListMark(first_word);
    }
    first_word.clear();
    in_table = first_word_done = false;
  }
  const auto is_list = [](const std::pair<int, Zone>& zone) {
    // At least three marks and at least half of the lines: 3 marks in 6 lines make a list, 3 in 7
    // do not. One zone that fails this makes the whole test false.
    return zone.second.marks >= kFewestMarks && 2 * zone.second.marks >= zone.second.lines;
  };
  return zones.size() >= 2 && std::ranges::all_of(zones, is_list);
}

std::vector<RECT> SubtractRect(const RECT& a, const RECT& b) {
  if (!(a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom)) return {a};
  if (b.left <= a.left && b.top <= a.top && b.right >= a.right && b.bottom >= a.bottom) return {};
  // The strips above and below take the full width and the side strips only the height between.
  // Taking 20, 30, 60, 70 (left, top, right, bottom) from a square of 100 gives 0, 0, 100, 30,
  // then 0, 30, 20, 70, then 60, 30, 100, 70, then 0, 70, 100, 100.
  std::vector<RECT> pieces;
  int y0 = a.top;
  if (b.top > a.top) pieces.push_back({a.left, a.top, a.right, b.top}), y0 = b.top;
  const int y1 = std::min(a.bottom, b.bottom);
  if (a.left < b.left) pieces.push_back({a.left, y0, b.left, y1});
  if (a.right > b.right) pieces.push_back({b.right, y0, a.right, y1});
  if (a.bottom > y1) pieces.push_back({a.left, y1, a.right, a.bottom});
  return pieces;
}

// Widens the box to the nearest letters of the run, first sideways within its own band, then up
// and down within the new width. Cutting with the result keeps the blank space around the table
// out of the remaining pieces. A side with no letter beyond it becomes unlimited, and a side never
// moves inward: where a letter straddles the edge, the edge stays.
RECT GrowRectToFreeSpace(const RECT& rect, std::span<const LETTER> letters) {
  if (letters.empty()) return {INT_MIN, INT_MIN, INT_MAX, INT_MAX};
  int a = INT_MIN, b = INT_MAX;
  for (const LETTER& letter : letters) {
    if (IsSpace(letter) || letter.top >= rect.bottom || Bottom(letter) <= rect.top) continue;
    if (letter.left < rect.left) a = std::max(a, Right(letter));
    if (Right(letter) > rect.right) b = std::min(b, static_cast<int>(letter.left));
  }
  RECT grown{a == INT_MIN ? INT_MIN : (a < rect.left ? a : rect.left), rect.top,
             b == INT_MAX ? INT_MAX : (b > rect.right ? b : rect.right), rect.bottom};
  int above = INT_MIN, below = INT_MAX;
  const int n = static_cast<int>(letters.size());
  for (int i = 0; i < n;) {
    const LETTER& letter = letters[i];
    const bool in_range = !IsSpace(letter) && letter.left < grown.right && Right(letter) > grown.left;
    const bool opens_above = in_range && letter.top < rect.top;
    const bool opens_below = in_range && Bottom(letter) > rect.bottom && letter.top < below;
    if (!opens_above && !opens_below) {
      ++i;
      continue;
    }
    int bottom = Bottom(letter), top = letter.top;
    int j = i;
    // The rest of the line is taken along, even where it lies outside the width, so the new edge
    // clears the line's tallest or deepest letter and not just the one that was met first.
    while (j + 1 < n && !(letters[j].layout & (POS_LINE_END | POS_ZONE_END)) &&
           letters[j + 1].left >= letters[j].left) {
      ++j;
      if (!IsSpace(letters[j]))
        bottom = std::max(bottom, Bottom(letters[j])), top = std::min(top, static_cast<int>(letters[j].top));
    }
    if (opens_above) {
      above = std::max(above, bottom);
    } else {
      below = std::min(below, top);
    }
    i = j + 1;
  }
  grown.top = above == INT_MIN ? INT_MIN : (above < rect.top ? above : rect.top);
  grown.bottom = below == INT_MAX ? INT_MAX : (below > rect.bottom ? below : rect.bottom);
  return grown;
}

void CutTableOutOfTextZones(CPage& page, int& table) {
  const int t = table;
  const CZone* table_zone = page.OCRZone(t);
  if (!table_zone) return;
  CZone merged(*table_zone);
  const RECT box = table_zone->rect;
  CLetterCont& store = page.GetLetters();
  std::vector<LETTER> letters(store.begin(), store.end());
  std::vector<int> piece_of(letters.size(), kNoPiece);
  const int count = page.OCRZoneCount();
  std::vector<CutZone> cuts(count);
  // The runs are taken before any letter is given to the table, which breaks the zone order for a while.
  std::vector<Run> runs(count);
  for (int z = 0; z < count; ++z) runs[z] = RunOfZone(letters, z);
  bool first = true;
  // Only text zones listed before the table are cut, so the table's zone has to stand behind those
  // it overlaps.
  for (int z = 0; z < t; ++z) {
    const CZone& zone = *page.OCRZone(z);
    if (zone.type != ZT_FLOW) continue;
    const RECT& r = zone.rect;
    if (!(r.left < box.right && box.left < r.right && r.top < box.bottom && box.top < r.bottom)) continue;
    if (!zone.IntersectRect(box)) continue;
    // The first overlapped text zone lends the table its other properties; the box, the flags and
    // a copy of the grid remain the table's own.
    if (first) {
      first = false;
      CZone properties(zone);
      properties.type = ZT_TABLE;
      properties.AssignRects(std::span(&box, 1));
      properties.zflags = merged.zflags;
      properties.table = merged.table ? std::make_unique<CTable>(*merged.table) : nullptr;
      merged = properties;
      page.SetOCRZone(t, merged);
    }
    const Run run = runs[z];
    if (run.Empty()) continue;
    // The last letter may go to the table or to an inner piece, so its end mark is lifted here,
    // and the rebuilding sets it again on whichever letter closes each zone.
    letters[run.end - 1].layout &= ~POS_ZONE_END;
    const RECT grown = GrowRectToFreeSpace(box, std::span(letters).subspan(run.begin, run.end - run.begin));
    CutZone& cut = cuts[z];
    cut.cut = true;
    for (const RECT& rect : zone.Rects()) {
      for (const RECT& piece : SubtractRect(rect, grown)) cut.pieces.push_back(piece);
    }
    AssignWordsToPieces(std::span(letters).subspan(run.begin, run.end - run.begin),
                        std::span(piece_of).subspan(run.begin, run.end - run.begin), cut.pieces);
  }
  // Rebuild the letters in zone order; `shift` counts the zones inserted less those deleted so far.
  std::vector<LETTER> rebuilt;
  rebuilt.reserve(letters.size());
  int shift = 0, new_table = t;
  auto close_zone = [&](int zone) {
    // A zone that received no letters must not put its end mark on the last letter of the zone
    // before it.
    if (!rebuilt.empty() && rebuilt.back().zone == zone) rebuilt.back().layout |= POS_ZONE_END;
  };
  auto copy_run = [&](const Run& run, int zone, auto keep) {
    for (int i = run.begin; i < run.end; ++i) {
      if (!keep(i)) continue;
      LETTER letter = letters[i];
      letter.zone = static_cast<uint16_t>(zone);
      rebuilt.push_back(letter);
    }
  };
  const auto all = [](int) { return true; };
  for (int z = 0; z < count; ++z) {
    const Run run = runs[z];
    const int index = z + shift;
    if (z == t) {
      new_table = index;
      // Letters taken over from the text zones come before the table's own, in their former order.
      for (size_t i = 0; i < letters.size(); ++i) {
        if (letters[i].zone != kToTable) continue;
        LETTER letter = letters[i];
        letter.zone = static_cast<uint16_t>(index);
        rebuilt.push_back(letter);
      }
      copy_run(run, index, all);
      close_zone(index);
      continue;
    }
    if (!cuts[z].cut) {
      copy_run(run, index, all);
      close_zone(index);
      continue;
    }
    std::vector<RECT>& pieces = cuts[z].pieces;
    std::vector<RECT> kept;
    for (const RECT& piece : pieces) {
      if (piece.left <= piece.right && piece.top <= piece.bottom) kept.push_back(piece);
    }
    if (kept.empty()) {
      page.DeleteOCRZone(index);
      --shift;
      continue;
    }
    // The zone is first tried as one zone of several rectangles. A refusal is an ordinary outcome
    // that leads to the split below, so the error recorded before the attempt is put back.
    const RECERR saved = LastError();
    const bool laid_out = page.SetOCRZoneLayout(index, kept);
    ThreadError().last = saved;
    if (laid_out) {
      copy_run(run, index, [&](int i) { return letters[i].zone != kToTable; });
      close_zone(index);
      continue;
    }
    const std::vector<std::vector<int>> groups = StackedGroups(pieces);

    // A copy is needed because the first group overwrites this very zone while the later groups
    // still take their properties from it.
    const CZone original(*page.OCRZone(index));
    int made = 0;
    for (const std::vector<int>& group : groups) {
      std::vector<RECT> rects;
      for (const int p : group) rects.push_back(pieces[p]);
      CZone part(original);
      part.AssignRects(rects);
      const int at = index + made;
      if (made == 0) {
        page.SetOCRZone(at, part);
      } else {
        page.InsertOCRZone(at, part);
      }
      copy_run(run, at, [&](int i) {
        // Letters whose piece belongs to another group are left for that group's own pass, so the
        // rebuilt letters stay in zone order.
        return letters[i].zone != kToTable && std::ranges::find(group, piece_of[i]) != group.end();
      });
      close_zone(at);
      ++made;
    }
    // One of the new zones takes the old place, so three groups move the later zones by two. No
    // group at all gives minus one, which matches the deletion below.
    shift += made - 1;
    if (made == 0) page.DeleteOCRZone(index);
  }
  // Letters of zones the page does not know keep their place at the end.
  for (const LETTER& letter : letters) {
    if (letter.zone != kToTable && letter.zone >= count) rebuilt.push_back(letter);
  }
  store.Attach(std::move(rebuilt));
  // Zones split or deleted ahead of the table have moved it, and an index kept from before the
  // call would name another zone.
  table = new_table;
}

bool ApplyPleadingMargin(CPage& page, int& index) {
  const CZone* zone = page.OCRZone(index);
  if (!zone) return false;
  const RECT box = zone->rect;
  int edge = box.right;
  bool rule = false;
  for (const RLINE& line : page.Lines()) {
    if ((line.flags & RL_DIRECTION_MASK) == RL_HORIZONTAL) continue;
    const int height = line.y2 - line.y1;
    // The rule has to begin within 300 units right of the box's left side and be at least two
    // thirds as high: 600 for a box of 900.
    if (line.x1 < box.left || line.x1 > box.left + 300 || height < (box.bottom - box.top) * 2 / 3 || height <= 0) {
      continue;
    }
    // A lean of more than a hundredth of the height ends the work before anything is changed: at a
    // height of 1000, 10 is accepted and 11 is not.
    if (std::abs(line.x1 - line.x2) > 0.01 * height) return false;
    // The left border of the rule: a middle of 300 and a width of 5 give 297. If that falls on the
    // box's own left side, the box's right side serves instead.
    edge = (line.x1 + line.x2) / 2 - (line.width + 1) / 2;
    rule = edge != box.left;
    if (!rule) edge = box.right;
    break;
  }
  CLetterCont& store = page.GetLetters();
  std::vector<LETTER> letters(store.begin(), store.end());
  if (letters.empty()) return false;
  std::vector<LETTER> kept;
  int deleted = 0;
  bool changed = false;
  const int count = page.OCRZoneCount();
  // Margin zones right of the column keep only their letters beyond the margin edge; the others go whole.
  std::vector<bool> drop_zone(count, false), trim_zone(count, false);
  for (int z = 0; z < index; ++z) {
    const CZone& other = *page.OCRZone(z);
    if ((other.type == ZT_FLOW || other.type == ZT_GRAPHIC) && other.rect.left <= edge) {
      const Run run = RunOfZone(letters, z);
      bool any = false;
      if (other.rect.left > box.right) {
        for (int i = run.begin; i < run.end; ++i) any |= letters[i].left > edge;
      }
      drop_zone[z] = !any;
      trim_zone[z] = any;
    }
  }
  int digits_right = box.left;
  for (const LETTER& letter : letters) {
    if (letter.zone == index && ChrUIsDigit(letter.code)) digits_right = std::max(digits_right, Right(letter));
  }
  RECT rect = box;
  if (edge < box.right || digits_right > box.right) {
    // With the rule at 297, digits ending at 250 bring the right side to 250, while digits
    // reaching 310 are stopped at 296, just short of the rule.
    rect.right = edge < digits_right && edge != box.right ? edge - 1 : digits_right;
  }
  for (const LETTER& original : letters) {
    LETTER letter = original;
    const int z = letter.zone;
    // The letters still carry the old zone numbers here, so this filtering must come before the
    // zones are deleted and the letters renumbered.
    if (z < count && z < index && drop_zone[z]) {
      changed = true;
      continue;
    }
    if (z < count && z < index && trim_zone[z] && letter.left <= edge) {
      changed = true;
      continue;
    }
    if (z == index) {
      if (IsSpace(letter)) {
        if (letter.left > rect.right) {
          changed = true;
          continue;
        }
        // A blank crossing the new right side is kept without width; any other letter may overhang
        // by one unit before it is dropped.
        if (Right(letter) > rect.right) letter.width = 0;
      } else if (letter.left >= rect.right || Right(letter) > rect.right + 1) {
        changed = true;
        continue;
      }
    }
    kept.push_back(letter);
  }
  // Deleting from the back keeps the lower numbers, which are still to be visited, valid.
  for (int z = index - 1; z >= 0; --z) {
    if (!drop_zone[z]) continue;
    page.DeleteOCRZone(z);
    ++deleted;
  }
  if (deleted > 0) {
    for (LETTER& letter : kept) {
      int below = 0;
      // Each letter's number falls by the deleted zones ahead of its own: with zones 0 and 2 gone,
      // zone 3 becomes 1.
      for (int z = 0; z < std::min<int>(letter.zone, count); ++z) below += drop_zone[z] ? 1 : 0;
      letter.zone = static_cast<uint16_t>(letter.zone - below);
    }
    index -= deleted;
    changed = true;
  }
  // The index has already been moved down, so the new rectangle reaches the margin zone at its
  // present place.
  if (rect.right != box.right) page.SetOCRZoneRect(index, rect), changed = true;
  if (changed) store.Attach(std::move(kept));
  return true;
}

}  // namespace velmora
