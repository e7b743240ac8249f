#include "layout/decomp/picture_credits.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "geometry/rect.h"
#include "image/components/segmentation.h"
#include "image/image.h"
#include "page/page.h"
#include "page/zones/zone.h"
#include "preprocess/derived_images.h"
#include "preprocess/skew/skew_detection.h"
#include "support/settings/collection.h"

namespace velmora {
namespace {

// The band beside a picture's side in which a credit is looked for, outward: an inch divided by this; inward twice as
// far, since a rule over the picture that runs on past its frame carries the picture's box over the credit.
constexpr int kSideReachParts = 4, kInwardReach = 2;
// A letter is no larger than an inch divided by this either way, and no smaller than an inch divided by the other.
constexpr int kLetterMostParts = 5, kLetterLeastParts = 100;
// Small print set bold or narrow runs letters of a word together: along a turned line such a piece is as long as this
// many letters, and no thicker across than one.
constexpr int kMostJoinedLetters = 3;
// A turned line: at least this many letters over at least half an inch, no wider than a quarter of an inch and five
// times as long as it is wide.
constexpr int kFewestLetters = 8, kLeastLengthParts = 2, kMostWidthParts = 4, kSlenderness = 5;
// The letters of one line follow each other closely: the gaps between them, word spaces included, are below an inch
// divided by this, and the typical one below an inch divided by the other. Lines of text read across, cut by one
// column, leave a gap of their leading between each letter and the next.
constexpr int kMostGapParts = 10, kTypicalGapParts = 40;
// Of the letters of a zone that is one turned line, the line holds at least this share: the rest are marks beside it.
constexpr int kLineShare = 3, kLineShareParts = 4;
// No part of the picture comes nearer to the line than an inch divided by this.
constexpr int kClearanceParts = 30;
// A strip holding more objects than this is a screen or a photo's grain, not a picture's margin.
constexpr size_t kMostStripObjects = 5000;
// As the orientation test of turned table cells asks it.
constexpr int kOrientationFlags = 112, kFewestOrientationLetters = 2;

enum class Side { kLeft, kRight };

struct StripObject {
  RECT box;
  bool letter;
  bool cut;  // by the strip's sides
};

struct TurnedLine {
  RECT band{};
  int letters = 0;
};

class CreditSearch {
 public:
  CreditSearch(CPage& page, CImage& image) : page_(page), image_(image), dpi_(image.GetResolution()) {}

  // The turned line along `side` of the picture, and the turn that reads it.
  std::optional<std::pair<RECT, ZONETYPE>> Find(const RECT& picture, Side side) {
    const int reach = dpi_.cx / kSideReachParts, inward = kInwardReach * reach;
    const RECT strip = Intersection(
        side == Side::kRight ? RECT{picture.right - inward, picture.top, picture.right + reach, picture.bottom}
                             : RECT{picture.left - reach, picture.top, picture.left + inward, picture.bottom},
        ImageBounds());
    if (IsEmpty(strip) || !CollectObjects(strip)) return std::nullopt;
    const TurnedLine line = LongestLine();
    if (!IsTurnedLine(line) || !StandsClear(line.band) || !ReachesInto(line.band, picture)) return std::nullopt;
    const ZONETYPE type = TurnOf(line.band);
    if (type == ZT_FLOW) return std::nullopt;
    return std::pair{line.band, type};
  }

  // A text zone as narrow as one line and many times as tall that holds nothing but one turned line: a credit or a
  // note set turned beside a picture that is read, or in a margin. Read across, it gave a letter or two of garbage.
  ZONETYPE TurnOfZone(const RECT& zone) {
    if (Width(zone) > dpi_.cx / kMostWidthParts + 2 * Clearance() || Height(zone) < kSlenderness * Width(zone)) {
      return ZT_FLOW;
    }
    const RECT strip = Intersection(Inflate(zone, Clearance(), 0), ImageBounds());
    if (IsEmpty(strip) || !CollectObjects(strip)) return ZT_FLOW;
    const TurnedLine line = LongestLine();
    const auto letters = std::ranges::count_if(objects_, &StripObject::letter);
    if (!IsTurnedLine(line) || !StandsClear(line.band) || kLineShareParts * line.letters < kLineShare * letters) {
      return ZT_FLOW;
    }
    return TurnOf(line.band);
  }

