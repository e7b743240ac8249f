// Small passes that prepare the two readings of a page before and around the word merge.
#include <algorithm>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/tunables/tunable.h"
#include "page/letters/letter.h"
#include "page/letters/letter_store.h"
#include "page/pdf/pdf_info.h"
#include "recognition/pdfmerge/aligned_view.h"
#include "recognition/pdfmerge/merge_steps.h"
#include "recognition/pdfmerge/word_tools.h"
#include "support/format.h"
#include "support/text.h"
#include "vote/align/linked_sets.h"
#include "vote/align/vote_sync.h"
#include "vote/results/vote_result.h"

namespace velmora {
namespace {

// Non-zero: the renderer's boxes of PDF letters are good enough to synchronise even when tiny.
INT_THRESHOLD use_vorn_rects_for_pdftext("_pdfinfo_use_vorn_rects_for_pdftext", 1);

// Boxes below this extent are grown by one pixel on each side for the synchronisation.
constexpr int kTinyExtent = 3;
constexpr int kGrowth = 1;

constexpr uint16_t kDirectionBits = 0x0700;

LETTEREXT* MutableExt(const CVoteObj& obj) {
  if (!obj.source || obj.letter.ext == 0) return nullptr;
  const std::span<LETTEREXT> exts = const_cast<CLetterCont*>(obj.source)->Exts();
  return obj.letter.ext < exts.size() ? &exts[obj.letter.ext] : nullptr;
}

}  // namespace

bool GrowTinyBoxes(CVoteRes& pdf, int first, int end) {
  if (use_vorn_rects_for_pdftext != 0) return false;
  for (int i = first; i < end; ++i) {
    LETTER& letter = pdf[i].letter;
    LETTEREXT* ext = MutableExt(pdf[i]);
    if (!ext) continue;
    ext->extFlags &= ~(kExtGrownHeight | kExtGrownWidth);
    if (letter.top != 0 && letter.height < kTinyExtent) {
      letter.top = static_cast<uint16_t>(letter.top - kGrowth);
      letter.height = static_cast<uint16_t>(letter.height + 2 * kGrowth);
      ext->extFlags |= kExtGrownHeight;
    }
    if (letter.left != 0 && letter.width < kTinyExtent) {
      letter.left = static_cast<uint16_t>(letter.left - kGrowth);
      letter.width = static_cast<uint16_t>(letter.width + 2 * kGrowth);
      ext->extFlags |= kExtGrownWidth;
    }
  }
  return true;
}

void RestoreTinyBoxes(CVoteRes& pdf, int first, int end) {
  for (int i = first; i < end; ++i) {
    LETTER& letter = pdf[i].letter;
    LETTEREXT* ext = MutableExt(pdf[i]);
    if (!ext) continue;
    if (ext->extFlags & kExtGrownHeight) {
      letter.top = static_cast<uint16_t>(letter.top + kGrowth);
      letter.height = static_cast<uint16_t>(letter.height - 2 * kGrowth);
    }
    if (ext->extFlags & kExtGrownWidth) {
      letter.left = static_cast<uint16_t>(letter.left + kGrowth);
      letter.width = static_cast<uint16_t>(letter.width - 2 * kGrowth);
    }
    ext->extFlags &= ~(kExtGrownHeight | kExtGrownWidth);
  }
}

AdvanceBoxes::AdvanceBoxes(CVoteRes& pdf) : pdf_(pdf) {
  for (int i = 0; i < pdf.GetCount(); ++i) {
    LETTER& letter = pdf[i].letter;
    if (IsVertical(letter) || IsUpsideDown(letter)) continue;
    const SlantReach reach = SlantReachOf(pdf[i]);
    if (reach.behind == 0 && reach.ahead == 0) continue;
    kept_.push_back({i, letter.left, letter.width});
    letter.left = static_cast<uint16_t>(letter.left + reach.behind);
    letter.width = static_cast<uint16_t>(letter.width - reach.behind - reach.ahead);
  }
}

AdvanceBoxes::~AdvanceBoxes() {
  for (const Kept& kept : kept_) {
    LETTER& letter = pdf_[kept.index].letter;
    letter.left = kept.left;
    letter.width = kept.width;
  }
}

namespace {

// A PDF letter stands in a recognised line when its middle lies within the line's height and its box meets the
// line's: the recogniser's box of a line's last letter may stop short of the glyph's advance.
bool StandsInLine(const CVoteObj& obj, const CVRect& line) {
  const auto middle = static_cast<uint32_t>(obj.Top() + obj.Height() / 2);
  const CVRect box = obj.Rect();
  return middle >= line.top && middle < line.bottom && box.left < line.right && box.right > line.left;
}

// A recognised line may hold a letter or two more or fewer than the text layer has in its place (two glyphs read as
// one, one glyph as two): the letters are paired in order where their count differs by no more than this.
constexpr size_t kMostUnpairedLetters = 2;

// The letters of `own` and `theirs` paired in order, by the alignment with the fewest letters that differ or stay
// unpaired; where several alignments are as good, letters are paired rather than left alone, so a letter that stays
// unpaired stands as far back in the line as it may.
std::vector<std::pair<int, int>> PairByCodes(const CVoteRes& rec, std::span<const int> own, const CVoteRes& pdf,
                                             std::span<const int> theirs) {
  const size_t rows = own.size() + 1, columns = theirs.size() + 1;
  // cost[i * columns + j]: the least cost of aligning the last own.size() - i and theirs.size() - j letters.
  std::vector<int> cost(rows * columns, 0);
  const auto at = [&](size_t i, size_t j) -> int& { return cost[i * columns + j]; };
  const auto differ = [&](size_t i, size_t j) { return rec.GetObjText(own[i]) != pdf.GetObjText(theirs[j]) ? 1 : 0; };
  for (size_t i = rows; i-- > 0;) {
    for (size_t j = columns; j-- > 0;) {
      if (i + 1 == rows || j + 1 == columns) {
        at(i, j) = static_cast<int>((rows - 1 - i) + (columns - 1 - j));
      } else {
        at(i, j) = std::min({at(i + 1, j + 1) + differ(i, j), at(i + 1, j) + 1, at(i, j + 1) + 1});
      }
    }
  }
  std::vector<std::pair<int, int>> pairs;
  for (size_t i = 0, j = 0; i + 1 < rows && j + 1 < columns;) {
    if (at(i, j) == at(i + 1, j + 1) + differ(i, j)) {
      pairs.emplace_back(own[i++], theirs[j++]);
    } else if (at(i, j) == at(i + 1, j) + 1) {
      ++i;
    } else {
      ++j;
    }
  }
  return pairs;
}

// The letters of one recognised line of ideographs or kana paired in order with the PDF letters of that line, when
// both hold about as many letters; empty otherwise.
std::vector<std::pair<int, int>> PairLineInOrder(const CVoteRes& rec, int first, int end, const CVoteRes& pdf) {
  std::vector<int> own;
  bool asian = false;
  CVRect box{};
  for (int r = first; r < end; ++r) {
    if (IsSpaceObject(rec, r)) continue;
    if (rec[r].IsVertical()) return {};
    asian = asian || HoldsIdeographsOrKana(rec.GetObjText(r));
    if (own.empty()) {
      box = rec[r].Rect();
    } else {
      box.Union(box, rec[r].Rect());
    }
    own.push_back(r);
  }
  if (!asian || own.size() < 2) return {};
  const uint16_t zone = rec[own.front()].letter.zone;
  std::vector<int> theirs;
  for (int p = 0; p < pdf.GetCount(); ++p) {
    const CVoteObj& obj = pdf[p];
    if (IsSpaceObject(pdf, p) || obj.IsVertical() || obj.letter.zone != zone || !StandsInLine(obj, box)) continue;
    if (!theirs.empty() && obj.Left() < pdf[theirs.back()].Left()) return {};
    theirs.push_back(p);
  }
  if (theirs.size() == own.size()) {
    std::vector<std::pair<int, int>> pairs;
    for (size_t i = 0; i < own.size(); ++i) pairs.emplace_back(own[i], theirs[i]);
    return pairs;
  }
  const size_t unpaired = std::max(own.size(), theirs.size()) - std::min(own.size(), theirs.size());
  if (unpaired > kMostUnpairedLetters) return {};
  return PairByCodes(rec, own, pdf, theirs);
}

}  // namespace

void PlaceDriftingAsianBoxes(CVoteRes& rec, const CVoteRes& pdf) {
  for (int first = 0; first < rec.GetCount();) {
    int end = first;
    while (end < rec.GetCount() && !rec[end].EndsLine()) ++end;
    end = std::min(end + 1, rec.GetCount());
    const std::vector<std::pair<int, int>> pairs = PairLineInOrder(rec, first, end, pdf);
    const bool drifts = std::ranges::any_of(pairs, [&](const std::pair<int, int>& pair) {
      return !CVoteSync::is_half_area_overlapped(rec[pair.first].Rect(), pdf[pair.second].Rect());
    });
    if (drifts) {
      for (const auto& [r, p] : pairs) {
        LETTER& letter = rec[r].letter;
        const LETTER& placed = pdf[p].letter;
        letter.left = placed.left;
        letter.top = placed.top;
        letter.width = placed.width;
        letter.height = placed.height;
      }
    }
    first = end;
  }
}

namespace {

// Whether the next object of a turned or vertical line comes no more than `touching` after this one along the line:
// a line that reads upward goes on above the object, every other such line below it.
bool TouchesAlongLine(const CVoteObj& obj, const CVoteObj& next, int touching) {
  if (ReadsUpward(obj.letter)) return next.Bottom() >= obj.Top() - touching;
  return next.Top() <= obj.Bottom() + touching;
}

// Whether the object after a word end starts left of the word's last letter in a line that runs from left to
// right: it does not touch the word but lies across it, as a note laid over a listing that it hides in part
// ("tiger.eps" and "The"), and the PDF's word end stands.
bool LaidAcross(const CVoteObj& obj, const CVoteObj& next) {
  const auto rightward = [](const LETTER& letter) { return !IsRightToLeft(letter) && !IsUpsideDown(letter); };
  return next.Left() < obj.Left() && rightward(obj.letter) && rightward(next.letter);
}

}  // namespace

void MarkSureSpaces(CVoteRes& pdf) {
  // A gap wider than twice the character height is a sure space; a letter narrower than 10/45 of it is narrow.
  constexpr int kSureGapHeights = 2;
  constexpr int kNarrowTimes = 45;
  constexpr int kNarrowHeights = 10;
  constexpr int kTouching = 1;
  for (int i = pdf.GetCount() - 2; i >= 0; --i) {
    const CVoteObj& obj = pdf[i];
    const CVoteObj& next = pdf[i + 1];
    if (!obj.EndsWord() || obj.EndsLine()) continue;
    LETTEREXT* ext = MutableExt(obj);
    if (!ext) continue;
    const int height = std::max(obj.letter.textSize, next.letter.textSize);
    // Text upside down shares the direction bits of a column, but its line runs across the page from right to
    // left: the next object stands to the left of this one.
    const bool upside_down = IsUpsideDown(obj.letter);
    const bool top_down = !upside_down && (obj.letter.layout & POS_VERTICAL_MASK) == POS_DIR_COLUMN;
    // Along a line across the page the gap runs from where the letter's advance ends: the head of a slanted
    // letter reaches over the space after its word ("slantedword").
    const int gap = top_down      ? next.Top() - obj.Bottom()
                    : upside_down ? obj.Left() - next.Right()
                                  : next.Left() - (obj.Right() - SlantReachOf(obj).ahead);
    if ((ext->extFlags & kExtSpaceAfter) == 0) {
      if (gap > kSureGapHeights * height) ext->extFlags |= kExtSureSpace;
    } else if (IsVertical(obj.letter)) {
      // Only turned and column lines run down the page; a right-to-left line runs across it like any other.
      if (TouchesAlongLine(obj, next, kTouching)) ext->extFlags &= ~kExtSpaceAfter;
    } else if (!IsSpaceObject(pdf, i + 1) && !LaidAcross(obj, next)) {
      // The dots of a leader are narrow by nature, and the gaps between them are the leader's own spacing: the
      // narrow pair that a stray gap parts inside a word ("i.e.") is no leader, while dots whose spaces were taken
      // would run together wherever recognition misreads the leader ("........").
      const bool leader = (ext->extFlags & kExtLeaderWordEnd) != 0;
      const bool narrow = !leader && kNarrowTimes * obj.Width() < kNarrowHeights * height &&
                          kNarrowTimes * next.Width() < kNarrowHeights * height;
      if (gap <= kTouching || (gap <= height && narrow)) ext->extFlags &= ~kExtSpaceAfter;
    }
  }
}

void CopyRtlFlags(CVoteRes& res, const CVoteSync& sync) {
  const CVoteRes* other = nullptr;
  sync.GetArray(&res, &other);
  const CVSyncArray* other_links = sync.GetArray(other, nullptr);
  if (!other || !other_links) return;
  for (int o = 0; o < other->GetCount(); ++o) {
    const bool right_to_left = IsRightToLeft((*other)[o].letter);
    for (const int partner : other_links->Partners(o)) {
      LETTER& letter = res[partner].letter;
      // The right-to-left mark shares the direction code with columns, turned and upside-down text: only a letter
      // of a line across the page takes or loses it, any other keeps its own direction.
      const int direction = letter.layout & POS_DIR_MASK;
      if (direction != 0 && direction != POS_RTL) continue;
      letter.layout = static_cast<uint16_t>((letter.layout & ~POS_DIR_MASK) | (right_to_left ? POS_RTL : 0));
    }
  }
}

namespace {

// The faces registered for one pass: a face of a source container maps to its entry in the target container.
class FaceCache {
 public:
  uint16_t Register(CLetterCont& target, const CLetterCont& source, uint16_t face, const std::string& name) {
    const auto key = std::make_pair(&source, face);
    if (const auto found = known_.find(key); found != known_.end()) return found->second;
    LETTER carrier{};
    if (!target.AddFontFace(carrier, name)) return 0;
    known_.emplace(key, carrier.fontFace);
    return carrier.fontFace;
  }

