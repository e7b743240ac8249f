// Services on the objects of a black-and-white image: letter boxes, margins, cut objects and signatures.
#include <algorithm>

#include "engine/entries.h"
#include "engines/reader/lines.h"
#include "image/image.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "support/error.h"

namespace velmora {
namespace {

using reader::Blob;

// Throws when the image is not one of 1 bit that can be read.
std::vector<Blob> BlobsOf(const CImage* image, const RECT* area = nullptr) {
  if (!image) ThrowError(IMG_NOIMAGE_ERR);
  if (image->GetBitsPerPixel() != 1) ThrowError(IMG_BITSPERPIXEL_ERR);
  const ImageReadLock reading(*image);
  if (!reading) throw GetImgErrorCode();
  const RECT rect = area ? *area : image->Bounds();
  return reader::FindBlobs(*image, {&rect, 1});
}

int LongerSide(const RECT& box) { return std::max(Width(box), Height(box)); }

// A pen leaves long thin strokes that fill little of their box, and wander where a rule or a frame goes straight.
bool IsPenStroke(const Blob& blob, int dpi) {
  const RECT& box = blob.box;
  if (Height(box) < dpi / 6 || Height(box) > 2 * dpi || Width(box) < dpi / 4 || blob.ink > Area(box) / 4) return false;
  int straight = 0;
  for (const reader::InkRun& run : blob.runs) {
    if (2 * (run.right - run.left) > Width(box)) straight += run.right - run.left;
  }
  return 4 * straight < blob.ink;
}

// Strokes that lie close together make one signature.
std::vector<RECT> FindSignatures(const CImage* image) {
  std::vector<RECT> areas;
  for (const Blob& blob : BlobsOf(image)) {
    const int dpi = image->GetResolution().cx;
    if (!IsPenStroke(blob, dpi)) continue;
    RECT area = blob.box;
    std::erase_if(areas, [&](const RECT& other) {
      const bool near = IsOverlapRects(Inflate(area, dpi / 4, 0), other);
      if (near) area = Union(area, other);
      return near;
    });
    areas.push_back(area);
  }
  return areas;
}

// The size of the page's whole characters: the longer side of its larger objects, which most pieces of a character
// stay below.
int CharacterSize(const std::vector<RECT>& boxes) {
  std::vector<int> sides;
  sides.reserve(boxes.size());
  for (const RECT& box : boxes) sides.push_back(LongerSide(box));
  const auto upper_quartile = sides.begin() + static_cast<std::ptrdiff_t>(sides.size() * 3 / 4);
  std::ranges::nth_element(sides, upper_quartile);
  return *upper_quartile;
}

// The pieces that lie close together and fit in one cell of the given size become one box.
std::vector<RECT> JoinPieces(std::vector<RECT> boxes, int cell) {
  constexpr int kGapDivisor = 8;
  const int gap = std::max(1, cell / kGapDivisor);
  std::ranges::sort(boxes, {}, &RECT::left);
  for (bool joined = true; joined;) {
    joined = false;
    for (size_t i = 0; i < boxes.size(); ++i) {
      for (size_t j = i + 1; j < boxes.size() && boxes[j].left <= boxes[i].right + gap; ++j) {
        const RECT both = Union(boxes[i], boxes[j]);
        if (!IsOverlapRects(Inflate(boxes[i], gap, gap), boxes[j]) || Width(both) > cell || Height(both) > cell) {
          continue;
        }
        boxes[i] = both;
        boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(j));
        joined = true;
        j = i;
      }
    }
  }
  return boxes;
}

// An ideograph or a Hangul syllable is drawn in several pieces that share one square cell. The pieces that lie close
// together and fit in a cell as large as the page's whole characters become one box; letters of other scripts, and
// characters that stand apart, stay as they are. Where most characters are drawn in pieces, as a brush face draws
// them, the larger objects are pieces too and give too small a cell: the size is measured again on the boxes as
// joined, and the pieces joined in the larger cell, until the cell stops growing.
std::vector<RECT> CharacterBoxes(std::vector<RECT> boxes) {
  constexpr int kCellSlackPercent = 115, kMostRounds = 3;
  if (boxes.empty()) return boxes;
  std::vector<RECT> joined;
  for (int round = 0, cell = 0; round < kMostRounds; ++round) {
    const int larger = CharacterSize(joined.empty() ? boxes : joined) * kCellSlackPercent / 100;
    if (larger <= cell) break;
    cell = larger;
    joined = JoinPieces(boxes, cell);
  }
  return joined;
}

}  // namespace

