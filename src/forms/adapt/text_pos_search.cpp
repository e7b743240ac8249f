/*
 * Indexes a page's words by text class and by a grid of square segments, and answers text and
 * nearest-word queries from both. Words go in through SetWords or AddWord; BuildIndex must follow,
 * since it sets each word's edit budget and rank, fills the classes and lays out the grid.
 * FindWord and FindOrAddWord then work on text, while FindNeighbours runs one search per
 * direction, each narrowed by the best distance it has found so far. Classes, segments and the
 * unique-text map hold plain pointers into the word vector, so adding or replacing words calls for
 * another BuildIndex.
 */
#include "forms/adapt/text_pos_search.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <utility>

#include "core/tools/bounded_levenshtein.h"
#include "core/tunables/tunable.h"

namespace velmora::TextPosSearch {

// BuildIndex copies the segment size and the lsdir limits into the engine, so a change to them
// acts from the next BuildIndex on. The two text limits are read at each AllowedDistance call.
INT_THRESHOLD textpossearch_segment_dim("textpossearch_segment_dim", 32);
INT_THRESHOLD textpossearch_text_maxlvdist("textpossearch_text_maxlvdist", 5);
DOUBLE_THRESHOLD textpossearch_text_minlvmatchquality("textpossearch_text_minlvmatchquality", 0.8);
DOUBLE_THRESHOLD textpossearch_lsdir_in_xinc_mult("textpossearch_lsdir_in_xinc_mult", 0.1);
// Despite its name this works as an upper limit: SearchIn takes the smaller of it and the share of
// the probe's width. The y pair works alike.
INT_THRESHOLD textpossearch_lsdir_in_xinc_min("textpossearch_lsdir_in_xinc_min", 20);
DOUBLE_THRESHOLD textpossearch_lsdir_in_yinc_mult("textpossearch_lsdir_in_yinc_mult", 0.1);
INT_THRESHOLD textpossearch_lsdir_in_yinc_min("textpossearch_lsdir_in_yinc_min", 20);
INT_THRESHOLD textpossearch_lsdir_up_xdiffmax("textpossearch_lsdir_up_xdiffmax", 80);
INT_THRESHOLD textpossearch_lsdir_left_ydiffmax("textpossearch_lsdir_left_ydiffmax", 120);
INT_THRESHOLD textpossearch_lsdir_right_xdiffmax("textpossearch_lsdir_right_xdiffmax", 80);
INT_THRESHOLD textpossearch_lsdir_right_ydiffmax("textpossearch_lsdir_right_ydiffmax", 60);
// A text must be longer than this to count as unique, so with 8 the shortest one has 9 units.
INT_THRESHOLD textpossearch_findexact_tminlen("textpossearch_findexact_tminlen", 8);

namespace {

constexpr char16_t kBlank = u' ';
constexpr char16_t kColon = u':';
// Boxes that share more than this part of the larger one stand for the same word.
constexpr double kSameBoxShare = 0.9;
// A probe this close to square, such as a check box, also looks to its right.
constexpr double kSquareLow = 0.8, kSquareHigh = 1.2;

// The check on both sides keeps a doubly inverted rectangle from yielding a positive area.
int Area(int left, int top, int right, int bottom) {
  return left < right && top < bottom ? (right - left) * (bottom - top) : 0;
}

// Measured against the larger box, so a small box inside a big one does not pass. Two boxes of 100
// by 20 shifted by 5 share 1900 of 2000 and pass; shifted by 12 they share 1760, below the 1800
// needed.
bool SameBox(const TextPosWord& a, const TextPosWord& b) {
  const int left = std::max(a.left, b.left), top = std::max(a.top, b.top);
  const int right = std::min(a.right, b.right), bottom = std::min(a.bottom, b.bottom);
  // Boxes that merely touch share nothing. Words without a box, all sides -1, end here too.
  if (left >= right || top >= bottom) return false;
  const double shared = static_cast<double>(right - left) * (bottom - top);
  const double larger =
      std::max<double>(Area(a.left, a.top, a.right, a.bottom), Area(b.left, b.top, b.right, b.bottom));
  return shared > kSameBoxShare * larger;
}

// The words of one text class: the one whose text is ordinally smaller reads as the other within its budget.
bool SameClass(const TextPosWord& a, const TextPosWord& b) {
  if (a.text == b.text) return true;
  // Matches spends the budget of its first argument, so ordering the pair by text gives the same
  // answer whichever way round it comes. Both words need allowedDistance set beforehand.
  const TextPosWord& smaller = a.text < b.text ? a : b;
  const TextPosWord& larger = a.text < b.text ? b : a;
  return Matches(smaller, larger.text);
}

double Distance(int x0, int y0, int x1, int y1) {
  const int dx = x1 - x0, dy = y1 - y0;
  return std::sqrt(static_cast<double>(dx * dx + dy * dy));
}

// Distance to the nearest point of the segment, 0 for a point inside it. For a segment spanning 32
// to 63 both ways, the point (20, 40) is clamped to (32, 40) and lies 12 away.
double DistanceToSegment(int x, int y, const TextPosSegment& segment) {
  const int nearest_x = std::clamp(x, segment.rect.left, segment.rect.right);
  const int nearest_y = std::clamp(y, segment.rect.top, segment.rect.bottom);
  return Distance(x, y, nearest_x, nearest_y);
}

void Offer(TextPosNeighbours& result, TextPosDirection direction, const TextPosWord* word, double distance) {
  // Strictly nearer, so among equally distant words the one offered first stays.
  if (distance < result.distances[direction]) {
    result.distances[direction] = distance;
    result.words[direction] = word;
  }
}

}  // namespace

void TextPosWord::AddLetters(const LETTER* letters, int count) {
  // May be called repeatedly to extend a word; the first letter of the first non-empty call stays,
  // even if it is a blank, and supplies the word's base line.
  if (text.empty() && count > 0) firstLetter = letters[0];
  for (int i = 0; i < count; ++i) {
    const LETTER& letter = letters[i];
    text.push_back(letter.code);
    // A blank counts in the text and so in the edit budget, but does not widen the box.
    if (letter.code == kBlank) continue;
    const int letter_right = letter.left + letter.width, letter_bottom = letter.top + letter.height;
    if (left == kNoBox && top == kNoBox && right == kNoBox && bottom == kNoBox) {
      left = letter.left, top = letter.top, right = letter_right, bottom = letter_bottom;
    } else {
      left = std::min<int>(left, letter.left);
      top = std::min<int>(top, letter.top);
      right = std::max(right, letter_right);
      bottom = std::max(bottom, letter_bottom);
    }
  }
}

int AllowedDistance(int length) {
  // Rounds to the nearest whole edit, then caps. With 0.8 and 5, length 2 gives 0.9 and so 0
  // edits, length 10 gives 2, and length 30 would give 6 but is held at 5.
  const int by_quality = static_cast<int>((1 - textpossearch_text_minlvmatchquality) * length + 0.5);
  return std::min(by_quality, static_cast<int>(textpossearch_text_maxlvdist));
}

bool Matches(const TextPosWord& word, std::u16string_view text) {
  int covered = 0;
  const int length = static_cast<int>(text.size());
  const int distance = DC::BoundedLevenshtein(word.text.data(), static_cast<int>(word.text.size()), text.data(), length,
                                              0, word.allowedDistance, &covered);
  // Units of the text beyond the covered part count as one edit each, so a text that merely starts
  // like the word does not pass for free.
  return distance + std::max(length - covered, 0) <= word.allowedDistance;
}

const TextPosSynonymGroups& TextPosSynonymGroups::Get() {
  static const TextPosSynonymGroups groups;
  return groups;
}

TextPosSynonymGroups::TextPosSynonymGroups() {
  groups_ = {{u"Total", u"Sum"}};
  // Maps each member to its group's number; a text listed in two groups would keep the first.
  for (size_t g = 0; g < groups_.size(); ++g)
    for (const std::u16string& member : groups_[g]) index_.emplace(member, g);
}

// The lookup is exact, with no edit budget and no case folding. The pointer stays good because the
// groups do not change after construction.
const std::vector<std::u16string>* TextPosSynonymGroups::GroupOf(const std::u16string& text) const {
  const auto found = index_.find(text);
  return found == index_.end() ? nullptr : &groups_[found->second];
}

void TextPosSearchEngine::Reset(int page_width, int page_height) {
  width_ = page_width;
  height_ = page_height;
  // Until BuildIndex sets a column count, SegmentIndex answers -1 and FindNeighbours finds
  // nothing.
  columns_ = -1;
  rows_ = 0;
  words_.clear();
  segments_.clear();
  extraWords_.clear();
  uniqueTexts_.clear();
  duplicateTexts_.clear();
  classes_.clear();
}

// Replaces the vector's contents, which leaves pointers from an earlier BuildIndex stale until it
// runs again.
void TextPosSearchEngine::SetWords(const std::vector<TextPosWord>& page_words) { words_ = page_words; }

// The vector may move its words as it grows, so use the returned pointer before the next AddWord.
TextPosWord* TextPosSearchEngine::AddWord(const TextPosWord& word) { return &words_.emplace_back(word); }

// Extra words enter neither classes nor segments, so the searches do not return them.
TextPosWord* TextPosSearchEngine::AddExtraWord(const TextPosWord& word) { return &extraWords_.emplace_back(word); }

int TextPosSearchEngine::SegmentIndex(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || columns_ <= 0) return -1;
  // Segments are stored row by row. On a page 100 wide with segments of 32 there are 4 columns,
  // and the point (70, 40) falls in column 2 of row 1, index 6.
  return (y / segmentSize_) * columns_ + x / segmentSize_;
}

