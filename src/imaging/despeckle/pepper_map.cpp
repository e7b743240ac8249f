#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "core/tunables/tunable.h"
#include "image/combine/bitmap_logic.h"
#include "image/components/segmentation.h"
#include "image/contour/contours.h"
#include "image/kernels/bit_rects.h"
#include "imaging/despeckle/detectors.h"
#include "imaging/despeckle/work_images.h"
#include "imaging/filters/morphology.h"

namespace velmora {
namespace {

enum PepperSearch { kNoSearch = 0, kFourConnected = 1, kRemoveAfterMapping = 3 };
INT_THRESHOLD img_despeckle_detectpepper("img_despeckle_detectpepper", kRemoveAfterMapping);

constexpr int kSpeckSide = 3;      // pixels
constexpr int kSpeckOutline = 12;  // steps
constexpr size_t kFewestSpecks = 200;
constexpr int kOtherInk = 5;            // pixels that keep a block out of a pepper area
constexpr int kSmallestAreaSide = 9;    // blocks
constexpr int kLargestStrayArea = 256;  // blocks
constexpr int kClearance = 2;           // pixels around a tiny speck; a larger one needs 1
constexpr int kTinySpeck = 3;           // pixels
// A dot over a letter (of i, ü, ё) stands a few pixels above its top, with nothing just above it; a speck with a
// letter's ink that near under it and none over it is kept. A speck with ink over it, as in the gap of a letter or
// under its stroke, would join what a letter leaves open and change it. The reach is a fifth of a 10-point line
// down and up, and half of it to the side, where an italic letter leans away from its dot.
constexpr int kDotReachDivisor = 25;  // of the resolution in dots per inch: pixels
constexpr int kLetterInk = 4;         // pixels of a letter in reach

std::vector<RECT> FindSpecks(const CImage& image, bool four_connected) {
  std::vector<RECT> boxes;
  const auto collect = [&](const auto& object) {
    boxes.push_back(object.box);
    return true;
  };
  if (four_connected) {
    Segment4(&image, nullptr, kSpeckSide, kSpeckOutline, collect);
  } else {
    ImageSegmentation(&image, nullptr, kSpeckSide, collect);
  }
  return boxes;
}

// Fills the rows (or columns) between an outline's outermost edges where they are mostly set.
void FillDenseSpans(CImage& mask, const Contour& outline, bool columns) {
  const RECT box = columns ? Transposed(outline.rect) : outline.rect;
  std::vector<RECT> spans(Height(box), kInvertedRect);
  POINT corner = outline.Start();
  for (const ChainCode code : outline.Chain()) {
    const POINT next = Moved(corner, code);
    if (IsVertical(code) != columns) {
      const RECT edge = {std::min(corner.x, next.x), std::min(corner.y, next.y), std::max(corner.x, next.x),
                         std::max(corner.y, next.y)};
      RECT& span = spans[(columns ? edge.left : edge.top) - box.top];
      span = {std::min(span.left, edge.left), std::min(span.top, edge.top), std::max(span.right, edge.right),
              std::max(span.bottom, edge.bottom)};
    }
    corner = next;
  }
  for (const RECT& span : spans) {
    if (CountBlack(mask, span) > Area(span) / 2) FillBox(mask, span, true);
  }
}

void FillHoles(CImage& areas) {
  ImageSegmentContour(PrivateCopy(areas).get(), nullptr, ContourMode::Tree, [&](const Contour& outline) {
    for (const bool columns : {false, true, false}) FillDenseSpans(areas, outline, columns);
    return 0;
  });
}

void DropSmallAreas(CImage& areas) {
  std::vector<ImageObject> objects;
  SegmCollectBands(&areas, nullptr, objects);
  for (const ImageObject& object : objects) {
    const RECT& box = object.box;
    if (std::min(Width(box), Height(box)) < kSmallestAreaSide || Area(box) <= kLargestStrayArea)
      FillBox(areas, box, false);
  }
}

// A screen's dots stand on a lattice: from nearly every dot the nearest other lies one pitch away, up or down the
// screen as well as along it. Pepper stands anywhere: the distances to the nearest speck spread from touching to far
// apart, and a row of dots, as of a dotted rule, has its nearest neighbours along the row alone.
bool StandOnLattice(const std::vector<POINT>& centres) {
  constexpr int kFewestDots = 64;
  constexpr int kReach = 16;          // doubled pixels: the farthest neighbour of a screen's dot at a coarse pitch
  constexpr int kToleranceParts = 4;  // a step is on the pitch within a quarter of it
  constexpr int kOnPitchParts = 4, kOnPitchShare = 3;  // three quarters of the dots
  constexpr int kDirectionParts = 5;                   // a fifth of the steps go each way
  if (std::ssize(centres) < kFewestDots) return false;
  const auto cell_of = [](const POINT& p) { return (int64_t{p.y / kReach} << 32) | uint32_t(p.x / kReach); };
  std::unordered_map<int64_t, std::vector<POINT>> cells;
  for (const POINT& p : centres) cells[cell_of(p)].push_back(p);
  std::vector<POINT> steps;
  steps.reserve(centres.size());
  for (const POINT& p : centres) {
    POINT nearest = {0, 0};
    int best = kReach * kReach + 1;
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const auto found = cells.find(cell_of({p.x + dx * kReach, p.y + dy * kReach}));
        if (found == cells.end()) continue;
        for (const POINT& q : found->second) {
          const int sx = q.x - p.x, sy = q.y - p.y, length = sx * sx + sy * sy;
          if (length > 0 && length < best) best = length, nearest = {sx, sy};
        }
      }
    }
    if (best <= kReach * kReach) steps.push_back(nearest);
  }
  if (kOnPitchParts * std::ssize(steps) < kOnPitchShare * std::ssize(centres)) return false;
  const auto length = [](const POINT& s) { return s.x * s.x + s.y * s.y; };
  std::vector<int> lengths;
  lengths.reserve(steps.size());
  for (const POINT& s : steps) lengths.push_back(length(s));
  std::ranges::nth_element(lengths, lengths.begin() + std::ssize(lengths) / 2);
  const double pitch = std::sqrt(double(lengths[lengths.size() / 2]));
  int64_t on_pitch = 0, steep = 0, flat = 0;
  for (const POINT& s : steps) {
    if (std::abs(std::sqrt(double(length(s))) - pitch) * kToleranceParts > pitch) continue;
    ++on_pitch;
    steep += 2 * std::abs(s.y) >= std::abs(s.x);
    flat += 2 * std::abs(s.x) >= std::abs(s.y);
  }
  return kOnPitchParts * on_pitch >= kOnPitchShare * std::ssize(centres) && kDirectionParts * steep >= on_pitch &&
         kDirectionParts * flat >= on_pitch;
}