  int Clearance() const { return dpi_.cx / kClearanceParts; }

  // The zoning parts a turned line at its word spaces: `lower` may go on the line of `upper` when both are as narrow as
  // one line, share their columns for the most part and stand no further apart than letters of one line may.
  bool MayContinueTurnedLine(const RECT& upper, const RECT& lower) const {
    const int most_width = dpi_.cx / kMostWidthParts;
    if (Width(upper) > most_width || Width(lower) > most_width) return false;
    const int shared = std::min(upper.right, lower.right) - std::max(upper.left, lower.left);
    const int gap = lower.top - upper.bottom;
    return 2 * shared > std::min(Width(upper), Width(lower)) && gap >= 0 && gap <= dpi_.cy / kMostGapParts;
  }

 private:
  RECT ImageBounds() const { return {0, 0, image_.GetSize().cx, image_.GetSize().cy}; }

  // Objects cut by the strip's sides are pieces of something larger.
  bool CollectObjects(const RECT& strip) {
    objects_.clear();
    const int least = dpi_.cx / kLetterLeastParts;
    const bool whole = ImageSegmentation(&image_, &strip, [&](const ImageObject& object) {
      const RECT& box = object.box;
      const bool cut = box.left <= strip.left || box.right >= strip.right;
      const int longer = std::max(Width(box), Height(box));
      // Specks of the paper neither make a line nor part it from the picture.
      if (cut || longer >= least) objects_.push_back({box, !cut && IsLetterSized(box), cut});
      return objects_.size() <= kMostStripObjects;
    });
    return whole && !objects_.empty();
  }

  // A letter, or letters of a turned word run together, which lie one under the other.
  bool IsLetterSized(const RECT& box) const {
    const int most = dpi_.cx / kLetterMostParts;
    return Width(box) <= most && Height(box) <= kMostJoinedLetters * most;
  }

  // The letters that reach into the columns of one letter, taken in order down the strip, make a line while each
  // follows the last closely; each letter is tried in turn. Marks such as quotes and commas stand to one side of the
  // line's middle but still reach into the columns of its capitals.
  TurnedLine LongestLine() const {
    TurnedLine best;
    std::vector<RECT> crossed;
    for (const StripObject& seed : objects_) {
      if (!seed.letter) continue;
      crossed.clear();
      for (const StripObject& object : objects_) {
        if (object.letter && VerticalMatch(object.box, seed.box)) crossed.push_back(object.box);
      }
      std::ranges::sort(crossed, {}, &RECT::top);
      for (size_t first = 0; first < crossed.size();) {
        const auto [line, next] = ChainFrom(crossed, first);
        if (line.letters > best.letters) best = line;
        first = next;
      }
    }
    return best;
  }

  std::pair<TurnedLine, size_t> ChainFrom(const std::vector<RECT>& crossed, size_t first) const {
    const int most_gap = dpi_.cy / kMostGapParts;
    TurnedLine line{crossed[first], 1};
    std::vector<int> gaps;
    size_t next = first + 1;
    for (; next < crossed.size() && crossed[next].top - line.band.bottom <= most_gap; ++next) {
      gaps.push_back(std::max(0, crossed[next].top - line.band.bottom));
      line.band = Union(line.band, crossed[next]);
      ++line.letters;
    }
    if (!gaps.empty()) {
      std::ranges::nth_element(gaps, gaps.begin() + gaps.size() / 2);
      if (gaps[gaps.size() / 2] >= dpi_.cy / kTypicalGapParts) line.letters = 0;
    }
    return {line, next};
  }

