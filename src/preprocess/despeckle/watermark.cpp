// A watermark printed behind the text, a large faint pattern of tiny dots or hair lines, comes out of binarization as
// a dense field of tiny specks over a large area. Such fields under the text lose every structure too thin to survive
// an opening; the strokes of the text are thick enough to stay.
#include "preprocess/despeckle/watermark.h"

#include <algorithm>
#include <vector>

#include "geometry/rect.h"
#include "image/combine/bitmap_logic.h"
#include "image/components/segmentation.h"
#include "image/convert/transform.h"
#include "imaging/filters/morphology.h"
#include "page/page.h"
#include "page/zones/zone.h"

namespace velmora {

CIntSetting sts_ImgDespeckleWatermark("Kernel.Img.Despeckle.Watermark", 0, 1);

namespace {

// How thin structures are told from strokes; other positive values only find the areas.
enum class WatermarkOpening { kCross = 1, kSquare = 2 };

constexpr int kLargestTinySide = 7;
constexpr int kSmallestWatermarkSide = 481;
constexpr int kFieldDilations = 4;
constexpr int kFieldReduction = 8;
constexpr int kOwnSizeDpiAbove = 300;
constexpr int kScreenDpi = 96;

ImagePtr Scaled(const CImage& image, SIZE size) {
  ImagePtr scaled;
  return Failed(ImgTransform(&image, nullptr, &size, 1, &scaled)) ? nullptr : std::move(scaled);
}

std::vector<RECT> ComponentBoxes(const CImage& image, bool (*keep)(const RECT&)) {
  std::vector<RECT> boxes;
  ImageSegmentation(&image, nullptr, [&](const ImageObject& object) {
    if (keep(object.box)) boxes.push_back(object.box);
    return true;
  });
  return boxes;
}

bool IsTiny(const RECT& box) { return Width(box) <= kLargestTinySide && Height(box) <= kLargestTinySide; }
bool IsHuge(const RECT& box) { return Width(box) >= kSmallestWatermarkSide && Height(box) >= kSmallestWatermarkSide; }

// The image without its tiny components.
ImagePtr WithoutTinySpecks(const CImage& image) {
  ImagePtr copy = image.Copy();
  if (!copy) return nullptr;
  for (const RECT& box : ComponentBoxes(image, IsTiny)) copy->ClearRect(&box);
  return copy;
}

// Black where tiny specks lie densely.
ImagePtr CandidateMask(const CImage& source) {
  const int dpi = source.GetResolution().cx;
  ImagePtr work = dpi > kOwnSizeDpiAbove || dpi == kScreenDpi
                      ? source.Copy()
                      : Scaled(source, {3 * source.Width() / 2, 3 * source.Height() / 2});
  if (!work) return nullptr;
  const ImagePtr larger = WithoutTinySpecks(*work);
  if (!larger || !XorImgs(work.get(), larger.get())) return nullptr;
  ImgDilatation8N(work.get(), kFieldDilations);
  ImagePtr fields = Scaled(*work, {(work->Width() + kFieldReduction - 1) / kFieldReduction,
                                   (work->Height() + kFieldReduction - 1) / kFieldReduction});
  if (!fields || Failed(ImgDilatation8(fields.get()))) return nullptr;
  fields = WithoutTinySpecks(*fields);
  if (!fields || Failed(ImgDilatation8(fields.get()))) return nullptr;
  return Scaled(*fields, source.GetSize());
}

// A field under any part of a zone's bound lies under its text.
bool TouchesAnOcrZone(const CPage& page, const RECT& box) {
  return std::ranges::any_of(page.OCRZones(),
                             [&](const auto& zone) { return !IsEmpty(Intersection(zone->rect, box)); });
}

// Keeps the large fields of the mask that lie under text; false when there is none, or when one covers most of the
// page, which is then a picture rather than a watermark.
bool SelectWatermarkAreas(const CPage& zoned, const CImage& source, CImage& mask) {
  const std::vector<RECT> fields = ComponentBoxes(mask, IsHuge);
  if (fields.empty()) return false;
  for (const RECT& field : fields) {
    if (Width(field) > 3 * source.Width() / 4 && Height(field) > 3 * source.Height() / 4) return false;
  }
  const ImagePtr outside = mask.Copy();
  if (!outside) return false;
  for (const RECT& field : fields) outside->ClearRect(&field);
  XorImgs(&mask, outside.get());
  bool found = false;
  for (const RECT& field : fields) {
    if (zoned.OCRZoneCount() > 0 && TouchesAnOcrZone(zoned, field)) {
      found = true;
    } else {
      mask.ClearRect(&field);
    }
  }
  return found;
}

void CleanWatermarkArea(CImage& target, CImage& mask, int mode) {
  const ImagePtr kept = target.Copy();
  if (!kept) return;
  if (mode == static_cast<int>(WatermarkOpening::kSquare)) {
    ImgErosion8(kept.get()), ImgDilatation8(kept.get());
  } else if (mode == static_cast<int>(WatermarkOpening::kCross)) {
    ImgErosion4(kept.get()), ImgDilatation4(kept.get());
  }
  AndImgs(kept.get(), &mask);
  mask.InvertRect(nullptr);
  AndImgs(&target, &mask);
  OrImgs(&target, kept.get());
}

}  // namespace

bool RemoveWatermark(CPage* zoned, const CImage* current, CImage* target) {
  if (!zoned || !current || !target || current->GetBitsPerPixel() != 1 || target->GetSize() != current->GetSize())
    return false;
  const ImagePtr mask = CandidateMask(*current);
  if (!mask || !SelectWatermarkAreas(*zoned, *current, *mask)) return false;
  CleanWatermarkArea(*target, *mask, sts_ImgDespeckleWatermark);
  return true;
}

}  // namespace velmora