// Takes out of the pepper areas those whose specks are the dots of a screen.
void DropScreenedAreas(CImage& areas, const std::vector<RECT>& specks) {
  std::vector<ImageObject> objects;
  SegmCollectBands(&areas, nullptr, objects);
  for (const ImageObject& object : objects) {
    const RECT pixels = {object.box.left * kBlockSide, object.box.top * kBlockSide, object.box.right * kBlockSide,
                         object.box.bottom * kBlockSide};
    std::vector<POINT> centres;
    for (const RECT& box : specks) {
      const POINT centre = {box.left + box.right, box.top + box.bottom};
      if (centre.x >= 2 * pixels.left && centre.x < 2 * pixels.right && centre.y >= 2 * pixels.top &&
          centre.y < 2 * pixels.bottom && IsBlackPixel(areas, centre.x / (2 * kBlockSide), centre.y / (2 * kBlockSide)))
        centres.push_back(centre);
    }
    if (StandOnLattice(centres)) FillBox(areas, object.box, false);
  }
}

ImagePtr FindPepperAreas(const CImage& image, const CImage& specks) {
  const ImagePtr ink = BlockDensities(image), pepper = BlockDensities(specks);
  const auto peppered = [&](int other_ink) {
    return MaskWhere(ink->GetSize(), [&](int x, int y) {
      return Cell(*pepper, x, y) > 0 && Cell(*ink, x, y) - Cell(*pepper, x, y) < other_ink;
    });
  };
  ImagePtr areas = peppered(1);
  ImgDilatation8(areas.get());
  AndImgs(areas.get(), peppered(kOtherInk).get());
  ImgDilatation8(areas.get());
  ImgErosion8(areas.get());
  FillHoles(*areas);
  ImgDilatation8(areas.get());
  ImgErosion8N(areas.get(), 2);
  ImgDilatation8N(areas.get(), 3);
  DropSmallAreas(*areas);
  return areas;
}