const TextPosSegment* TextPosSearchEngine::SegmentAt(int column, int row) const {
  // Null past the grid's edge is what stops the walks of the directional searches.
  if (column < 0 || row < 0 || column >= columns_ || row >= rows_) return nullptr;
  return &segments_[static_cast<size_t>(row) * columns_ + column];
}

// Tries the classes in order and compares with each key alone, so a word can resemble a member of
// a class without belonging to it.
const TextPosSearchEngine::TextClass* TextPosSearchEngine::FindClass(const TextPosWord& word) const {
  const auto found =
      std::ranges::find_if(classes_, [&](const TextClass& text_class) { return SameClass(word, *text_class.key); });
  return found == classes_.end() ? nullptr : &*found;
}

TextPosSearchEngine::TextClass* TextPosSearchEngine::FindClass(const TextPosWord& word) {
  return const_cast<TextClass*>(std::as_const(*this).FindClass(word));
}

void TextPosSearchEngine::BuildIndex() {
  // Emptying the map also makes the next exact FindWord rebuild it from the current words.
  uniqueTexts_.clear();
  classes_.clear();
  // At least 1, as the size is a divisor below and in SegmentIndex.
  segmentSize_ = std::max(1, static_cast<int>(textpossearch_segment_dim));
  inXMultiplier_ = textpossearch_lsdir_in_xinc_mult;
  inXCap_ = textpossearch_lsdir_in_xinc_min;
  inYMultiplier_ = textpossearch_lsdir_in_yinc_mult;
  inYCap_ = textpossearch_lsdir_in_yinc_min;
  upXLimit_ = textpossearch_lsdir_up_xdiffmax;
  leftYLimit_ = textpossearch_lsdir_left_ydiffmax;
  rightXLimit_ = textpossearch_lsdir_right_xdiffmax;
  rightYLimit_ = textpossearch_lsdir_right_ydiffmax;

  // Rounds up so that a partial last segment still gets a column: width 100 with size 32 gives 4
  // columns, the last reaching to 127, past the page.
  columns_ = (std::max(width_, 0) + segmentSize_ - 1) / segmentSize_;
  rows_ = (std::max(height_, 0) + segmentSize_ - 1) / segmentSize_;
  segments_.assign(static_cast<size_t>(rows_) * columns_, {});
  for (int row = 0; row < rows_; ++row)
    for (int column = 0; column < columns_; ++column)
      segments_[static_cast<size_t>(row) * columns_ + column].rect = {column * segmentSize_, row * segmentSize_,
                                                                      column * segmentSize_ + segmentSize_ - 1,
                                                                      row * segmentSize_ + segmentSize_ - 1};

  for (TextPosWord& word : words_) {
    // Must come before FindClass, which compares texts within this budget.
    word.allowedDistance = AllowedDistance(static_cast<int>(word.text.size()));
    if (TextClass* text_class = FindClass(word)) {
      text_class->members.push_back(&word);
      // The size is taken after the word joined, so the second member gets 2 and the rank 1 is not
      // given out.
      word.rank = static_cast<int>(text_class->members.size());
    } else {
      classes_.push_back({&word, {&word}});
      word.rank = 0;
    }
    // A word is filed under two points on its base line, its left end and its right end. An end
    // beyond the page's sides is not filed, though the word still belongs to its text class.
    const int base_line = word.BaseLine();
    if (word.left >= 0 && word.left < width_ && base_line < height_)
      segments_[SegmentIndex(word.left, base_line)].leftEnds.push_back(&word);
    if (word.right >= 0 && word.right < width_ && base_line < height_)
      segments_[SegmentIndex(word.right, base_line)].rightEnds.push_back(&word);
  }
}