 private:
  std::map<std::pair<const CLetterCont*, uint16_t>, uint16_t> known_;
};

void CopyFontAttribs(CVoteObj& target, const CVoteObj& source, FaceCache& faces) {
  LETTER& to = target.letter;
  const LETTER& from = source.letter;
  to.textSize = from.textSize;
  to.fontSize = from.fontSize;
  to.baseLine = from.baseLine;
  to.style = from.style;
  to.layout = static_cast<uint16_t>((to.layout & ~kDirectionBits) | (from.layout & kDirectionBits));
  SetInfo(to, CHARINFO_PDF_SMALLCAPS, HasInfo(from, CHARINFO_PDF_SMALLCAPS));
  if (from.fontFace == 0 || !source.source || !target.source) {
    to.fontFace = 0;
    return;
  }
  to.fontFace = faces.Register(*const_cast<CLetterCont*>(target.source), *source.source, from.fontFace,
                               source.source->GetFontFace(from));
}

// Faces with a four-character tag in front of the name, which the write-back steps over again.
void TagFaces(CVoteRes& res, bool pdf_side) {
  std::map<uint16_t, uint16_t> tagged;
  for (int i = 0; i < res.GetCount(); ++i) {
    CVoteObj& obj = res[i];
    if (obj.letter.fontFace == 0 || !obj.source) continue;
    const uint16_t old_face = obj.letter.fontFace;
    if (const auto found = tagged.find(old_face); found != tagged.end()) {
      obj.letter.fontFace = found->second;
      continue;
    }
    const std::string name = obj.source->GetFontFace(obj.letter);
    const std::string tag = pdf_side ? Format("%04hx", old_face) : std::string(4, ' ');
    LETTER carrier{};
    if (!const_cast<CLetterCont*>(obj.source)->AddFontFace(carrier, tag + name)) continue;
    tagged.emplace(old_face, carrier.fontFace);
    obj.letter.fontFace = carrier.fontFace;
  }
}

// Punctuation of the PDF takes the character height of the letter before it when the two are of one font.
void EvenPunctuationHeights(CVoteRes& pdf) {
  constexpr int kSameHeight = 2;
  for (int i = 1; i < pdf.GetCount(); ++i) {
    const std::u16string_view text = pdf.GetObjText(i);
    if (text.size() != 1 || !IsIn(merge_chars::kWordEdges, text[0])) continue;
    LETTER& letter = pdf[i].letter;
    const LETTER& before = pdf[i - 1].letter;
    if (letter.style == before.style && letter.fontSize == before.fontSize &&
        std::abs(letter.textSize - before.textSize) < kSameHeight) {
      letter.textSize = before.textSize;
    }
  }
}

void CopyLinkedAttributes(CVoteSync& sync, FaceCache& faces) {
  CVoteRes& pdf = const_cast<CVoteRes&>(*sync.GetA());
  CVoteRes& rec = const_cast<CVoteRes&>(*sync.GetB());
  const CVSyncArray& pdf_links = *sync.GetLinksA();
  const CVSyncArray& rec_links = *sync.GetLinksB();
  CVArray<int, int> pdf_set;
  CVArray<int, int> rec_set;
  for (int p = pdf.GetCount() - 1; p >= 0; --p) {
    if (HasInfo(pdf[p].letter, CHARINFO_KEEP_CODE)) continue;
    pdf_set.SetSize(0);
    pdf_set.Add(p);
    collectLinkedSets(pdf_set, rec_set, pdf_links, rec_links);
    if (pdf_set.IsEmpty()) continue;
    for (int k = 0; k < rec_set.GetCount(); ++k) {
      const CVoteObj& source = pdf[pdf_set[std::min(k, pdf_set.GetCount() - 1)]];
      CVoteObj& target = rec[rec_set[k]];
      CopyFontAttribs(target, source, faces);
      LETTEREXT* target_ext = MutableExt(target);
      if (target_ext) target_ext->runIndex = ObjectExt(pdf, pdf_set[std::min(k, pdf_set.GetCount() - 1)]).runIndex;
    }
  }
}

// Recognised objects without a link inside runs where only partners are missing take the attributes of a near
// linked neighbour.
void CopyToUnlinked(CVoteSync& sync, FaceCache& faces) {
  CVoteRes& pdf = const_cast<CVoteRes&>(*sync.GetA());
  CVoteRes& rec = const_cast<CVoteRes&>(*sync.GetB());
  const CVSyncArray& rec_links = *sync.GetLinksB();
  const CGetAlignedWSync view(sync);
  constexpr uint32_t kSpacing = DIFF_ORDER | DIFF_MULTI | DIFF_SKIPPED;
  for (int run = 0; run < view.GetRunCount(); ++run) {
    const uint32_t kind = view.GetDiffType(run);
    if (!(kind & DIFF_UNLINKED) || (kind & kSpacing)) continue;
    int count_a = 0;
    int count_b = 0;
    const int first_a = view.GetDiff(run, pdf, count_a);
    const int first_b = view.GetDiff(run, rec, count_b);
    if (count_a <= 0 || count_b <= 0) continue;
    for (int r = first_b; r < first_b + count_b; ++r) {
      if (rec_links.HasPartners(r)) continue;
      int source = first_a + count_a - 1;
      int before = r - 1;
      while (before >= 0 && !rec_links.HasPartners(before)) --before;
      int after = r + 1;
      while (after < rec.GetCount() && !rec_links.HasPartners(after)) ++after;
      if (before >= 0 && rec_links.LastPartner(before) >= first_a) {
        source = rec_links.LastPartner(before);
      } else if (after < rec.GetCount() && rec_links.FirstPartner(after) < first_a + count_a) {
        source = rec_links.FirstPartner(after);
      }
      CopyFontAttribs(rec[r], pdf[source], faces);
    }
  }
}

}  // namespace

void TransferPdfFontAttribs(CVoteSync& sync) {
  CVoteRes& pdf = const_cast<CVoteRes&>(*sync.GetA());
  CVoteRes& rec = const_cast<CVoteRes&>(*sync.GetB());
  EvenPunctuationHeights(pdf);
  TagFaces(rec, false);
  TagFaces(pdf, true);
  FaceCache faces;
  CopyLinkedAttributes(sync, faces);
  CopyToUnlinked(sync, faces);
}

bool PdfLettersOutOfOrder(PDFINFO* info, const CLetterCont& parsed) {
  if (!info) return true;
  constexpr int kSameBaseLine = 2;
  constexpr int kBreakHeights = 5;
  constexpr int kJumpPercent = 100;
  constexpr int kBreakPercent = 10;
  int breaks = 0;
  int jumps = 0;
  const std::span<const LETTEREXT> exts = parsed.Exts();
  const auto run_of = [&](const LETTER& letter) { return letter.ext < exts.size() ? exts[letter.ext].runIndex : 0u; };
  for (int i = 0; i + 1 < parsed.Count(); ++i) {
    const LETTER& first = parsed[i];
    const LETTER& second = parsed[i + 1];
    const uint32_t step = run_of(second) - run_of(first);
    const bool steps_on = step <= 1;
    const bool same_line = std::abs(first.baseLine - second.baseLine) < kSameBaseLine && !EndsLine(first) &&
                           (!EndsWord(first) || !steps_on);
    if (!same_line) {
      ++breaks;
      continue;
    }
    const int gap = second.left - Right(first);
    if (gap > kBreakHeights * std::min(first.textSize, second.textSize)) {
      ++breaks;
    } else if (!IsSpace(first) && !IsSpace(second) && !steps_on) {
      ++jumps;
    }
  }
  if (jumps * kJumpPercent <= breaks * kBreakPercent) return false;
  AddPdfAttributes(info, kPdfOutOfOrder);
  return true;
}

void ClearIsolatedBold(CLetterCont& parsed) {
  const std::span<const LETTEREXT> exts = parsed.Exts();
  const auto not_bold = [&](int i) {
    return i < 0 || i >= parsed.Count() || IsSpace(parsed[i]) || !HasStyle(parsed[i], STY_BOLD);
  };
  for (int i = 0; i < parsed.Count(); ++i) {
    LETTER& letter = parsed[i];
    if (letter.ext >= exts.size() || !(exts[letter.ext].extFlags & kExtBoldFromOverprint)) continue;
    if (not_bold(i - 1) && not_bold(i + 1))
      letter.style = static_cast<uint16_t>((letter.style & ~STY_WEIGHT_MASK) | STY_NORMAL);
  }
}

uint32_t PdfAttributes(const PDFINFO* info) { return info ? info->attribs : 0; }

void AddPdfAttributes(PDFINFO* info, uint32_t bits) {
  if (info) info->attribs |= bits;
}

}  // namespace velmora
