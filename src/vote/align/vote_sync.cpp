/*
 * Links the objects of two results by where their rectangles lie, walking each side in turn.
 * Syncronize runs the whole course: Initialize drops the old state and cuts both results into
 * lines, then OneWaySync goes through one side while FindSyncLines picks the other side's lines
 * that meet the current one and FindMatchLineObjs links objects in them. These steps read
 * direction_ to know which side is walked, so it has to be set before them. SyncronizeFrom, Append
 * and AppendLinkedPair instead extend the link arrays piece by piece after Initialize.
 */
#include "vote/align/vote_sync.h"

#include <algorithm>
#include <climits>

#include "vote/align/merge_views.h"
#include "vote/results/vote_result.h"
#include "vote/vote_error.h"

namespace velmora {

namespace {

// Two objects of different zones count as the same only when they cover this share (in percent) of the larger.
constexpr uint64_t kVeryMatchedPercent = 80;
// The least overlap, in pixels, that is_overlapped asks for in each direction (less for thinner boxes).
constexpr int64_t kMinOverlap = 3;

uint64_t IntersectionArea(const CVRect& a, const CVRect& b) {
  CVRect cut;
  return cut.Intersect(a, b) ? cut.Area() : 0;
}

// Every overlap test asks the boxes to intersect, and most objects of a line lie beside the one matched: those that
// share no column with it are passed over before the dearer tests.
bool ShareColumns(const CVRect& a, const CVRect& b) { return std::max(a.left, b.left) < std::min(a.right, b.right); }

// Lines of fewer objects are walked whole: ordering them by left edge would cost more than it saves.
constexpr int kIndexedLineLength = 24;
// A line is ordered once it has been looked into this often in one linking round, so that re-linking a few objects
// does not pay for ordering the lines they meet.
constexpr int kUnorderedLookups = 2;
// Objects up to this multiple of the mean width of a line's objects are looked for by their left edge; the wider ones,
// such as a space across a gap between columns, are tested one by one.
constexpr uint32_t kNarrowWidthFactor = 2;

// Multiplying by 100 keeps the comparison in whole numbers. The bound is strict: with a larger
// area of 100, a cut of 80 gives 8000 > 8000 and fails, while 81 passes.
bool CoversMostOf(const CVRect& a, const CVRect& b) {
  return IntersectionArea(a, b) * 100 > kVeryMatchedPercent * std::max(a.Area(), b.Area());
}

}  // namespace

// Half-area overlap is the test until SetOverlapTest replaces it. Free leaves the choice alone, so
// it also holds for later alignments.
CVoteSync::CVoteSync() : overlap_(&CVoteSync::is_half_area_overlapped) {}

// Defined here because the header only forward-declares the view classes, and their unique_ptr
// members need the complete types to destroy them.
CVoteSync::~CVoteSync() = default;

// The halving rounds down: when the smaller box has area 9, a cut of 4 is enough.
bool CVoteSync::is_half_area_overlapped(const CVRect& a, const CVRect& b) {
  CVRect cut;
  if (!cut.Intersect(a, b)) return false;
  return cut.Area() >= std::min(a.Area(), b.Area()) / 2;
}

// A box thinner than kMinOverlap lowers the demand to its own size, or it could never match: one 2
// pixels wide needs a cut 2 wide, a wider pair needs 3.
bool CVoteSync::is_overlapped(const CVRect& a, const CVRect& b) {
  CVRect cut;
  if (!cut.Intersect(a, b)) return false;
  return cut.Width() >= std::min(kMinOverlap, std::min(a.Width(), b.Width())) &&
         cut.Height() >= std::min(kMinOverlap, std::min(a.Height(), b.Height()));
}

// Independent of overlap_, unlike MatchObj, so changing the overlap test does not affect it.
bool CVoteSync::VeryMatchedObj(const CVRect& r, const CVoteObj* o) { return CoversMostOf(r, o->Rect()); }

bool CVoteSync::MatchObj(const CVRect& r, const CVoteObj* o) const { return overlap_(r, o->Rect()); }

// Drops all that depends on the two results, including the views. overlap_, direction_ and
// linkingRound_ keep their values.
void CVoteSync::Free() {
  linksA_.reset();
  linksB_.reset();
  lineStartsA_.SetSize(0);
  lineStartsB_.SetSize(0);
  lineBoxesA_.SetSize(0);
  lineBoxesB_.SetSize(0);
  linesA_ = linesB_ = 0;
  candidateLines_.reset();
  candidates_ = 0;
  lineIndex_.clear();
  currentLine_ = 0;
  objectView_.reset();
  wordView_.reset();
  wordRegionView_.reset();
  a_ = b_ = nullptr;
}

// The order matters: Free clears a_ and b_, so they are set after it, and both FindLines and
// AllocArrs read the results through them.
void CVoteSync::Initialize(const CVoteRes* a, const CVoteRes* b) {
  Free();
  a_ = a;
  b_ = b;
  FindLines();
  AllocArrs();
}

void CVoteSync::Syncronize(const CVoteRes* a, const CVoteRes* b) {
  Initialize(a, b);
  if (a_->GetCount() > 0) {
    direction_ = kAToB;
    ResetMatched();
    OneWaySync(0, a_->GetCount());
  }
  if (b_->GetCount() > 0) {
    direction_ = kBToA;
    ResetMatched();
    OneWaySync(0, b_->GetCount());
  }
  CloseSynchronize();
}

// The last object closes a line even without a line-end flag, so every object belongs to one. Five
// objects with a flag on object 1 alone give the starts 0 and 2. The box begins inside out, with
// the largest left and top and zero right and bottom, so that the first object's edges replace all
// four.
void CVoteSync::FindLinesOf(const CVoteRes* res, CVArray<int, int>& starts, CVArray<CVRect, CVRect&>& boxes,
                            int& lines) {
  starts.SetSize(0);
  boxes.SetSize(0);
  int start = 0;
  CVRect box(UINT32_MAX, UINT32_MAX, 0, 0);
  for (int i = 0; i < res->GetCount(); ++i) {
    const CVRect r = res->GetObj(i).Rect();
    box = CVRect(std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
                 std::max(box.bottom, r.bottom));
    if (res->GetObj(i).EndsLine() || i + 1 == res->GetCount()) {
      starts.Add(start);
      boxes.Add(box);
      start = i + 1;
      box = CVRect(UINT32_MAX, UINT32_MAX, 0, 0);
    }
  }
  lines = starts.GetCount();
}

void CVoteSync::FindLines() {
  FindLinesOf(a_, lineStartsA_, lineBoxesA_, linesA_);
  FindLinesOf(b_, lineStartsB_, lineBoxesB_, linesB_);
  // One buffer serves both directions, hence the larger line count; FindSyncLines can then store
  // every line without a bounds check.
  candidateLines_ = std::make_unique<int[]>(static_cast<size_t>(std::max({linesA_, linesB_, 1})));
  candidates_ = 0;
}

void CVoteSync::AllocArrs() {
  linksA_ = std::make_unique<CVSyncArray>();
  linksA_->Alloc(a_->GetCount());
  linksB_ = std::make_unique<CVSyncArray>();
  linksB_->Alloc(b_->GetCount());
}

// Leaves an inverted, empty range; MatchedOutside recognises INT_MAX as no match at all.
void CVoteSync::ResetMatched() {
  matchedMin_ = INT_MAX;
  matchedMax_ = INT_MIN;
}

void CVoteSync::FindSyncLines(const CVRect* rect) {
  const CVArray<CVRect, CVRect&>& boxes = direction_ == kAToB ? lineBoxesB_ : lineBoxesA_;
  candidates_ = 0;
  for (int line = 0; line < boxes.GetCount(); ++line) {
    CVRect cut;
    if (cut.Intersect(*rect, boxes[line])) candidateLines_[candidates_++] = line;
  }
}

void CVoteSync::OneWaySync(int first, int n) {
  const bool aToB = direction_ == kAToB;
  const CVoteRes* own = aToB ? a_ : b_;
  CVSyncArray* links = aToB ? linksA_.get() : linksB_.get();
  const CVArray<int, int>& starts = aToB ? lineStartsA_ : lineStartsB_;
  const CVArray<CVRect, CVRect&>& boxes = aToB ? lineBoxesA_ : lineBoxesB_;
  const int lines = starts.GetCount();
  // A new round makes all line indexes stale at once without clearing them, so their vectors keep
  // their memory for reuse.
  ++linkingRound_;
  lineIndex_.resize(static_cast<size_t>((aToB ? lineStartsB_ : lineStartsA_).GetCount()));
  currentLine_ = 0;
  for (int line = 0; line < lines && starts[line] <= first; ++line) currentLine_ = line;
  candidates_ = 0;
  if (currentLine_ < lines) FindSyncLines(&boxes[currentLine_]);
  for (int k = first; k < first + n; ++k) {
    // An entry is opened even for an object that finds no partner, which keeps the entries in step
    // with the objects.
    links->OpenEntry();
    FindMatchLineObjs(links, &own->GetObj(k));
    if (own->GetObj(k).EndsLine()) {
      ++currentLine_;
      if (currentLine_ < lines) FindSyncLines(&boxes[currentLine_]);
    }
  }
}

// Splits the line at twice its mean width: widths 10, 10, 10 and 50 have the mean 20, so the limit
// is 40 and only the 50 goes to wide. The range must not be empty, since its length is a divisor;
// the caller comes here only with kIndexedLineLength objects or more.
void CVoteSync::IndexLine(LineIndex& index, int begin, int end) {
  const CVoteRes* other = direction_ == kAToB ? b_ : a_;
  uint64_t widths = 0;
  for (int j = begin; j < end; ++j) widths += static_cast<uint32_t>(other->GetObj(j).Width());
  const uint64_t meanWidth = widths / static_cast<uint64_t>(end - begin);
  index.narrowWidth = static_cast<uint32_t>(std::max<uint64_t>(meanWidth * kNarrowWidthFactor, 1));
  index.narrow.clear();
  index.wide.clear();
  for (int j = begin; j < end; ++j) {
    const CVoteObj& candidate = other->GetObj(j);
    if (static_cast<uint32_t>(candidate.Width()) > index.narrowWidth) {
      index.wide.push_back(j);
    } else {
      index.narrow.emplace_back(static_cast<uint32_t>(candidate.Left()), j);
    }
  }
  // The objects of a line mostly come from left to right already.
  if (!std::is_sorted(index.narrow.begin(), index.narrow.end())) std::sort(index.narrow.begin(), index.narrow.end());
  index.built = true;
}

void CVoteSync::FindColumnSharers(int line, int begin, int end, const CVRect& r) {
  const CVoteRes* other = direction_ == kAToB ? b_ : a_;
  sharing_.clear();
  LineIndex* index = nullptr;
  if (end - begin >= kIndexedLineLength && static_cast<size_t>(line) < lineIndex_.size()) {
    index = &lineIndex_[static_cast<size_t>(line)];
    // An entry from another round may describe the other result's line of the same number, so its
    // count and order are discarded. New entries carry round 0, which linkingRound_ has already
    // left behind.
    if (index->round != linkingRound_) {
      index->round = linkingRound_;
      index->lookups = 0;
      index->built = false;
    }
    if (++index->lookups <= kUnorderedLookups) index = nullptr;
  }
  if (!index) {
    for (int j = begin; j < end; ++j)
      if (ShareColumns(r, other->GetObj(j).Rect())) sharing_.push_back(j);
    return;
  }
  if (!index->built) IndexLine(*index, begin, end);
  // A narrow object that reaches past r's left edge begins less than its widest width before it.
  const uint32_t from = r.left >= index->narrowWidth ? r.left - index->narrowWidth + 1 : 0;
  // INT_MIN sorts before every object number, so objects that begin exactly at from are included.
  // With r.left 100 and narrowWidth 40, from is 61: an object beginning at 60 ends at 100 at the
  // latest and shares no column.
  auto it = std::lower_bound(index->narrow.begin(), index->narrow.end(), std::pair<uint32_t, int>(from, INT_MIN));
  for (; it != index->narrow.end() && it->first < r.right; ++it)
    if (ShareColumns(r, other->GetObj(it->second).Rect())) sharing_.push_back(it->second);
  for (const int j : index->wide)
    if (ShareColumns(r, other->GetObj(j).Rect())) sharing_.push_back(j);
  // Narrow objects were gathered by left edge and wide ones after them; sorting restores object
  // order, as the plain walk gives it.
  if (sharing_.size() > 1) std::sort(sharing_.begin(), sharing_.end());
}

void CVoteSync::FindMatchLineObjs(CVSyncArray* links, const CVoteObj* obj) {
  if (candidates_ == 0) return;
  const CVRect r = obj->Rect();
  // An object without columns shares none with any other.
  if (r.left >= r.right) return;
  const bool aToB = direction_ == kAToB;
  const CVoteRes* own = aToB ? a_ : b_;
  const CVoteRes* other = aToB ? b_ : a_;
  const CVArray<int, int>& starts = aToB ? lineStartsB_ : lineStartsA_;
  // The object's number comes from pointer distance, so obj must point into the walked result's
  // own object array, not to a copy.
  const bool space = own->IsSingleSpace(static_cast<int>(obj - own->GetObjs()));
  for (int c = 0; c < candidates_; ++c) {
    const int line = candidateLines_[c];
    const int end = line + 1 < starts.GetCount() ? starts[line + 1] : other->GetCount();
    FindColumnSharers(line, starts[line], end, r);
    for (const int j : sharing_) {
      const CVoteObj& candidate = other->GetObj(j);
      const bool otherZone = candidate.Zone() != obj->Zone();
      // Across zones the rules are stricter: a single space pairs only with a single space, and
      // two spaces must also cover most of each other. Within one zone the overlap test alone
      // decides.
      if (otherZone && space != other->IsSingleSpace(j)) continue;
      if (!overlap_(r, candidate.Rect())) continue;
      if (otherZone && space && !CoversMostOf(r, candidate.Rect())) continue;
      matchedMin_ = std::min(matchedMin_, j);
      matchedMax_ = std::max(matchedMax_, j);
      links->InsertInCurr(j, static_cast<unsigned>(candidate.Left()), other);
    }
  }
}

void CVoteSync::CloseSynchronize() {
  linksA_->Close(a_->GetCount(), b_->GetCount());
  linksB_->Close(b_->GetCount(), a_->GetCount());
}

// For from 10 and n 3, a largest match of 12 gives 3 > 3 and stays inside; 13 gives 4 > 3 and lies
// outside.
bool CVoteSync::MatchedOutside(int from, int n) const {
  if (matchedMin_ == INT_MAX) return false;
  return matchedMin_ < from || matchedMax_ - from + 1 > n;
}

// The range check is skipped when the other side's range is empty. On false, links already made
// stay in the arrays and the side that failed is not closed, so the caller cannot go on as if
// nothing had been added.
bool CVoteSync::SyncronizeFrom(int fromA, int nA, int fromB, int nB) {
  if (nA > 0) {
    direction_ = kAToB;
    ResetMatched();
    OneWaySync(fromA, nA);
    if (nB > 0 && MatchedOutside(fromB, nB)) return false;
    linksA_->CloseOpen();
  }
  if (nB > 0) {
    direction_ = kBToA;
    ResetMatched();
    OneWaySync(fromB, nB);
    if (nA > 0 && MatchedOutside(fromA, nA)) return false;
    linksB_->CloseOpen();
  }
  return true;
}

void CVoteSync::Append(const CVoteSync& other, int fromA, int nA, int fromB, int nB) {
  // Both shifts are taken before either array grows, because appending to A would change addA. If
  // B already holds 40 entries and fromB is 30, addB is 10 and partner 32 becomes 42.
  const int addB = linksB_->GetUsed() - fromB;
  const int addA = linksA_->GetUsed() - fromA;
  if (nA > 0) {
    linksA_->Append(*other.linksA_, fromA, nA, addB);
    linksA_->CloseOpen();
  }
  if (nB > 0) {
    linksB_->Append(*other.linksB_, fromB, nB, addA);
    linksB_->CloseOpen();
  }
}

void CVoteSync::AppendLinkedPair() {
  // The used counts are the numbers of the next objects. They are read before any entry is opened,
  // and the check throws before either array has changed.
  const int a = linksA_->GetUsed();
  const int b = linksB_->GetUsed();
  if (a >= a_->GetCount() || b >= b_->GetCount()) ThrowVoteErr(VOTE_ARRAYINDEX_INVALID);
  linksA_->OpenEntry();
  linksA_->AppendToCurr(b);
  linksA_->CloseOpen();
  linksB_->OpenEntry();
  linksB_->AppendToCurr(a);
  linksB_->CloseOpen();
}

// Any pointer other than a_ is answered as B; it is not checked.
CVSyncArray* CVoteSync::GetArray(const CVoteRes* res, const CVoteRes** other) const {
  if (res == a_) {
    if (other) *other = b_;
    return linksA_.get();
  }
  if (other) *other = a_;
  return linksB_.get();
}

void CVoteSync::GetLine(const CVoteRes* res, int obj, int* lineStart, int* lineEnd, int* line) const {
  const CVArray<int, int>& starts = GetLineStarts(res);
  const int lines = starts.GetCount();
  int k = lines > 0 && res->GetCount() > 0
              ? std::clamp(static_cast<int>(static_cast<long long>(lines) * obj / res->GetCount()), 0, lines - 1)
              : 0;
  if (starts[k] <= obj) {
    while (k + 1 < lines && starts[k + 1] <= obj) ++k;
  } else {
    while (k > 0 && starts[k] > obj) --k;
  }
  if (lineStart) *lineStart = starts[k];
  if (lineEnd) *lineEnd = k + 1 < lines ? starts[k + 1] : res->GetCount();
  if (line) *line = k;
}

int CVoteSync::GetSyncPairs(int first, int n, const CVoteRes* res, int& count) const {
  const CVSyncArray& links = res == a_ ? *linksB_ : *linksA_;
  const CVSyncArray& own = res == a_ ? *linksA_ : *linksB_;
  const HASH* entries = links.Entries();
  const int* list = links.List();
  if (n > 0) {
    int low = list[entries[first].first];
    int high = low;
    for (int k = entries[first].first; k < entries[first + n].first; ++k) {
      low = std::min(low, list[k]);
      high = std::max(high, list[k]);
    }
    // This is a distance, not a number of objects: partners 7 to 9 return 7 with count 2, and a
    // single partner gives 0.
    count = high - low;
    return low;
  }
  // The run lies between the first partners of the objects before and at first: partners 10 and 14
  // give start 11 and count 3. One linked object within it makes the count 0.
  const int start = first == 0 ? 0 : list[entries[first - 1].first] + 1;
  const int end = list[entries[first].first];
  count = 0;
  if (end > start) {
    bool linked = false;
    for (int k = start; k < end && !linked; ++k) linked = own.HasPartners(k);
    if (!linked) count = end - start;
  }
  return start;
}

// The view is kept and handed out again until Free, so Initialize and Syncronize, which call Free,
// end the life of references obtained earlier. The same holds for the two word views.
CVoteSync::operator CGetVSync&() {
  if (!objectView_) objectView_ = std::make_unique<CGetVSync>(*this);
  return *objectView_;
}

CVoteSync::operator CGetWSync&() {
  if (!wordView_) wordView_ = std::make_unique<CGetWSync>(*this);
  return *wordView_;
}

CVoteSync::operator CGetVWSync&() {
  if (!wordRegionView_) wordRegionView_ = std::make_unique<CGetVWSync>(*this);
  return *wordRegionView_;
}

}  // namespace velmora