  bool IsTurnedLine(const TurnedLine& line) const {
    const int width = Width(line.band), height = Height(line.band);
    return line.letters >= kFewestLetters && height >= dpi_.cy / kLeastLengthParts &&
           width <= dpi_.cx / kMostWidthParts && height >= kSlenderness * width;
  }

  // Nothing but letters lies beside the line: the picture keeps its distance. Of an object that runs out of the
  // strip, as the frame joined to a rule over the picture does, only its ink counts, not its box.
  bool StandsClear(const RECT& band) const {
    const RECT around = Intersection(Inflate(band, Clearance(), 0), ImageBounds());
    const auto in_the_way = [&](const StripObject& object) {
      return !object.letter && !object.cut && IsOverlapRects(object.box, around);
    };
    if (std::ranges::any_of(objects_, in_the_way)) return false;
    const int least = dpi_.cx / kLetterLeastParts;
    return ImageSegmentation(&image_, &around, [&](const ImageObject& object) {
      const RECT& box = object.box;
      const int longer = std::max(Width(box), Height(box));
      const bool cut = box.left <= around.left || box.right >= around.right;
      return longer < least || (!cut && IsLetterSized(box));
    });
  }

  // A line wholly outside the picture was never covered by it.
  static bool ReachesInto(const RECT& band, const RECT& picture) { return IsOverlapRects(band, picture); }

  // The orientation test reads the band as a page of its own.
  ZONETYPE TurnOf(const RECT& band) {
    const RECT area = Intersection(Inflate(band, Clearance(), Clearance()), ImageBounds());
    CImage cut;
    if (!cut.GetImageArea(&image_, &area)) return ZT_FLOW;
    IMG_ROTATE rotation = ROT_NO;
    const TemporaryCollection settings;
    sts_MinLetterNum.Set(kFewestOrientationLetters);
    if (!ImageOrientDetect(&page_, &cut, kMeasureSlope, &rotation, kOrientationFlags)) return ZT_FLOW;
    return rotation == ROT_RIGHT ? ZT_LEFTTEXT : rotation == ROT_LEFT ? ZT_RIGHTTEXT : ZT_FLOW;
  }

