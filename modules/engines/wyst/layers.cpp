// Separating a page into layers for compression: a background picture without the text, and a foreground picture that
// gives the text its colours through the page's black-and-white image as its mask. A black-and-white page is one mask
// in black.
#include "image/combine/layers.h"
#include "core/settings/keys/mrc.h"
#include "engine/entries.h"
#include "geometry/rect.h"
#include "image/combine/masks.h"
#include "image/convert/transform.h"
#include "imaging/layers/masked_smoothing.h"
#include "imaging/layers/mrc_layers.h"
#include "imaging/layers/region_fill.h"
#include "page/page.h"
#include "preprocess/derived_images.h"
#include "preprocess/layers/page_layers.h"
#include "support/bytes.h"
#include "support/error.h"

namespace velmora {
namespace {

constexpr COLORREF kBlack = 0;
constexpr int kConsolidationSide = 15;

// The memory form: a signature and a count, then each layer's kind, colour and rectangle, its picture and its mask.
constexpr uint32_t kMemorySignature = 0x43524D56;  // "VMRC"
constexpr uint32_t kMemoryVersion = 1;
constexpr int kLargestMemorySide = 1 << 16;

ImagePtr CroppedTo(const CImage& image, const RECT& area) {
  if (area == image.Bounds()) return image.Copy();
  auto cropped = std::make_unique<CImage>();
  return cropped->GetImageArea(&image, &area) ? std::move(cropped) : nullptr;
}

std::shared_ptr<CImage> Shared(ImagePtr image) { return std::shared_ptr<CImage>(std::move(image)); }

MrcLayer LayerOver(const RECT& area) {
  MrcLayer layer;
  layer.left = area.left, layer.top = area.top, layer.right = area.right, layer.bottom = area.bottom;
  return layer;
}

// How large a layer of `whole` pixels is stored. A rate above 1 divides both sides by it, rounding up, so the layer
// still covers every pixel; 0 (unset), 1 and -1 keep the layer whole.
SIZE SubsampledSize(SIZE whole, int rate) {
  if (rate <= 1) return whole;
  return {(whole.cx - 1) / rate + 1, (whole.cy - 1) / rate + 1};
}

// The selector over `area` of a page of `page_size`, at `size`. Resampled to the page, a pixel is text as the layer
// (`background`) needs it; reduced below the area, a pixel is text when any page pixel under it is, so that thin
// strokes stay in the mask.
ImagePtr SelectorOver(const CImage& selector, SIZE page_size, const RECT& area, SIZE size, bool background) {
  const ImagePtr at_page = SelectorAtSize(selector, page_size, background);
  if (!at_page) return nullptr;
  ImagePtr cropped = CroppedTo(*at_page, area);
  if (!cropped || cropped->GetSize() == size) return cropped;
  return SelectorAtSize(*cropped, size, true);
}

// The picture of one layer over `area`, at `size`. At the area's own size the page's builders make it; smaller, the
// layer is built from the area's pixels, each of its pixels the mean of the page pixels that the layer keeps.
RECERR LayerPicture(CPage& page, const CImage& current, const CImage& text, const RECT& area, bool background,
                    SIZE size, std::shared_ptr<CImage>& picture) {
  if (size == SizeOf(area)) {
    CImage layer;
    RETURN_IF_FAILED(CreateMRClayer_transition(&page, &text, &layer, background, 0));
    picture = Shared(CroppedTo(layer, area));
    return picture ? REC_OK : GetImgErrorCode();
  }
  const bool whole_page = area == current.Bounds();
  const ImagePtr cropped = whole_page ? nullptr : CroppedTo(current, area);
  const CImage* source = whole_page ? &current : cropped.get();
  const ImagePtr selector = SelectorOver(text, current.GetSize(), area, SizeOf(area), background);
  if (!source || !selector) return GetImgErrorCode();
  auto reduced = std::make_shared<CImage>();
  RETURN_IF_FAILED(CreateMRClayer_transition(source, selector.get(), reduced.get(), background, size));
  picture = std::move(reduced);
  return REC_OK;
}

RECERR SeparateColourPage(CPage& page, const CImage& current, const CImage& text, uint16_t request, const RECT& area,
                          MrcLayers& layers) {
  const SIZE whole = SizeOf(area);
  if (request & kMrcBackground) {
    MrcLayer layer = LayerOver(area);
    RETURN_IF_FAILED(
        LayerPicture(page, current, text, area, true, SubsampledSize(whole, sts_nMRCSubSampleBGLayer), layer.picture));
    layers.push_back(std::move(layer));
  }
  if (request & kMrcForeground) {
    MrcLayer layer = LayerOver(area);
    RETURN_IF_FAILED(
        LayerPicture(page, current, text, area, false, SubsampledSize(whole, sts_nMRCSubSampleFGLayer), layer.picture));
    layer.mask =
        Shared(SelectorOver(text, current.GetSize(), area, SubsampledSize(whole, sts_nMRCSubSampleSelLayer), false));
    if (!layer.mask) return GetImgErrorCode();
    layer.kind = MrcLayer::kForeground;
    layers.push_back(std::move(layer));
  }
  return REC_OK;
}

void WriteImage(ByteWriter& writer, const CImage* image) {
  writer.Write<uint8_t>(image != nullptr);
  if (!image) return;
  writer.Write<int32_t>(image->Width());
  writer.Write<int32_t>(image->Height());
  writer.Write<int32_t>(image->GetResolution().cx);
  writer.Write<int32_t>(image->GetResolution().cy);
  writer.Write<uint16_t>(static_cast<uint16_t>(image->GetBitsPerPixel()));
  for (int y = 0; y < image->Height(); ++y) writer.WriteBytes({image->Row(y), image->RowBytes()});
}

RECERR ReadImage(ByteReader& reader, std::shared_ptr<CImage>& image) {
  if (reader.Read<uint8_t>() == 0) return reader.Ok() ? REC_OK : SetError(API_FILEFORMAT_ERR);
  const SIZE size = {reader.Read<int32_t>(), reader.Read<int32_t>()};
  const SIZE resolution = {reader.Read<int32_t>(), reader.Read<int32_t>()};
  const int bits = reader.Read<uint16_t>();
  if (!reader.Ok() || size.cx < 1 || size.cy < 1 || size.cx > kLargestMemorySide || size.cy > kLargestMemorySide ||
      (bits != 1 && bits != 8 && bits != 24) || resolution.cx < 1 || resolution.cy < 1 ||
      !reader.Holds(size.cy, PackedBytes(size.cx, bits))) {
    return SetError(API_FILEFORMAT_ERR);
  }
  auto read = std::make_shared<CImage>();
  if (!read->CreateCleared(size, resolution, bits)) return GetImgErrorCode();
  for (int y = 0; y < size.cy; ++y) {
    const ByteSpan row = reader.Take(read->RowBytes());
    std::copy(row.begin(), row.end(), read->Row(y));
  }
  image = std::move(read);
  return REC_OK;
}

RECERR ReadLayers(ByteSpan bytes, MrcLayers& layers) {
  ByteReader reader(bytes);
  const uint32_t signature = reader.Read<uint32_t>(), version = reader.Read<uint32_t>();
  const uint32_t count = reader.Read<uint32_t>();
  if (!reader.Ok() || signature != kMemorySignature || version != kMemoryVersion) return SetError(API_FILEFORMAT_ERR);
  for (uint32_t i = 0; i < count; ++i) {
    MrcLayer layer;
    layer.kind = reader.Read<uint32_t>();
    layer.color = reader.Read<uint32_t>();
    layer.left = reader.Read<double>(), layer.top = reader.Read<double>();
    layer.right = reader.Read<double>(), layer.bottom = reader.Read<double>();
    RETURN_IF_FAILED(ReadImage(reader, layer.picture));
    RETURN_IF_FAILED(ReadImage(reader, layer.mask));
    if (!reader.Ok()) return SetError(API_FILEFORMAT_ERR);
    layers.push_back(std::move(layer));
  }
  return REC_OK;
}

RECT RectOf(const MrcLayer& layer) {
  return {static_cast<int>(layer.left), static_cast<int>(layer.top), static_cast<int>(layer.right),
          static_cast<int>(layer.bottom)};
}

// A layer's mask stretched over its rectangle, which also gives it the page's resolution.
ImagePtr MaskOver(const MrcLayer& layer) {
  const SIZE size = SizeOf(RectOf(layer));
  auto stretched = std::make_unique<CImage>();
  return stretched->GetImageArea(layer.mask.get(), nullptr, &size) ? std::move(stretched) : nullptr;
}

// The page that the layers show: the first picture without a mask below, each masked layer painted over it. A
// picture smaller than its rectangle is stretched over the whole of it.
RECERR Recombine(const MrcLayers& layers, ImagePtr& page) {
  RECT bounds = {};
  for (const MrcLayer& layer : layers) bounds = IsEmpty(bounds) ? RectOf(layer) : Union(bounds, RectOf(layer));
  if (IsEmpty(bounds)) return SetError(API_FILEFORMAT_ERR);
  const SIZE size = SizeOf(bounds);
  for (const MrcLayer& layer : layers) {
    if (layer.picture && !layer.mask && !page)
      RETURN_IF_FAILED(ImgTransform(layer.picture.get(), nullptr, &size, 24, &page));
  }
  for (const MrcLayer& layer : layers) {
    if (!layer.mask) continue;
    const RECT at = Offset(RectOf(layer), -bounds.left, -bounds.top);
    const ImagePtr layer_mask = MaskOver(layer);
    if (!layer_mask) return GetImgErrorCode();
    if (!page) {
      page = std::make_unique<CImage>();
      if (!page->CreateWhite(size, layer_mask->GetResolution(), 24)) return GetImgErrorCode();
    }
    auto mask = std::make_unique<CImage>();
    if (!mask->CreateCleared(size, page->GetResolution(), 1) ||
        !mask->nsW32_CopyRect(&at, layer_mask.get(), nullptr, STRETCH_DELETE)) {
      return GetImgErrorCode();
    }
    if (!layer.picture) {
      RETURN_IF_FAILED(AddLayer(page.get(), mask.get(), layer.color));
      continue;
    }
    ImagePtr picture;
    const SIZE layer_size = SizeOf(at);
    RETURN_IF_FAILED(ImgTransform(layer.picture.get(), nullptr, &layer_size, 24, &picture));
    auto placed = std::make_unique<CImage>();
    if (!placed->CreateCleared(size, page->GetResolution(), 24) ||
        !placed->nsW32_CopyRect(&at, picture.get(), nullptr, STRETCH_DELETE)) {
      return GetImgErrorCode();
    }
    RETURN_IF_FAILED(ImgCopyByMaskMt(page.get(), mask.get(), placed.get()));
  }
  if (!page) {
    page = std::make_unique<CImage>();
    if (!page->CreateWhite(size, kDefaultResolution, 24)) return GetImgErrorCode();
  }
  return REC_OK;
}

}  // namespace

RECERR GetMrcLayersNew(CPage* page, uint16_t flags, const RECT* area, MrcLayers* layers) {
  if (!page) return SetError(PAGE_NOPAGE_ERR);
  if (!layers) return SetError(API_PARAMETER_ERR);
  layers->clear();
  const CImage* current = page->GetImage(II_CURRENT);
  if (!current) return SetImgErrorCode(IMG_NOIMAGE_ERR);
  RECT bounds = current->Bounds();
  if (area && !current->GetValidRect(area, &bounds)) return SetImgErrorCode(IMG_RECT_ERR);
  if (current->GetBitsPerPixel() == 1) {
    MrcLayer layer = LayerOver(bounds);
    const SIZE mask_size = SubsampledSize(SizeOf(bounds), sts_nMRCSubSampleSelLayer);
    layer.mask = Shared(SelectorOver(*current, current->GetSize(), bounds, mask_size, false));
    layer.color = kBlack;
    layer.kind = MrcLayer::kForeground;
    if (!layer.mask) return GetImgErrorCode();
    layers->push_back(std::move(layer));
    return REC_OK;
  }
  const CImage* text = GetBWImg(page);
  if (!text) return GetImgErrorCode();
  const RECERR result = SeparateColourPage(*page, *current, *text, flags, bounds, *layers);
  if (Failed(result)) layers->clear();
  return result;
}

RECERR GetMrcMemLayers(CPage* page, Bytes* layers) {
  if (!layers) return SetError(API_PARAMETER_ERR);
  MrcLayers separated;
  RETURN_IF_FAILED(GetMrcLayersNew(page, kAllMrcLayers, nullptr, &separated));
  ByteWriter writer;
  writer.Write(kMemorySignature);
  writer.Write(kMemoryVersion);
  writer.Write(static_cast<uint32_t>(separated.size()));
  for (const MrcLayer& layer : separated) {
    writer.Write(layer.kind);
    writer.Write(static_cast<uint32_t>(layer.color));
    for (const double edge : {layer.left, layer.top, layer.right, layer.bottom}) writer.Write(edge);
    WriteImage(writer, layer.picture.get());
    WriteImage(writer, layer.mask.get());
  }
  *layers = writer.Release();
  return REC_OK;
}

RECERR LoadMrcMemLayers(ByteSpan layers, CPage* page) {
  if (!page) return SetError(PAGE_NOPAGE_ERR);
  MrcLayers read;
  RETURN_IF_FAILED(ReadLayers(layers, read));
  ImagePtr combined;
  RETURN_IF_FAILED(Recombine(read, combined));
  if (!page->Attach(II_CURRENT, std::move(combined)) || !page->DropImageAfter(II_CURRENT)) return GetImgErrorCode();
  return REC_OK;
}

// Gives the background's pixels under the mask, where text was cut out, the colours of the background around them.
RECERR ConsolidateBG(CImage* background, const CImage* mask) {
  if (!background || !mask) return SetImgErrorCode(IMG_NOIMAGE_ERR);
  ImagePtr converted;
  const CImage* colours = AsLayerSource(*background, converted);
  if (!colours) return GetImgErrorCode();
  const ImagePtr known = SelectorAtSize(*mask, colours->GetSize(), true);
  if (!known || !known->InvertRect(nullptr)) return GetImgErrorCode();
  ImagePtr filled, filled_known;
  RETURN_IF_FAILED(MaskedSmooth(colours, known.get(), kConsolidationSide, &filled, &filled_known));
  RETURN_IF_FAILED(FillAll(filled.get(), filled_known.get()));
  return ImgResult(background->Attach(*filled));
}

}  // namespace velmora
