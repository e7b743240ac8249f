// The units, bounds and order of a form page's objects.
#include "geometry/rect.h"
#include "page/form/form_page.h"

namespace velmora {
namespace {

// Pairs compare by top first, and by left where the tops are equal.
std::pair<int, int> TopThenLeft(const CXFFormObject* object) { return {object->rect.top, object->rect.left}; }

// Clips a subtree to the bounds and lets parents grow over their children. A cell or table
// confines its children to its own clipped area; under other types they may stick out as far as
// the bounds reach. On a page from 0 to 1000, a box from 10 to 100 whose child reaches 150 ends at
// 150.
void FitIntoBounds(CXFFormObject& object, const RECT& bounds) {
  if (object.type == OT_GROUP) return;
  object.rect = ClippedTo(object.rect, bounds);
  const RECT inner = object.type == OT_CELL || object.type == OT_TABLE ? object.rect : bounds;
  for (CXFFormObject* child : object.Children()) FitIntoBounds(*child, inner);
  // Comes after the children, which have by now widened this object's own rectangle, so that
  // growth passes on upward.
  if (object.parent) object.parent->rect = BoundingBox(object.parent->rect, object.rect);
}

// Which objects lie within which. Entry 0 holds the top level, entry i what the object with that index encloses.
class EnclosureTree {
 public:
  using Level = std::vector<CXFFormObject*>;

  // Index 0 means no object, hence one entry more than there are objects. Parent links settle the
  // first pass. Boxes without a parent follow by position, since InsertBox takes in what already
  // stands on a level.
  explicit EnclosureTree(const CXFFormPage& page) : levels_(page.Objects().size() + 1), placed_(levels_.size()) {
    for (const auto& object : page.Objects()) {
      if (!object->parent && object->type != OT_BOX) AddSubtree(levels_[0], object.get());
    }
    for (const auto& object : page.Objects()) {
      if (!object->parent && object->type == OT_BOX && !placed_[object->index]) InsertBox(object.get());
    }
  }

  // Without recursion, since boxes may nest to any depth.
  Level Flatten() {
    // A stack, filled in reverse so that a level's first object comes off first, and its content
    // before its neighbour: A holding C, beside B, gives A, C, B.
    Level flat, pending;
    const auto schedule = [&](Level& level) {
      SortIntoLines(level);
      pending.insert(pending.end(), level.rbegin(), level.rend());
    };
    for (schedule(levels_[0]); !pending.empty(); schedule(levels_[flat.back()->index])) {
      flat.push_back(pending.back());
      pending.pop_back();
    }
    return flat;
  }

 private:
  // The mark keeps an object from being listed twice, even where links lead back to it.
  void AddSubtree(Level& level, CXFFormObject* object) {
    if (placed_[object->index]) return;
    placed_[object->index] = true;
    level.push_back(object);
    for (CXFFormObject* child : object->Children()) AddSubtree(levels_[object->index], child);
  }

  // Goes down to the level where no object encloses the box, then moves what lies in the box from
  // there to the box's own level. An outer box inserted late thus still takes in an inner one.
  void InsertBox(CXFFormObject* box) {
    const auto encloses_box = [&](const CXFFormObject* object) { return Inside(object->rect, box->rect); };
    const auto lies_in_box = [&](const CXFFormObject* object) { return Inside(box->rect, object->rect); };
    Level* level = &levels_[0];
    for (Level::iterator outer; (outer = std::ranges::find_if(*level, encloses_box)) != level->end();) {
      level = &levels_[(*outer)->index];
    }
    std::ranges::copy_if(*level, std::back_inserter(levels_[box->index]), lies_in_box);
    std::erase_if(*level, lies_in_box);
    // Added after the moves, or the box would be tested against itself.
    level->push_back(box);
  }

  // An object joins a line when it ends within it, or starts nearer to its predecessor's top than to the line's foot.
  static void SortIntoLines(Level& level) {
    std::ranges::stable_sort(level, {}, TopThenLeft);
    for (auto start = level.begin(), end = start; start != level.end(); start = end) {
      int foot = (*start)->rect.bottom;
      for (++end; end != level.end(); ++end) {
        const RECT& rect = (*end)->rect;
        // With a line from 100 to 120, an object from 105 to 125 joins, as 5 is less than 15. One
        // from 115 to 135 then does not, as 10 is not less than 5. The predecessor is the one by
        // top, because the sort by left waits until the line is complete.
        const bool starts_high = rect.top < foot && rect.top - end[-1]->rect.top < foot - rect.top;
        if (rect.bottom > foot && !starts_high) break;
        foot = std::min(foot, rect.bottom);
      }
      std::ranges::stable_sort(start, end, {}, [](const CXFFormObject* object) { return object->rect.left; });
    }
  }