void TextPosSearchEngine::BuildUniqueTextIndex() {
  // Expects uniqueTexts_ to be empty, as after BuildIndex or Reset; otherwise texts from an
  // earlier run would count as duplicates of themselves.
  duplicateTexts_.clear();
  for (TextPosWord& word : words_) {
    if (static_cast<int>(word.text.size()) <= textpossearch_findexact_tminlen) continue;
    if (!uniqueTexts_.emplace(word.text, &word).second) duplicateTexts_.insert(word.text);
  }
  // Duplicates are removed after the loop: erased at once, a text seen three times would come back
  // as unique at its third word.
  for (const std::u16string& text : duplicateTexts_) uniqueTexts_.erase(text);
}

const TextPosWord* TextPosSearchEngine::FindWord(const TextPosWord& query, bool exact) {
  if (exact) {
    // Built on the first exact query, since other queries do not need it.
    if (uniqueTexts_.empty() && !words_.empty()) BuildUniqueTextIndex();
    const auto found = uniqueTexts_.find(query.text);
    return found == uniqueTexts_.end() ? nullptr : found->second;
  }
  std::u16string stripped = query.text;
  // A closing colon is set aside for the synonym lookup and put back for the comparison, so
  // "Total:" also finds "Sum:".
  const bool colon = !stripped.empty() && stripped.back() == kColon;
  if (colon) stripped.pop_back();
  const std::vector<std::u16string>* synonyms = TextPosSynonymGroups::Get().GroupOf(stripped);
  for (const TextPosWord& word : words_) {
    // The rank tells repeated texts apart. When the query comes from another engine, TakeRanksFrom
    // is what brings the two numberings together.
    if (word.rank != query.rank) continue;
    if (Matches(word, query.text)) return &word;
    if (!synonyms) continue;
    for (const std::u16string& other : *synonyms)
      if (other != stripped && Matches(word, colon ? other + kColon : other)) return &word;
  }
  return nullptr;
}

