// The tree of the reading order, in which a node's children stand right above it.
#pragma once

#include <deque>
#include <span>
#include <vector>

#include "geometry/rect.h"

namespace velmora {

class CPage;

enum class RodKind { kZone, kPicture, kRule, kFrameStart, kFrameEnd, kRoot };

// Its rectangles are in reading coordinates, in which every page is read in rows from left to right.
struct RODNODE {
  static constexpr int kNoZone = -1;

  RodKind kind = RodKind::kRoot;
  RECT rect{};
  RECT box{};  // around all the rectangles of its zone
  int zone = kNoZone;
  int userZone = kNoZone;
  int seq = 0;         // the zone's sequence number
  bool first = false;  // of the rectangles of a text zone
  bool last = false;

  int key = 0;                // its place in the order
  RODNODE* next = nullptr;    // the start of the zone that continues this one
  bool hasPrevious = false;   // it is some node's `next`
  RODNODE* parent = nullptr;  // the node right below
  std::vector<RODNODE*> children{};

  bool IsZone() const { return zone != kNoZone; }
};

// A node keeps its address while others are added.
using RodNodes = std::deque<RODNODE>;

class AboveTree {
 public:
  // Links the nodes, and adds the root to them.
  AboveTree(const CPage& page, RodNodes& nodes);

  // Widens a column that begins above and to the right of another, so that it is read first, if there is room: no
  // node and none of the `pictures` stands in the way.
  void ExtendLeftwards(std::span<const RECT> pictures);
  // These add a node to the finished tree. A caption follows the picture that is the OCR zone `picture`, and the
  // narrow zones that stand beside the picture, no further than `reach` from it, as its credit does. No line of a
  // caption is higher than `tallest`.
  void AddPicture(const RODNODE& node);
  void AddCaption(const RODNODE& node, int picture, int reach, int tallest);
  // Sets the key of every node in the tree.
  void Number();

 private:
  bool RodPrecedes(const RODNODE& lower, const RODNODE& upper) const;
  bool LiesInShadow(const RODNODE& node, const RODNODE& other) const;
  bool HasNodeBetween(const RODNODE& upper, const RODNODE& lower) const;
  void RodBuildTree();
  bool RodInsertNode(RODNODE& tree, RODNODE& node);
  void RodReinsertSubtree(RODNODE& node);
  bool ExtendSecondColumn(const RODNODE& fork, std::span<const RECT> pictures);
  RODNODE* Keep(const RODNODE& node);
  struct PlacedCaption {
    RODNODE* caption;
    RECT picture;  // the box of the picture above it
    int reach;
    int tallest;
  };
  enum class Beside { kNo, kCredit, kParagraph };
  Beside StandsBeside(const RODNODE& node, const RECT& picture, int reach) const;
  std::vector<RODNODE*> CaptionLines(const PlacedCaption& placed) const;
  int PlateTop(const PlacedCaption& placed) const;
  void ReadCaptionAfterBeside(const PlacedCaption& placed);
  void ReadPictureAfterAbove(RODNODE& picture);

  const CPage& page_;
  RodNodes& nodes_;
  RODNODE& root_;
  std::vector<RODNODE*> top_level_;  // the root, and the pictures that found no place under it
  std::vector<PlacedCaption> captions_;
  std::vector<RODNODE*> pictures_;
};

// Two nodes that begin in the same row and share columns cannot be ordered; only the first is kept.
inline bool IsDuplicate(const RODNODE& a, const RODNODE& b) {
  return a.rect.top == b.rect.top && a.rect.left < b.rect.right && b.rect.left < a.rect.right;
}

}  // namespace velmora