  std::vector<Level> levels_;
  std::vector<bool> placed_;
};

}  // namespace

// Takes the page from its present units to those of the target. Without positive resolutions on
// both sides it changes nothing.
void CXFFormPage::Convert(FormPageData target) {
  if (std::min({data.resolution.cx, data.resolution.cy, target.resolution.cx, target.resolution.cy}) <= 0) return;
  // An unlimited maximum becomes the converted page size. That needs a converter of its own, and
  // the header size still in old units; the second converter then works with the settled maxima.
  const FormUnitConverter unlimited(data, target);
  if (target.maximum.cx == FormPageData::kUnlimited) target.maximum.cx = unlimited.x.Length(header.size.cx);
  if (target.maximum.cy == FormPageData::kUnlimited) target.maximum.cy = unlimited.y.Length(header.size.cy);

  const FormUnitConverter converter(data, target);
  header.size = target.maximum;
  header.rect = converter.Lengths(header.rect);
  // Objects are visited one by one, so their Convert methods leave children alone.
  for (const auto& object : objects_) object->Convert(converter);
  data = target;
}

void CXFFormPage::ComputeBounds() {
  // In 64 bits, so that the sums cannot wrap before they become coordinates.
  const int64_t left = data.offset.x, top = data.offset.y;
  const RECT page = {FormCoordinate(left), FormCoordinate(top), FormCoordinate(left + data.maximum.cx),
                     FormCoordinate(top + data.maximum.cy)};
  for (const auto& object : objects_) {
    if (!object->parent) FitIntoBounds(*object, page);
  }
  // FitIntoBounds passes over groups, so they grow here, once their members' rectangles are final.
  // The links come last because they compare finished rectangles.
  for (CXFGroupObject* group : ObjectsOf<CXFGroupObject>()) {
    for (const CXFFormObject* member : group->Members()) group->rect = BoundingBox(group->rect, member->rect);
  }
  LinkTextLinesToContainers();
}

void CXFFormPage::LinkTextLinesToContainers() {
  const std::vector<CXFFormObject*> painted = CollectRectObjects();
  for (CXFTextLineObject* line : ObjectsOf<CXFTextLineObject>()) {
    // Null when no painted object encloses the line. Lines without characters keep the container
    // they had.
    if (line->character_count != 0) line->container.Set(FindInnermostObject(painted, line->VisibleBox()));
  }
}

// Puts the first chain found, from a stop with a successor but no predecessor, into reading order.
// Without such a stop, as in a closed ring, nothing changes.
void CXFFormPage::SortTabOrder() {
  const std::vector<CXFTabObject*> all = ObjectsOf<CXFTabObject>();
  const auto first =
      std::ranges::find_if(all, [](CXFTabObject* stop) { return stop->next_tab && !stop->previous_tab; });
  if (first == all.end()) return;

  std::vector<CXFTabObject*> chain;
  std::vector<bool> in_chain(objects_.size() + 1);
  // The marks end the walk where the links run back into the chain.
  for (CXFTabObject* stop = *first; stop && !in_chain[stop->index];) {
    in_chain[stop->index] = true;
    chain.push_back(stop);
    stop = stop->next_tab ? stop->next_tab->As<CXFTabObject>() : nullptr;
  }
  // No lines are formed here: a stop at top 100, left 300 comes before one at top 101, left 20.
  std::ranges::stable_sort(chain, {}, TopThenLeft);
  for (size_t i = 0; i < chain.size(); ++i) {
    chain[i]->previous_tab.Set(i > 0 ? chain[i - 1] : nullptr);
    chain[i]->next_tab.Set(i + 1 < chain.size() ? chain[i + 1] : nullptr);
  }
}

std::vector<CXFFormObject*> CXFFormPage::CollectRectObjects() const {
  std::vector<CXFFormObject*> painted;
  for (const auto& object : objects_) {
    if (object->HasAppearance() && !(object->appearance.flags & APPPARM_BACKCLEAR)) painted.push_back(object.get());
  }
  return painted;
}

std::vector<CXFFormObject*> CXFFormPage::GetObjectsInOrder() const { return EnclosureTree(*this).Flatten(); }

// Null when none encloses the rectangle. Of two that overlap without nesting, the earlier stays.
CXFFormObject* CXFFormPage::FindInnermostObject(std::span<CXFFormObject* const> objects, const RECT& rect) {
  CXFFormObject* innermost = nullptr;
  for (CXFFormObject* object : objects) {
    if (Inside(object->rect, rect) && (!innermost || Inside(innermost->rect, object->rect))) innermost = object;
  }
  return innermost;
}

}  // namespace velmora