// The ink of the page that is no speck: letters, rules and pictures.
ImagePtr InkBeyondSpecks(const CImage& image, const CImage& specks) {
  ImagePtr letters = PrivateCopy(image);
  NandImgs(letters.get(), &specks);
  return letters;
}

// A speck with a letter's ink just under it and none just over it is that letter's dot.
bool IsLettersDot(const CImage& letters, const RECT& box) {
  const int reach = std::max(letters.GetResolution().cy / kDotReachDivisor, 1);
  const int left = box.left - reach / 2, right = box.right + reach / 2;
  const RECT below = Intersection({left, box.bottom, right, box.bottom + reach}, letters.Bounds());
  const RECT above = Intersection({left, box.top - reach, right, box.top}, letters.Bounds());
  return CountBlack(letters, below) >= kLetterInk && CountBlack(letters, above) < kLetterInk;
}

// A solid dot of a speck's size that stands after a letter, over the rows of the letter's foot and with the letter
// rising above it, and with nothing over or under itself, is a stop or a colon in small print. Losing it runs
// sentences and figures together (3.14 becomes 314).
bool IsStop(const CImage& letters, const RECT& box, int pixels) {
  constexpr int kSmallestStop = 2;  // pixels across, either way
  if (std::min(Width(box), Height(box)) < kSmallestStop || 3 * pixels < 2 * Area(box)) return false;
  const SIZE dpi = letters.GetResolution();
  const int across = std::max(dpi.cx / kDotReachDivisor, 1), up = std::max(dpi.cy / kDotReachDivisor, 1);
  const auto ink = [&](const RECT& area) { return CountBlack(letters, Intersection(area, letters.Bounds())); };
  const int left = box.left - across;
  return ink({left, box.top, box.left, box.bottom}) >= kLetterInk &&
         ink({left, box.top - up, box.left, box.top}) >= kLetterInk &&
         ink({box.left, box.top - up / 2, box.right, box.top}) == 0 &&
         ink({box.left, box.bottom, box.right, box.bottom + up / 2}) == 0;
}

// Takes the specks that lie close to other ink, or that are a letter's dot or a stop, out of the map, and returns the
// mean size of the rest.
int KeepFreeSpecks(const CImage& image, const CImage& letters, CImage& specks) {
  const RECT interior = Inflate(image.Bounds(), -kClearance, -kClearance);
  int64_t count = 0, pixels = 0;
  for (const RECT& box : FindSpecks(specks, true)) {
    const int size = Contains(interior, box) ? CountBlack(specks, box) : 0;
    const int clearance = size <= kTinySpeck ? kClearance : 1;
    if (Contains(interior, box) && (CountBlack(image, Inflate(box, clearance, clearance)) > size ||
                                    IsLettersDot(letters, box) || IsStop(letters, box, size))) {
      FillBox(specks, box, false);
    } else {
      ++count;
      pixels += size;
    }
  }
  return count == 0 ? 0 : (2 * pixels + count) / (2 * count);
}

}  // namespace

PepperMap MakePepperMap(const CImage& image) {
  const int search = img_despeckle_detectpepper;
  if (search == kNoSearch) return {};
  const std::vector<RECT> boxes = FindSpecks(image, search == kFourConnected);
  if (boxes.size() < kFewestSpecks) return {};

  PepperMap pepper = {.specks = NewClearedImage(image.GetSize(), 1, image.GetResolution())};
  CImage& specks = *pepper.specks;
  for (const RECT& box : boxes) {
    OrBitsRect2(specks.Row(0), specks.Stride(), image.Row(0), image.Stride(), box.left, box.top, box.right, box.bottom);
  }
  const ImagePtr letters = InkBeyondSpecks(image, specks);
  pepper.areas = FindPepperAreas(image, specks);
  DropScreenedAreas(*pepper.areas, boxes);
  ForEachCell({0, 0, pepper.areas->Width(), specks.Height()}, [&](int byte, int y) {
    if (!IsBlackPixel(*pepper.areas, byte, y / kBlockSide)) specks.Row(y)[byte] = 0;
  });
  pepper.level = KeepFreeSpecks(image, *letters, specks);
  if (pepper.level == 1 && search == kRemoveAfterMapping) pepper.level = 2;
  return pepper;
}

}  // namespace velmora