  CPage& page_;
  CImage& image_;
  const SIZE dpi_;
  std::vector<StripObject> objects_;
};

// A column of text that the picture interrupts reads on below the picture and its credit, not before them: its zone
// is parted into what stands above the picture, what stands beside it and what stands below, and the credit's zone
// goes before the last. The credit's band leaves the text that it stands in. Returns where the credit's zone goes, or
// -1 on a failure. Only the zones from `first_zone` on, which this search found, are parted; `picture_zone` follows
// the picture's zone as zones go in before it.
int MakeRoomInText(CPage& page, int first_zone, const RECT& picture, const RECT& credit, int& picture_zone) {
  const RECT both = Union(picture, credit);
  for (int z = first_zone; z < page.OCRZoneCount(); ++z) {
    CZone& text = *page.OCRZone(z);
    if (text.type != ZT_FLOW || !IsOverlapRects(text.rect, credit)) continue;
    const RECT column = text.rect;
    const bool interrupted = text.Rects().size() == 1 && column.top < both.top && column.bottom > both.bottom &&
                             column.left <= both.left && column.right >= both.right;
    if (!interrupted) {
      text.SubRect(credit, true, true);
      continue;
    }
    const RECT parts[] = {{column.left, both.top, column.right, both.bottom},
                          {column.left, both.bottom, column.right, column.bottom}};
    CZone part = text;
    page.SetOCRZoneRect(z, {column.left, column.top, column.right, both.top});
    for (int k = 0; k < 2; ++k) {
      part.AssignRects(std::span(&parts[k], 1));
      if (k == 0) part.SubRect(credit, true, true);
      if (!page.InsertOCRZone(z + 1 + k, part)) return -1;
    }
    if (z < picture_zone) picture_zone += 2;
    return z + 2;
  }
  return picture_zone + 1;
}

bool IsPlainText(const CZone& zone) { return zone.type == ZT_FLOW && zone.Rects().size() == 1; }

// Joins the pieces of a turned line that the zoning cut at its word spaces, as long as the whole is one turned line:
// each piece alone is too short to be told from a word read across.
void JoinPiecesOfTurnedLines(CPage& page, int first_zone, CreditSearch& search) {
  for (int z = first_zone; z < page.OCRZoneCount(); ++z) {
    if (!IsPlainText(*page.OCRZone(z))) continue;
    std::vector<int> pieces{z};
    RECT line = page.OCRZone(z)->rect;
    for (bool grown = true; grown;) {
      grown = false;
      for (int other = first_zone; other < page.OCRZoneCount(); ++other) {
        const CZone& zone = *page.OCRZone(other);
        if (std::ranges::find(pieces, other) != pieces.end() || !IsPlainText(zone)) continue;
        const RECT& last = page.OCRZone(pieces.back())->rect;
        if (!search.MayContinueTurnedLine(last, zone.rect)) continue;
        pieces.push_back(other);
        line = Union(line, zone.rect);
        grown = true;
      }
    }
    if (pieces.size() < 2) continue;
    const auto overlaps_other = [&](int other) {
      return std::ranges::find(pieces, other) == pieces.end() && page.OCRZone(other)->type != ZT_GRAPHIC &&
             IsOverlapRects(page.OCRZone(other)->rect, line);
    };
    bool crowded = false;
    for (int other = first_zone; other < page.OCRZoneCount() && !crowded; ++other) crowded = overlaps_other(other);
    if (crowded || search.TurnOfZone(line) == ZT_FLOW) continue;
    page.SetOCRZoneRect(z, line);
    std::ranges::sort(pieces, std::greater{});
    for (const int piece : pieces) {
      if (piece == z) continue;
      page.DeleteOCRZone(piece);
      if (piece < z) --z;
    }
  }
}

}  // namespace

RECERR DecompSeparateTurnedCredits(CPage& page, int first_zone, const CZone& model) {
  CImage* image = nullptr;
  if (Failed(ImgGetImg(page.Handle(), II_BW, &image)) || !image) return REC_OK;
  CreditSearch search(page, *image);
  JoinPiecesOfTurnedLines(page, first_zone, search);
  for (int z = first_zone; z < page.OCRZoneCount(); ++z) {
    if (IsPlainText(*page.OCRZone(z))) {
      const ZONETYPE turn = search.TurnOfZone(page.OCRZone(z)->rect);
      if (turn != ZT_FLOW) page.SetOCRZoneType(z, turn);
      continue;
    }
    if (page.OCRZone(z)->type != ZT_GRAPHIC || page.OCRZone(z)->Rects().size() != 1) continue;
    for (const Side side : {Side::kRight, Side::kLeft}) {
      const RECT picture = page.OCRZone(z)->rect;
      const auto credit = search.Find(picture, side);
      if (!credit) continue;
      const auto [band, type] = *credit;
      const RECT rect = Inflate(band, search.Clearance() / 2, search.Clearance() / 2);
      // The picture keeps its rows above and below the credit.
      CZone shrunk = *page.OCRZone(z);
      if (!shrunk.SubRect(rect, true, true) || shrunk.Rects().empty()) continue;
      page.SetOCRZone(z, shrunk);
      const int at = MakeRoomInText(page, first_zone, shrunk.rect, rect, z);
      if (at < 0) return Failed(LastError()) ? LastError() : SetError(API_INTERNAL_ERR);
      CZone turned = model;
      turned.type = type;
      turned.AssignRects(std::span(&rect, 1));
      if (!page.InsertOCRZone(at, turned)) return Failed(LastError()) ? LastError() : SetError(API_INTERNAL_ERR);
      if (at <= z) ++z;
      break;
    }
  }
  return REC_OK;
}

}  // namespace velmora