RECERR ZeltoSegmentation(const CImage* image, const RECT* area, LetterBoxCallback* callback, void* context) try {
  std::vector<RECT> boxes;
  for (const Blob& blob : BlobsOf(image, area)) {
    if (LongerSide(blob.box) >= image->GetResolution().cy / 50) boxes.push_back(blob.box);
  }
  boxes = CharacterBoxes(std::move(boxes));
  for (const RECT& box : boxes) {
    // Text is vertical where a letter's nearest neighbour stands above or below it.
    const int reach = LongerSide(box) / 2;
    const auto meets = [&](const RECT& around) {
      return std::ranges::any_of(boxes,
                                 [&](const RECT& other) { return &other != &box && IsOverlapRects(around, other); });
    };
    callback(&box, 0, 0, !meets(Inflate(box, reach, 0)) && meets(Inflate(box, 0, reach)), context);
  }
  return REC_OK;
} catch (RECERR code) {
  return code;
}

// Erases what reaches into the area from outside, unless it holds more than `child_limit` other objects, as a frame
// does.
RECERR RemoveIncompleteObjects(CImage* image, const RECT* area, int child_limit) try {
  const std::vector<Blob> blobs = BlobsOf(image);
  const RECT inside = area ? *area : Inflate(image->Bounds(), -1, -1);
  const ImageWriteLock writing(*image);
  if (!writing) return GetImgErrorCode();
  for (const Blob& blob : blobs) {
    if (!IsOverlapRects(blob.box, inside) || Contains(inside, blob.box)) continue;
    const auto children =
        std::ranges::count_if(blobs, [&](const Blob& other) { return Contains(blob.box, other.box); }) - 1;
    if (children > child_limit) continue;
    for (const reader::InkRun& run : blob.runs) {
      const RECT pixels = {run.left, run.y, run.right, run.y + 1}, erased = area ? Intersection(pixels, *area) : pixels;
      if (!IsEmpty(erased)) image->ClearRect(&erased);
    }
  }
  return REC_OK;
} catch (RECERR code) {
  return code;
}

// The content is all but specks and what reaches into a thin band along the page's edge: the scanner's border, which
// need not start at the very edge of the image.
RECERR GetMargins(CPage* page, RECT* content) try {
  constexpr int kEdgeBandsPerInch = 30;
  const CImage* image = page->CreateImage(II_BW);
  const int band = std::max(1, image->GetResolution().cx / kEdgeBandsPerInch);
  const RECT inner = Inflate(image->Bounds(), -band, -band);
  RECT bounds{};
  for (const Blob& blob : BlobsOf(image)) {
    const bool speck = LongerSide(blob.box) < image->GetResolution().cx / 40;
    if (!speck && Contains(inner, blob.box)) bounds = Union(bounds, blob.box);
  }
  *content = IsEmpty(bounds) ? RECT{INT32_MAX, INT32_MAX, 0, 0} : bounds;
  return REC_OK;
} catch (RECERR code) {
  return code;
}

RECERR GetCountSignatureArea(CPage* page, int* count) try {
  *count = static_cast<int>(FindSignatures(page->CreateImage(II_BW)).size());
  return REC_OK;
} catch (RECERR code) {
  return code;
}

RECERR GetSignatureImage(CPage* page, int index, RECT* box, std::unique_ptr<CImage>* image) try {
  const CImage* source = page->CreateImage(II_BW);
  const std::vector<RECT> areas = FindSignatures(source);
  if (index < 0 || index >= std::ssize(areas)) return SetError(API_PARAMETER_ERR);
  if (box) *box = areas[index];
  if (!image) return REC_OK;
  *image = std::make_unique<CImage>();
  const RECT whole = RectOfSize(SizeOf(areas[index]));
  const bool copied = (*image)->CreateCleared(SizeOf(whole), source->GetResolution(), 1) &&
                      (*image)->nsW32_CopyRect(&whole, source, &areas[index]);
  return copied ? REC_OK : GetImgErrorCode();
} catch (RECERR code) {
  return code;
}

// A rejected letter for each blob of the OCR image, line by line, on its line's baseline.
RECERR GetPPClumps(CPage* page, CLetterCont* clumps) try {
  for (const reader::TextLine& line : reader::FindLines(BlobsOf(page->GetImage(II_OCR)))) {
    for (const Blob& blob : line.blobs) {
      LETTER clump = MakeLetter(CODE_REJECTED);
      SetBox(clump, blob.box);
      clump.baseLine = LetterCoordinate(line.BaselineAt((blob.box.left + blob.box.right) / 2));
      clump.textSize = LetterCoordinate(line.Ascent());
      clumps->AddLetter(clump);
    }
    SetLayout(clumps->Last(), POS_LINE_END);
  }
  return REC_OK;
} catch (RECERR code) {
  return code;
}

}  // namespace velmora