const TextPosWord* TextPosSearchEngine::FindOrAddWord(const TextPosWord& query) {
  TextPosWord copy = query;
  // The copy needs a budget of its own, because FindClass may spend it instead of the key's.
  copy.rank = 0;
  copy.allowedDistance = AllowedDistance(static_cast<int>(copy.text.size()));
  const TextClass* text_class = FindClass(copy);
  if (!text_class) return AddExtraWord(copy);
  // The key is tried first; in a class of one there is no other member to try, and the answer is
  // null.
  if (SameBox(*text_class->key, copy)) return text_class->key;
  if (text_class->members.size() < 2) return nullptr;
  // Goes through all words rather than the members, as a word near to this text may have joined an
  // earlier class.
  for (const TextPosWord& word : words_)
    if (Matches(word, copy.text) && SameBox(word, copy)) return &word;
  return nullptr;
}

// The scale turns this engine's pixels into those of `other`; both engines must have been indexed.
void TextPosSearchEngine::TakeRanksFrom(const TextPosSearchEngine& other, const ResolutionScale& scale) {
  const auto round = [](double value) { return static_cast<int>(value + 0.5); };
  for (const TextClass& text_class : classes_) {
    const TextClass* theirs = other.FindClass(*text_class.key);
    // A text that occurs once in `other` leaves nothing to choose between, so the ranks here stay
    // as they are.
    if (!theirs || theirs->members.size() < 2) continue;
    for (TextPosWord* word : text_class.members) {
      // Twice the centre, from edges rounded one by one: 100 and 141 at scale 1.5 give 150 + 212 =
      // 362, so the centre is 181.
      const int centre_x2 = round(word->left * scale.x) + round(word->right * scale.x);
      const int centre_y2 = round(word->top * scale.y) + round(word->bottom * scale.y);
      const TextPosWord* nearest = nullptr;
      double nearest_distance = 0;
      for (const TextPosWord* candidate : theirs->members) {
        const int dx = (candidate->left + candidate->right) / 2 - centre_x2 / 2;
        const int dy = (candidate->top + candidate->bottom) / 2 - centre_y2 / 2;
        const double distance = std::sqrt(static_cast<double>(dx * dx + dy * dy));
        if (!nearest || distance < nearest_distance) nearest = candidate, nearest_distance = distance;
      }
      // Words whose rank is not replaced keep their old previousRank. Two words may take the same
      // rank if one candidate is nearest to both.
      word->previousRank = word->rank;
      word->rank = nearest->rank;
    }
  }
}

