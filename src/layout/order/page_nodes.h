// Makes the nodes of the reading order from a page's zones, rules and frames.
#pragma once

#include "layout/order/above_tree.h"
#include "layout/order/reading_order.h"

namespace velmora {

class CZone;

// The page, with the size and resolution of its black-and-white image.
struct OrderedPage {
  OrderedPage(CPage& page, ReadingMode mode);

  RECT InReadingCoordinates(const RECT& rect) const;

  CPage& page;
  ReadingMode mode;
  SIZE size{}, dpi{};
};

struct RODZONE {
  int index = 0;
  const CZone* zone = nullptr;
  RECT rect{};  // its bounding box, or with `widened` its whole row
  bool widened = false;
  int captionOf = RODNODE::kNoZone;  // a graphic zone

  bool IsGraphic() const;
  bool IsCaption() const { return captionOf != RODNODE::kNoZone; }
};

// Both are sorted by top, then left.
std::vector<RODZONE> RodBuildZoneRecs(const OrderedPage& page);
std::vector<RECT> RodBuildFrameList(CPage& page, bool from_engine);

// As long as the zones stand one under the other, each gets the width of its frame or of the page.
void RodWidenStackedZones(std::span<RODZONE> records, std::span<const RECT> frames, int page_width);

// The nodes of the text zones, the rules and the frames. Pictures and captions are added to the finished tree.
RodNodes RodMakeNodes(const OrderedPage& page, std::span<const RODZONE> records, std::span<const RECT> frames);
// The rectangles of the graphic zones, in reading coordinates.
std::vector<RECT> RodPictureRects(const OrderedPage& page, std::span<const RODZONE> records);
void RodAddPictures(const OrderedPage& page, std::span<const RODZONE> records, AboveTree& tree);

}  // namespace velmora
