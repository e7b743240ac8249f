#include "layout/order/above_tree.h"

#include "page/page.h"
#include "page/zones/zone.h"

namespace velmora {
namespace {

constexpr RECT kUnderEverything{INT32_MIN, INT32_MAX - 1, INT32_MAX, INT32_MAX};
// A zone beside a picture may reach above or below it by the reach divided by this.
constexpr int kBesideSlackParts = 6;
// A zone that stands above a picture may reach this far into it, as a line's descenders do.
constexpr int kAboveSlack = 5;  // pixels

void Adopt(RODNODE& parent, RODNODE& child) {
  if (child.parent) std::erase(child.parent->children, &child);
  const auto not_left = [&](const RODNODE* sibling) { return sibling->rect.left >= child.rect.left; };
  parent.children.insert(std::ranges::find_if(parent.children, not_left), &child);
  child.parent = &parent;
}

RODNODE* FirstChild(const RODNODE& node) { return node.children.empty() ? nullptr : node.children.front(); }

RECT RodUnionSubtreeBox(const RODNODE& node) {
  RECT box = node.box;
  for (const RODNODE* child : node.children) box = BoundingBox(box, RodUnionSubtreeBox(*child));
  return box;
}

RODNODE* RodFindZoneNode(const std::vector<RODNODE*>& list, int zone) {
  for (auto entry = list.rbegin(); entry != list.rend(); ++entry) {
    if (RODNODE* found = (*entry)->zone == zone ? *entry : RodFindZoneNode((*entry)->children, zone)) return found;
  }
  return nullptr;
}

void RodNumberPostOrder(RODNODE& node, int& counter) {
  for (RODNODE* child : node.children) RodNumberPostOrder(*child, counter);
  node.key = counter++;
}

}  // namespace

AboveTree::AboveTree(const CPage& page, RodNodes& nodes)
    : page_(page),
      nodes_(nodes),
      root_(nodes.emplace_back(RODNODE{.kind = RodKind::kRoot, .rect = kUnderEverything, .box = kUnderEverything})),
      top_level_{&root_} {
  RodBuildTree();
}

// The shadow of a zone is what a reader passes before reaching it: all that is above it or on its left.
bool AboveTree::LiesInShadow(const RODNODE& node, const RODNODE& other) const {
  constexpr int kSlack = 5;
  if (node.box.left >= other.box.left || node.box.top >= other.box.bottom) return false;
  const auto meets = [&](const RECT& shadow) {
    return std::ranges::any_of(page_.OCRZone(node.zone)->Rects(),
                               [&](const RECT& rect) { return IsOverlapRects(rect, shadow); });
  };
  const std::span<const RECT> rects = page_.OCRZone(other.zone)->Rects();
  return meets({0, 0, rects.front().right - kSlack, rects.front().top}) ||
         std::ranges::any_of(rects, [&](const RECT& rect) {
           return meets({0, rect.top, rect.left - kSlack, rect.bottom - (&rect == &rects.back() ? kSlack : 0)});
         });
}

// Whether `upper` comes first and shares columns with `lower`.
bool AboveTree::RodPrecedes(const RODNODE& lower, const RODNODE& upper) const {
  const auto position = [](const RECT& rect) { return std::array{rect.top, rect.left, rect.right}; };
  if (!VerticalMatch(lower.rect, upper.rect) || position(lower.rect) < position(upper.rect)) return false;
  return !(lower.IsZone() && upper.IsZone() && LiesInShadow(lower, upper));
}

bool AboveTree::HasNodeBetween(const RODNODE& upper, const RODNODE& lower) const {
  const int left = std::max(upper.rect.left, lower.rect.left), right = std::min(upper.rect.right, lower.rect.right);
  return std::ranges::any_of(nodes_, [&](const RODNODE& node) {
    const RECT& rect = node.rect;
    return upper.rect.top < rect.top && rect.top < lower.rect.top && rect.left < right && rect.right > left;
  });
}

// Of the nodes right below a node, the leftmost becomes its parent.
void AboveTree::RodBuildTree() {
  for (RODNODE& node : nodes_) {
    node.parent = nullptr;
    node.children.clear();
  }
  for (RODNODE& lower : nodes_) {
    for (RODNODE& upper : nodes_) {
      if (&upper == &lower || (upper.parent && upper.parent->rect.left < lower.rect.left)) continue;
      if (RodPrecedes(lower, upper) && !HasNodeBetween(upper, lower)) Adopt(lower, upper);
    }
  }
  for (RODNODE& node : nodes_) {
    if (&node != &root_ && !node.parent) RodReinsertSubtree(node);
  }
}

// The node lands under the highest node of the leftmost branch that it stands above.
bool AboveTree::RodInsertNode(RODNODE& tree, RODNODE& node) {
  for (RODNODE* child : tree.children) {
    if (RodInsertNode(*child, node)) return true;
  }
  if (!RodPrecedes(tree, node)) return false;
  for (RODNODE* child : tree.children) {
    if (!RodPrecedes(node, *child)) continue;
    node.children.push_back(child);
    child->parent = &node;
  }
  std::erase_if(tree.children, [&](const RODNODE* child) { return child->parent == &node; });
  Adopt(tree, node);
  return true;
}

void AboveTree::RodReinsertSubtree(RODNODE& node) {
  const std::vector<RODNODE*> children = std::exchange(node.children, {});
  node.parent = nullptr;
  RodInsertNode(root_, node);
  for (RODNODE* child : children) RodReinsertSubtree(*child);
}

bool AboveTree::ExtendSecondColumn(const RODNODE& fork, std::span<const RECT> pictures) {
  const RECT& first = fork.children[0]->rect;
  RODNODE* second = fork.children[1];
  while (second && second->rect.bottom > fork.rect.top) second = FirstChild(*second);
  if (!second || RodUnionSubtreeBox(*second).bottom > first.top) return false;

  for (const RODNODE* node = second; node; node = FirstChild(*node)) {
    const RECT& rect = node->rect;
    const auto in_the_way = [&](const RECT& other) {
      return other.left < rect.left && other.right > first.left && other.top < rect.bottom && other.bottom > rect.top;
    };
    // A picture on the left keeps a credit or a column beside it from reaching over it, and over what stands
    // above the picture.
    if (first.left < rect.left &&
        (std::ranges::any_of(nodes_, in_the_way, &RODNODE::rect) || std::ranges::any_of(pictures, in_the_way))) {
      return false;
    }
  }
  for (RODNODE* node = second; node; node = FirstChild(*node)) node->rect.left = first.left;
  return true;
}

void AboveTree::ExtendLeftwards(std::span<const RECT> pictures) {
  bool changed = false;
  for (const RODNODE& node : nodes_) {
    if (!node.children.empty()) continue;
    const RODNODE* fork = node.parent;
    while (fork && fork->children.size() < 2) fork = fork->parent;
    changed |= fork && ExtendSecondColumn(*fork, pictures);
  }
  if (changed) RodBuildTree();
}

RODNODE* AboveTree::Keep(const RODNODE& node) {
  const auto repeats = [&](const RODNODE* top) { return IsDuplicate(*top, node); };
  return std::ranges::any_of(top_level_, repeats) ? nullptr : &nodes_.emplace_back(node);
}

void AboveTree::AddPicture(const RODNODE& node) {
  RODNODE* picture = Keep(node);
  if (!picture) return;
  pictures_.push_back(picture);
  if (std::ranges::none_of(top_level_, [&](RODNODE* top) { return RodInsertNode(*top, *picture); })) {
    top_level_.push_back(picture);
  }
}

// A zone beside a picture, as its credit or a note on it: one that begins no further than `reach` from the picture's
// right edge (inside its box, where a rule over the picture runs on past its frame), is no wider than that or set
// turned, and lies within the picture's height, or starts a little above it, under such a rule. A wider zone there is
// a paragraph on the picture when it lies within the picture's height; as a page sets the tops of a plate and of the
// letters of the line beside it level, the ascenders and accents of that line may stand a little higher.
AboveTree::Beside AboveTree::StandsBeside(const RODNODE& node, const RECT& picture, int reach) const {
  if (node.kind != RodKind::kZone) return Beside::kNo;
  const int slack = reach / kBesideSlackParts;
  const RECT& rect = node.box;
  const ZONETYPE type = page_.OCRZone(node.zone)->type;
  if (rect.left < picture.right - reach || rect.left > picture.right + reach) return Beside::kNo;
  if (rect.bottom > picture.bottom + slack) return Beside::kNo;
  if (Width(rect) <= reach || type == ZT_LEFTTEXT || type == ZT_RIGHTTEXT) {
    return rect.top >= picture.top - reach ? Beside::kCredit : Beside::kNo;
  }
  return rect.top >= picture.top - slack ? Beside::kParagraph : Beside::kNo;
}

void AboveTree::AddCaption(const RODNODE& node, int picture, int reach, int tallest) {
  RODNODE* caption = Keep(node);
  RODNODE* above = RodFindZoneNode(top_level_, picture);
  if (!caption || !above || !above->parent) return;
  std::ranges::replace(above->parent->children, above, caption);
  caption->parent = std::exchange(above->parent, caption);
  caption->children = {above};
  captions_.push_back({.caption = caption, .picture = above->box, .reach = reach, .tallest = tallest});
}

// The lines of a caption that its zone does not hold, as the name of a plate's sitter over a line in other type: the
// zones read next after the caption, past the rules of the picture's frame, that lie under it within the picture's
// width, each no further below the one before than the taller of the two is high, and low enough to be a caption.
std::vector<RODNODE*> AboveTree::CaptionLines(const PlacedCaption& placed) const {
  std::vector<RODNODE*> after;
  for (RODNODE& node : nodes_) {
    if (node.key > placed.caption->key) after.push_back(&node);
  }
  std::ranges::sort(after, {}, &RODNODE::key);
  std::vector<RODNODE*> lines = {placed.caption};
  const int slack = placed.reach / kBesideSlackParts;
  for (RODNODE* node : after) {
    if (node->kind == RodKind::kRule || node->kind == RodKind::kFrameStart || node->kind == RodKind::kFrameEnd)
      continue;
    const RECT& rect = node->box;
    const RECT& above = lines.back()->box;
    const int gap = rect.top - above.bottom;
    const bool under = node->kind == RodKind::kZone && rect.left >= placed.picture.left - slack &&
                       rect.right <= placed.picture.right + slack && gap >= -slack &&
                       gap <= std::max(Height(rect), Height(above)) && Height(rect) <= placed.tallest;
    if (!under) break;
    lines.push_back(node);
  }
  return lines;
}

// A plate's number or title, set in one short line over the picture and within its width, no higher than twice the
// caption's: a part of the plate, as the caption is. A column beside the plate starts level with it, not with the
// picture. A paragraph above the picture spans its width.
int AboveTree::PlateTop(const PlacedCaption& placed) const {
  constexpr int kTitleGapLines = 3;  // the title stands no further over the picture than three times its height
  constexpr int kTitleLines = 2;     // of the caption's height
  const int slack = placed.reach / kBesideSlackParts;
  const RECT& picture = placed.picture;
  const int tallest = kTitleLines * Height(placed.caption->box);
  for (const RODNODE& node : nodes_) {
    if (node.kind != RodKind::kZone || page_.OCRZone(node.zone)->type != ZT_FLOW) continue;
    const RECT& rect = node.box;
    const int gap = picture.top - rect.bottom;
    const bool within = rect.left >= picture.left - slack && rect.right <= picture.right + slack;
    const bool spans = rect.left <= picture.left + slack && rect.right >= picture.right - slack;
    if (within && !spans && gap >= -slack && gap <= kTitleGapLines * Height(rect) && Height(rect) <= tallest) {
      return rect.top;
    }
  }
  return picture.top;
}

// The caption is read after what stands beside its picture, and so after all that the reader passes on the way to
// it, as long as that is no text under the picture, nor, for a paragraph beside it, text above the plate: a paragraph
// passed after such text is a column of its own. The picture, its title over it and all the lines of its caption are
// the plate, and what stands beside the plate, from its title down to the foot of its caption, stands beside the
// picture.
void AboveTree::ReadCaptionAfterBeside(const PlacedCaption& placed) {
  const std::vector<RODNODE*> lines = CaptionLines(placed);
  RECT plate = placed.picture;
  plate.top = PlateTop(placed);
  for (const RODNODE* line : lines) plate.bottom = std::max(plate.bottom, line->box.bottom);
  const int first = placed.caption->key;
  int last = lines.back()->key;
  bool paragraph = false;
  for (const RODNODE& node : nodes_) {
    if (node.key <= last) continue;
    const Beside beside = StandsBeside(node, plate, placed.reach);
    if (beside == Beside::kNo) continue;
    last = node.key;
    paragraph = beside == Beside::kParagraph;
  }
  const auto of_caption = [&](const RODNODE& node) { return std::ranges::count(lines, &node) > 0; };
  const int slack = placed.reach / kBesideSlackParts;
  const auto passed = [&](const RODNODE& node) { return node.key > first && node.key <= last && !of_caption(node); };
  const auto outside = [&](const RODNODE& node) {
    return node.IsZone() && (node.box.bottom > plate.bottom + slack || (paragraph && node.box.top < plate.top - slack));
  };
  if (last == lines.back()->key ||
      std::ranges::any_of(nodes_, [&](const RODNODE& node) { return passed(node) && outside(node); })) {
    return;
  }
  // What the reader passes keeps its order, and the caption's lines follow it.
  std::vector<RODNODE*> moved;
  for (RODNODE& node : nodes_) {
    if (passed(node)) moved.push_back(&node);
  }
  std::ranges::sort(moved, {}, &RODNODE::key);
  moved.insert(moved.end(), lines.begin(), lines.end());
  int key = first;
  for (RODNODE* node : moved) node->key = key++;
}

// A picture lands under the highest node of the leftmost branch that it stands above, and takes along only the nodes
// of that branch that stand above it. Where a zone beside the picture, as the rest of a picture whose zone was found
// too narrow, has taken the text above the picture into its own branch, the picture stood above nothing and was read
// first on the page, its caption with it. It is read, with its caption, after the last zone that stands above it in
// its columns, unless a zone under it is read before that one.
void AboveTree::ReadPictureAfterAbove(RODNODE& picture) {
  RODNODE* caption = picture.parent;
  const bool captioned =
      caption &&
      std::ranges::any_of(captions_, [&](const PlacedCaption& placed) { return placed.caption == caption; }) &&
      caption->key == picture.key + 1;
  const int first = picture.key, last = captioned ? caption->key : picture.key;
  const auto shares_columns = [&](const RODNODE& node) {
    return node.kind == RodKind::kZone && VerticalMatch(node.rect, picture.rect);
  };
  int last_above = last;
  for (const RODNODE& node : nodes_) {
    if (node.key > last_above && shares_columns(node) && node.rect.bottom <= picture.rect.top + kAboveSlack) {
      last_above = node.key;
    }
  }
  const auto passed = [&](const RODNODE& node) { return node.key > last && node.key <= last_above; };
  const auto under = [&](const RODNODE& node) {
    return shares_columns(node) && node.rect.top >= picture.rect.bottom - kAboveSlack;
  };
  if (last_above == last ||
      std::ranges::any_of(nodes_, [&](const RODNODE& node) { return passed(node) && under(node); })) {
    return;
  }
  const int moved = last - first + 1;
  for (RODNODE& node : nodes_) node.key -= passed(node) ? moved : 0;
  picture.key = last_above - moved + 1;
  if (captioned) caption->key = last_above;
}

void AboveTree::Number() {
  int counter = 0;
  for (RODNODE* top : top_level_) RodNumberPostOrder(*top, counter);
  for (RODNODE* picture : pictures_) ReadPictureAfterAbove(*picture);
  for (const PlacedCaption& placed : captions_) ReadCaptionAfterBeside(placed);
}

}  // namespace velmora