void TextPosSearchEngine::FindNeighbours(const RECT& probe, TextPosNeighbours& result) const {
  // Distances already in the result are kept and act as bounds, so a result used for an earlier
  // probe needs its Reset first.
  result.probe = probe;
  if (SegmentIndex(probe.left, probe.top) < 0) return;
  const int column = probe.left / segmentSize_, row = probe.top / segmentSize_;
  SearchIn(probe, column, row, result);
  SearchUp(probe, column, row, result);
  SearchLeft(probe, column, row, result);
  // Both limits are exclusive: 24 by 25 gives 0.96 and looks right, 20 by 25 gives 0.8 and does
  // not.
  const double ratio = static_cast<double>(probe.right - probe.left) / (probe.bottom - probe.top);
  if (ratio > kSquareLow && ratio < kSquareHigh) SearchRight(probe, column, row, result);
}

void TextPosSearchEngine::SearchIn(const RECT& probe, int column, int row, TextPosNeighbours& result) const {
  const int x = probe.left, y = probe.top;
  // With 0.1 and 20, a probe 100 wide grows by 10 on each side, and one 300 wide by 20 instead of
  // 30.
  const int x_grow = std::min(inXCap_, static_cast<int>((probe.right - probe.left) * inXMultiplier_));
  const int y_grow = std::min(inYCap_, static_cast<int>((probe.bottom - probe.top) * inYMultiplier_));
  const int window_left = std::max(probe.left - x_grow, 0), window_right = std::min(probe.right + x_grow, width_ - 1);
  const int window_top = std::max(probe.top - y_grow, 0), window_bottom = std::min(probe.bottom + y_grow, height_ - 1);
  if (window_left > window_right || window_top > window_bottom) return;
  const int c0 = window_left / segmentSize_, c1 = window_right / segmentSize_;
  const int r0 = window_top / segmentSize_, r1 = window_bottom / segmentSize_;

  const auto visit = [&](int c, int r) {
    const TextPosSegment* segment = SegmentAt(c, r);
    // Words are filed under the very point that Offer measures to here, so no word in a segment
    // can be nearer than the segment itself.
    if (!segment || DistanceToSegment(x, y, *segment) > result.distances[In]) return;
    if (segment->rect.left > probe.right || segment->rect.right < probe.left || segment->rect.bottom < probe.top)
      return;
    for (const TextPosWord* word : segment->leftEnds)
      if (word->right >= probe.left && word->left <= probe.right && word->bottom >= probe.top)
        Offer(result, In, word, Distance(x, y, word->left, word->BaseLine()));
  };
  // From the probe's own segment outwards, so that a near word bounds the rest early.
  const auto visit_row = [&](int r) {
    for (int c = column; c <= c1; ++c) visit(c, r);
    for (int c = c0; c < column; ++c) visit(c, r);
  };
  for (int r = row; r <= r1; ++r) visit_row(r);
  for (int r = r0; r < row; ++r) visit_row(r);
}

