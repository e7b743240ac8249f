/*
 * Supplies pixels to a page's images when they are first needed and marks the page changed when an
 * image or palette changes. An output image is composed from the current image and the background
 * layer. Other pixels come from the page's data stream while that still describes the image, and
 * failing that from the opened page file. Images are told apart by comparing their addresses with
 * the page's slots, because one image may fill several. The one owner object has no state of its
 * own, so it serves every page.
 */
#include "page/images/image_owner.h"

#include <algorithm>

#include "page/page_state.h"

namespace velmora {
namespace {

// With a compressed stream present, the original always matches. The current image matches until
// it is marked as edited, or for as long as it is the same object as the original.
bool StreamDescribes(const CPage& page, const CImage& image) {
  const PageState& state = page.State();
  if (state.stream.compression == SC_NONE) return false;
  return &image == state.images[II_ORIGINAL] ||
         (&image == state.images[II_CURRENT] && !page.GetDataStreamFlag(StreamFlag::kCurrentImageEdited));
}

// Null for a current image that has been more than turned.
ImagePtr DecodeFromStream(CPage& page, const CImage& image) {
  const bool is_original = &image == page.State().images[II_ORIGINAL];
  ImagePtr decoded;
  // The result of decompression is not looked at here: a failure leaves the pointer null, and
  // FetchPixels then tries the page file.
  if (is_original || page.GetTransfromInfo() <= TrInfo::kQuarterTurns)
    page.DecompressDataStream2(decoded, !is_original);
  return decoded;
}

// The file holds a shared image under one of its slots, and a current image that was never changed as the original.
ImagePtr LoadFromFile(CPage& page, const CImage& image) {
  const ImageSlots& slots = page.State().images;
  const IMAGEINDEX own = image.GetImageIndex();
  // The image's own index is tried first. For an image shared by the original and current slots
  // with the index II_ORIGINAL, the loop then tries II_CURRENT.
  if (ImagePtr loaded = page.Load(&image, own)) return loaded;
  for (const IMAGEINDEX ii : kImageSlots) {
    if (ii == II_BGLAYER || ii == own || slots[ii] != &image) continue;
    if (ImagePtr loaded = page.Load(&image, ii)) return loaded;
  }
  if (&image == slots[II_CURRENT] && !slots[II_ORIGINAL]) return page.Load(&image, II_ORIGINAL);
  return nullptr;
}

// The current image, with the background layer showing through under the page's text.
ImagePtr ComposeOutputImage(CPage& page, const CImage& description) {
  const CImage* current = page.GetImage(II_CURRENT);
  const CImage* background = page.GetImage(II_BGLAYER);
  if (!current) {
    SetImgErrorCode(IMG_NOIMAGE_ERR);
    return nullptr;
  }
  // Noted before the copying below, which may fetch the pixels. What was not loaded beforehand is
  // discarded again at the end.
  const bool current_was_loaded = current->IsLoaded();
  const bool background_was_loaded = !background || background->IsLoaded();

  auto output = std::make_unique<CImage>();
  const SIZE size = description.GetSize();
  if (!output->GetImageArea(current, nullptr, &size)) return nullptr;
  output->SetResolution(description.GetResolution());
  if (background) {
    // The same rectangle serves as source and target, so the layer has to line up with the current
    // image.
    for (const RECT& rect : page.GetTxtRects()) output->nsW32_CopyRect(&rect, background, &rect);
  }

  if (!current_was_loaded) page.Discard(II_CURRENT);
  if (!background_was_loaded) page.Discard(II_BGLAYER);
  return output;
}

class PageImageOwner final : public ImageOwnerPort {
 public:
  uint64_t LockingThread(const CPage& page) const override { return page.GetTid(); }
  bool HasDataStreamFor(const CPage& page, const CImage& image) const override { return StreamDescribes(page, image); }
  bool HoldsGeometryOnly(const CPage& page) const override { return page.GetPreprocFlags(Preproc::kNoPixels); }

  // These do without the page's lock, whose holder may be waiting for the image.
  void OnImageChanged(CPage& page, const CImage& image) const override {
    // An output image is composed anew on demand, so a change to it is no change of the page.
    const IMAGEINDEX ii = image.GetImageIndex();
    if (ii != II_OUTPUT) page.State().parts.changed.Raise(Changed::kPage);
  }
  void OnPaletteChanged(CPage& page) const override { page.State().parts.changed.Raise(Changed::kPage); }

  Fetched FetchPixels(CPage& page, const CImage& image) const override {
    if (image.GetImageIndex() == II_OUTPUT) return {ComposeOutputImage(page, image)};
    const bool in_stream = StreamDescribes(page, image);
    if (in_stream) {
      if (ImagePtr decoded = DecodeFromStream(page, image)) return {std::move(decoded), true};
    }
    if (page.IsOpened()) {
      if (ImagePtr loaded = LoadFromFile(page, image)) return {std::move(loaded)};
      // An error left by a failed decoding is more telling than the general one, so it is kept;
      // IMG_NOPIXELS_ERR is set only when there is none.
      SetImgErrorCodeFromLast();
    } else if (!in_stream || GetImgErrorCode() == REC_OK) {
      SetImgErrorCode(IMG_NOPIXELS_ERR);
    }
    return {};
  }
};

}  // namespace

const ImageOwnerPort& PageAsImageOwner() {
  static const PageImageOwner owner;
  return owner;
}

}  // namespace velmora
