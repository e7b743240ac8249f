// What ties a page to its open page file.
#pragma once

#include <velmora/image_file_types.h>

#include <map>
#include <mutex>
#include <optional>

#include "image/image.h"
#include "page/file/container.h"

namespace velmora {

// An image slot that a page file stores.
struct StoredSlot {
  IMAGEINDEX index;
  PageStreamId pixels;
  std::optional<PageStreamId> palette;
  IMAGEINDEX level;  // the lowest level of saving that writes it
  uint16_t record;   // the id of its record in the header stream
  uint32_t kind;     // its number there
};

// Lowest slot first.
inline constexpr std::array<StoredSlot, 8> kStoredSlots = {{
    {II_BGLAYER, PageStreamId::kBackground, {}, II_BGLAYER, 1301, 5},
    {II_ORIGINAL, PageStreamId::kOriginal, PageStreamId::kOriginalPalette, II_ORIGINAL, 1280, 0},
    {II_CURRENT, PageStreamId::kCurrent, PageStreamId::kCurrentPalette, II_CURRENT, 1296, 1},
    {II_BW, PageStreamId::kBlackAndWhite, PageStreamId::kBlackAndWhitePalette, II_BW, 1312, 2},
    {II_OCR, PageStreamId::kOcrImage, {}, II_OCR, 1376, 3},
    {II_THUMBNAIL, PageStreamId::kThumbnail, PageStreamId::kThumbnailPalette, II_THUMBNAIL, 1328, 4},
    {II_EXTRA, PageStreamId::kExtra, PageStreamId::kExtraPalette, II_BW, 1320, 6},
    {II_NOISEMAP, PageStreamId::kNoiseMap, {}, II_BW, 1344, 100},
}};

// For each of kStoredSlots, the one under which its image is stored: itself, a lower one, or null when it is empty.
using SlotOwners = std::array<const StoredSlot*, kStoredSlots.size()>;

class CPageSer {
 public:
  explicit CPageSer(const std::string& path);
  ~CPageSer();

  // For the stop of the layer.
  static int LiveCount();

  // Guards all below, and keeps the pages that have one file open from interleaving. Taken after the page's lock.
  [[nodiscard]] std::unique_lock<std::recursive_mutex> LockFile() const { return std::unique_lock(*file_lock_); }

  PageContainer container;
  // The stream that holds an image's pixels as they were when it was last unchanged. It need not be that of the
  // image's slot: images move between slots, and share pixels.
  std::map<const CImage*, PageStreamId> homes;
  std::optional<int> jpeg2000_quality;  // set when images are to be stored so

 private:
  std::shared_ptr<std::recursive_mutex> file_lock_;
};

// The header stream: the page's properties, and the descriptions of its images.
Bytes WriteHeaderStream(const CPage& page, const SlotOwners& owners);
// Gives a page without images those descriptions, with their palettes.
RECERR ReadHeaderStream(PageContainer& container, CPage& page);

// An image stream. The caller holds the image's lock; `lossless` does not count against JPEG 2000.
RECERR EncodeImageStream(const CImage& image, bool lossless, std::optional<int> jpeg2000_quality, Bytes* stream);
RECERR DecodeImageStream(ByteSpan stream, const CImage& description, ImagePtr* image);

// Whether the image can be had from the page's data stream, so that it need not be stored.
bool ComesFromDataStream(const CPage& page, const CImage& image);

}  // namespace velmora