namespace {

// Walks a line of segments from a start and spreads sideways from each: along the line while `open` allows it (the
// first closed segment ends everything), sideways on both sides until each side meets a closed segment.
void WalkAndSpread(int start, int end, int step, const std::function<const TextPosSegment*(int, int)>& at,
                   const std::function<bool(const TextPosSegment&)>& open,
                   const std::function<void(const TextPosSegment&)>& scan) {
  // The end is included: from 3 to 0 by -1 visits 3, 2, 1 and 0. `open` is asked anew for each
  // segment, so a word just scanned can already close the next one.
  for (int along = start; along != end + step; along += step) {
    const TextPosSegment* segment = at(along, 0);
    if (!segment || !open(*segment)) return;
    scan(*segment);
    bool forward_open = true, backward_open = true;
    for (int k = 1; forward_open || backward_open; ++k) {
      for (const int side : {k, -k}) {
        // Each side closes on its own and opens again at the next step along the line.
        bool& side_open = side > 0 ? forward_open : backward_open;
        if (!side_open) continue;
        const TextPosSegment* beside = at(along, side);
        if (!beside || !open(*beside)) {
          side_open = false;
          continue;
        }
        scan(*beside);
      }
    }
  }
}

}  // namespace

void TextPosSearchEngine::SearchUp(const RECT& probe, int column, int row, TextPosNeighbours& result) const {
  const int x = probe.left, y = probe.top;
  const auto at = [&](int r, int side) { return SegmentAt(column + side, r); };
  // Tests whole segments; the words are tested again in `scan`, because a segment may reach past
  // the limit. With x at 200 and a limit of 80, left ends from 120 to 280 count.
  const auto open = [&](const TextPosSegment& segment) {
    return DistanceToSegment(x, y, segment) <= result.distances[Up] && segment.rect.left <= x + upXLimit_ &&
           segment.rect.right >= x - upXLimit_;
  };
  const auto scan = [&](const TextPosSegment& segment) {
    for (const TextPosWord* word : segment.leftEnds)
      if (std::abs(x - word->left) <= upXLimit_) Offer(result, Up, word, Distance(x, y, word->left, word->BaseLine()));
  };
  WalkAndSpread(row, 0, -1, at, open, scan);
}

void TextPosSearchEngine::SearchLeft(const RECT& probe, int column, int row, TextPosNeighbours& result) const {
  const int x = probe.left, y = probe.top;
  // Here the walk goes over columns and the sideways spread over rows, the reverse of SearchUp.
  const auto at = [&](int c, int side) { return SegmentAt(c, row + side); };
  const auto open = [&](const TextPosSegment& segment) {
    return DistanceToSegment(x, y, segment) <= result.distances[Left] && segment.rect.top <= y + leftYLimit_ &&
           segment.rect.bottom >= y - leftYLimit_;
  };
  const auto scan = [&](const TextPosSegment& segment) {
    // Uses right ends, since the gap to a word on the left starts at its right edge.
    for (const TextPosWord* word : segment.rightEnds)
      if (std::abs(y - word->BaseLine()) <= leftYLimit_)
        Offer(result, Left, word, Distance(x, y, word->right, word->top));
  };
  WalkAndSpread(column, 0, -1, at, open, scan);
}

void TextPosSearchEngine::SearchRight(const RECT& probe, int column, int row, TextPosNeighbours& result) const {
  const int x = probe.left, y = probe.top, x2 = probe.right;
  const auto at = [&](int c, int side) { return SegmentAt(c, row + side); };
  const auto open = [&](const TextPosSegment& segment) {
    return DistanceToSegment(x, y, segment) <= result.distances[Right] && segment.rect.top <= y + rightYLimit_ &&
           segment.rect.bottom >= y - rightYLimit_ && segment.rect.left <= x2 + rightXLimit_ &&
           segment.rect.right >= x2;
  };
  const auto scan = [&](const TextPosSegment& segment) {
    // The distance starts at the probe's right edge, not at its left one as in the other searches.
    for (const TextPosWord* word : segment.leftEnds)
      if (std::abs(y - word->BaseLine()) <= rightYLimit_ && word->left - x2 <= rightXLimit_)
        Offer(result, Right, word, Distance(x2, y, word->left, word->top));
  };
  WalkAndSpread(column, columns_ - 1, 1, at, open, scan);
}

}  // namespace velmora::TextPosSearch
