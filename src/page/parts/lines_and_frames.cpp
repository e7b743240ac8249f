// The rule lines and frames of a page: those detected, which the page file stores, and those that the host gives.
#include "page/coordinates/truncate.h"
#include "page/parts/first_use.h"
#include "page/refusal.h"

namespace velmora {
namespace {

// Index -1 has two meanings: insertion takes it as "at the end", deletion as "everything".
constexpr int kAppend = -1;
constexpr int kAllItems = -1;
constexpr char kBadLineIndex[] = "Line index is not valid - API_PARAMETER_ERR\n";
constexpr char kBadFrameIndex[] = "Frame index is not valid - API_PARAMETER_ERR\n";

// Null for an index outside the list. The pointer goes stale once the vector grows or shrinks.
template <class Item>
Item* ItemAt(std::vector<Item>& items, int i) {
  return i >= 0 && i < std::ssize(items) ? &items[i] : nullptr;
}

// With three items, 0 to 3 are valid positions and 3 appends just as -1 does; 4 is refused and
// leaves the list as it was.
template <class Item>
bool InsertItem(std::vector<Item>& items, int i, const Item& item, const char* refusal) {
  if (i < kAppend || i > std::ssize(items)) return Refuse(refusal);
  items.insert(i == kAppend ? items.end() : items.begin() + i, item);
  return true;
}

template <class Item>
bool DeleteItem(std::vector<Item>& items, int i, const char* refusal) {
  if (i == kAllItems) {
    items = {};
    return true;
  }
  if (!ItemAt(items, i)) return Refuse(refusal);
  items.erase(items.begin() + i);
  return true;
}

// A list that is read from the page file on first use, and whose changes are marked.
template <class Item>
struct DetectedList {
  // Holds references into the page, so it is made afresh for one call and not kept.
  const CPage& page;
  std::vector<Item>& items;
  uint32_t not_loaded;
  uint32_t changed;
  RECERR (*load)(CPage&);
  const char* refusal;

  // An empty list was either never read or really has no items; the not_loaded mark tells
  // LoadOnFirstUse which. A list with items skips that check.
  std::vector<Item>& Loaded() const {
    if (items.empty()) LoadOnFirstUse(page, not_loaded, changed, load);
    return items;
  }

  void Mark() const { OnPartReplaced(page, not_loaded, changed); }

  bool Insert(int i, const Item& item) const {
    // The lock is taken again inside Loaded when the list must first be read, so PageLock has to
    // allow nesting on one thread.
    const PageLock lock(page);
    // A refused item returns before Mark, so the page does not count as changed.
    if (!InsertItem(Loaded(), i, item, refusal)) return false;
    Mark();
    return true;
  }

  void Set(int i, const Item& item) const {
    const PageLock lock(page);
    // An index outside the list is ignored without a refusal, unlike in Insert and Delete.
    if (Item* target = ItemAt(Loaded(), i)) {
      *target = item;
      Mark();
    }
  }

  // All are dropped without being read.
  bool Delete(int i) const {
    const PageLock lock(page);
    // Already read and empty: there is nothing to delete, so no change is marked. If the list is
    // still unread, the code goes on, because Mark must clear not_loaded or the stored items would
    // come back on the next use.
    if (i == kAllItems && items.empty() && !page.GetLoaded(not_loaded)) return true;
    if (!DeleteItem(i == kAllItems ? items : Loaded(), i, refusal)) return false;
    Mark();
    return true;
  }
};

DetectedList<RLINE> LinesOf(const CPage& page) {
  return {page,
          page.State().parts.lines,
          NotLoaded::kLines,
          Changed::kLines,
          [](CPage& stored) { return stored.LoadLines(); },
          kBadLineIndex};
}

DetectedList<CELL_INFO> FramesOf(const CPage& page) {
  return {page,
          page.State().parts.frames,
          NotLoaded::kFrames,
          Changed::kFrames,
          [](CPage& stored) { return stored.LoadFrames(); },
          kBadFrameIndex};
}

}  // namespace

// The span, like the pointer from Line, refers to the vector's own storage, so inserting or
// deleting lines can invalidate it.
std::span<RLINE> CPage::Lines() const { return LinesOf(*this).Loaded(); }
int CPage::LineCount() const { return static_cast<int>(Lines().size()); }
RLINE* CPage::Line(int i) const { return ItemAt(LinesOf(*this).Loaded(), i); }
bool CPage::InsertLine(int i, const RLINE& line) { return LinesOf(*this).Insert(i, line); }
void CPage::SetLine(int i, const RLINE& line) { LinesOf(*this).Set(i, line); }
bool CPage::DeleteLine(int i) { return LinesOf(*this).Delete(i); }

void CPage::AttachLines(CPage* source) {
  if (!source || source == this) return;
  const PageLock lock(*this);
  // Moves the lines instead of copying them. Loaded must run before the source is marked, since
  // Mark clears not_loaded and the source's stored lines would then never be read.
  state_->parts.lines = std::exchange(LinesOf(*source).Loaded(), {});
  // The source is marked too: its list is now empty, and its page file must not supply the old
  // lines again.
  LinesOf(*source).Mark();
  LinesOf(*this).Mark();
}

void CPage::TransformLines(double factor) {
  for (RLINE& line : Lines()) {
    line.x1 = RoundCoordinate(line.x1 * factor);
    line.y1 = RoundCoordinate(line.y1 * factor);
    line.x2 = RoundCoordinate(line.x2 * factor);
    line.y2 = RoundCoordinate(line.y2 * factor);
  }
}

std::span<CELL_INFO> CPage::Frames() const { return FramesOf(*this).Loaded(); }
int CPage::FrameCount() const { return static_cast<int>(Frames().size()); }
CELL_INFO* CPage::Frame(int i) const { return ItemAt(FramesOf(*this).Loaded(), i); }
bool CPage::InsertFrame(int i, const CELL_INFO& frame) { return FramesOf(*this).Insert(i, frame); }
void CPage::SetFrame(int i, const CELL_INFO& frame) const { FramesOf(*this).Set(i, frame); }
bool CPage::DeleteFrame(int i) { return FramesOf(*this).Delete(i); }

// The host's lines follow the same index rules as the detected ones, but nothing is read on first
// use and no change is marked; the vector in the page state is all there is.
std::span<const RLINE> CPage::UserLines() const { return state_->user_lines; }

bool CPage::InsertUserLine(int i, const RLINE& line) {
  const PageLock lock(*this);
  return InsertItem(state_->user_lines, i, line, kBadLineIndex);
}

void CPage::SetUserLine(int i, const RLINE& line) const {
  const PageLock lock(*this);
  if (RLINE* target = ItemAt(state_->user_lines, i)) *target = line;
}

bool CPage::DeleteUserLine(int i) {
  const PageLock lock(*this);
  return DeleteItem(state_->user_lines, i, kBadLineIndex);
}

std::span<const CELL_INFO> CPage::UserFrames() const { return state_->user_frames; }

bool CPage::InsertUserFrame(int i, const CELL_INFO& frame) {
  const PageLock lock(*this);
  return InsertItem(state_->user_frames, i, frame, kBadFrameIndex);
}

void CPage::SetUserFrame(int i, const CELL_INFO& frame) const {
  const PageLock lock(*this);
  if (CELL_INFO* target = ItemAt(state_->user_frames, i)) *target = frame;
}

bool CPage::DeleteUserFrame(int i) {
  const PageLock lock(*this);
  return DeleteItem(state_->user_frames, i, kBadFrameIndex);
}

}  // namespace velmora
