// The data stream of a page: its original image as the compressed bytes that the image file held.
#include <velmora/image_file_types.h>

#include "core/settings/keys/image.h"
#include "geometry/rect.h"
#include "image/bitmap/rotation.h"
#include "page/images/held_images.h"
#include "page/images/page_geometry.h"
#include "page/page_state.h"
#include "page/ports.h"
#include "support/memory_file.h"
#include "support/settings/collection.h"

namespace velmora {
namespace {

// Size, resolution and depth must all agree exactly; there is no tolerance.
bool Describes(const COMPRESSED_IMG_INFO& info, const CImage& image) {
  return image.GetSize() == info.Size && image.GetResolution() == info.DPI &&
         image.GetBitsPerPixel() == info.BitsPerPixel;
}

// Any compression other than the two JPEG kinds gives the zero value of IMF_TYPE, so callers get
// no error for it.
IMF_TYPE FileTypeOf(STREAM_COMPRESSION compression) {
  if (compression == SC_JPEG) return FT_JPEG;
  return compression == SC_JPEG2000 ? FT_JPEG2000 : IMF_TYPE{};
}

// From the decoded stream to the original image.
TransformMatrix StreamToOriginal(const CPage& page) {
  const IMG_ROTATE turn = page.GetOrientation();
  return MakeRotateMatrix(Turned(page.GetOriginalSize(), turn), turn);
}

// Null when they are neither in memory nor to be had from the page file.
std::shared_ptr<const Bytes> StreamBytes(const CPage& page) {
  // One lock covers the test, the load and the copy of the pointer. The result of the load is not
  // looked at: `stream` is a reference into the page state, so bytes that were loaded show up in
  // it, and after a failed load it still holds null. The returned shared pointer keeps the bytes
  // alive after the lock is gone.
  const PageLock lock(page);
  const PageDataStream& stream = page.State().stream;
  if (!stream.bytes) const_cast<CPage&>(page).LoadDataStream();
  return stream.bytes;
}

// The host hears no progress of this, and its wish for converted images does not apply.
RECERR Decode(ByteSpan bytes, ImagePtr& image) {
  const StreamDecoderPort* decoder = InstalledPagePorts().stream_decoder;
  if (!decoder) return ServiceNotConnected("the decoding of data streams");
  // Whatever the decoder or the set-up throws ends here as an error code, so callers only have to
  // test the result.
  try {
    TemporaryCollection settings;
    settings.SilenceProgress();
    sts_ImgBinarizationPrimaryMode = CNV_NO;
    const MemFileName name;
    NameMemoryFile(name.Path(), MakeViewStorage(bytes));
    return decoder->DecodeImageFile(name.Path().c_str(), image);
  } catch (...) {
    return API_EXCEPTION_ERR;
  }
}

}  // namespace

// Every step that can refuse comes before DeleteDataStream2, so a false return leaves the stream
// that the page already had.
bool CPage::AttachDataStream(std::vector<uint8_t> bytes, const COMPRESSED_IMG_INFO& info, IMG_ROTATE rotation,
                             SIZE resolution) {
  const HeldImages held(*this, II_ORIGINAL);
  if (!held) return false;
  CImage* original = state_->images[II_ORIGINAL];
  if (original && original->HasPixels() && !Describes(info, *original)) return false;

  if (!original || !original->HasPixels()) {
    // The original gets its geometry without any pixels being decoded. The description is that of
    // the turned image: a 3000 x 2000 stream with a quarter turn describes a 2000 x 3000 original,
    // and its line size is worked out for 2000 pixels.
    const tagIMAGE description = {
        .size = Turned(info.Size, rotation),
        .bytes_per_line = CImage::CalcLineSize(Turned(info.Size, rotation), info.BitsPerPixel, PAD_128BITBOUNDARY),
        .resolution = Turned(info.DPI, rotation),
        .bits_per_pixel = info.BitsPerPixel};
    // A new image is made only when the page has none; an existing one without pixels is described
    // in place and stays the same object.
    ImagePtr fresh = original ? nullptr : std::make_unique<CImage>();
    if (!(original ? original : fresh.get())->Attach(description)) return false;
    if (fresh && !Attach(II_ORIGINAL, std::move(fresh))) return false;
  }

  // The old stream goes before the new fields are written; in the other order the deletion would
  // hit the new stream.
  DeleteDataStream2();
  state_->stream.compression = info.Compression;
  state_->stream.bytes = std::make_shared<const Bytes>(std::move(bytes));
  state_->stream.resolution = resolution;
  // This replaces the whole record, its orientation included, so SetOrientation has to come after
  // it.
  state_->original = {.size = info.Size,
                      .resolution = info.DPI,
                      .actual_resolution = Turned(info.DPI, rotation),
                      .bits_per_pixel = info.BitsPerPixel,
                      .file_type = FileTypeOf(info.Compression)};
  SetOrientation(rotation);
  return true;
}

// Returns the compression if the stream can stand for image `ii`, otherwise SC_NONE. `kind` must
// not be null; `matrix` and `rotation` may be.
STREAM_COMPRESSION CPage::GetDataStreamCompression(IMAGEINDEX ii, TrInfo* kind, double* matrix, IMG_ROTATE* rotation,
                                                   bool include_save_only) const {
  const PageLock lock(*this);
  if (rotation) *rotation = ROT_NO;
  // This return leaves *kind and the matrix unwritten, so callers look at the returned compression
  // first.
  if (!include_save_only && GetDataStreamFlag(StreamFlag::kKeptForSaving)) return SC_NONE;
  const STREAM_COMPRESSION compression = state_->stream.compression;

  if (ii == II_ORIGINAL) {
    const bool turned = GetOrientation() != ROT_NO;
    if (rotation) *rotation = GetOrientation();
    // An unturned original leaves the matrix as the caller passed it; kSame tells that none is
    // needed.
    if (turned && matrix) std::ranges::copy(StreamToOriginal(*this), matrix);
    *kind = turned ? TrInfo::kQuarterTurns : TrInfo::kSame;
    return compression;
  }
  if (ii != II_CURRENT || compression == SC_NONE || GetDataStreamFlag(StreamFlag::kCurrentImageEdited)) {
    *kind = TrInfo::kUnrelated;
    return SC_NONE;
  }
  // The composition leads from the decoded stream over the original to the current image.
  if (matrix) std::ranges::copy(ComposeMatrices(GetTransformMatrix(), StreamToOriginal(*this).data()), matrix);
  if (rotation) *rotation = GetDataStreamRotation(true);
  *kind = GetTransfromInfo();
  // Relies on the order of TrInfo: a kind beyond kAffine cannot be expressed by the matrix, so the
  // stream is withheld although the outputs are already filled.
  return *kind > TrInfo::kAffine ? SC_NONE : compression;
}

// The span points into the page's own bytes and owns nothing, so it must not be used once the page
// drops or replaces its stream.
bool CPage::GetDataStream(IMAGEINDEX ii, std::span<const uint8_t>* bytes, COMPRESSED_IMG_INFO* info,
                          bool include_save_only) const {
  const PageLock lock(*this);
  *bytes = {};
  TrInfo kind;
  const STREAM_COMPRESSION compression = GetDataStreamCompression(ii, &kind, nullptr, nullptr, include_save_only);
  // StreamBytes may load the bytes first, which is why the state's pointer can be dereferenced
  // next. Like the call before it, it takes the page lock again, so that lock has to be
  // re-entrant.
  if (compression == SC_NONE || !StreamBytes(*this)) return false;
  *bytes = *state_->stream.bytes;
  if (info) {
    const OriginalImage& original = state_->original;
    *info = {compression, Turned(original.size, original.orientation),
             Turned(original.actual_resolution, original.orientation), original.bits_per_pixel, 0};
  }
  return true;
}

RECERR CPage::DecompressDataStreamI(std::unique_ptr<CImage>& image, bool with_current_rotation) {
  image.reset();
  // Holding the shared pointer here keeps the bytes alive through Decode, which takes only a span
  // of them.
  const auto bytes = state_->stream.compression == SC_NONE ? nullptr : StreamBytes(*this);
  if (!bytes || bytes->empty()) return API_PARAMETER_ERR;
  ImagePtr decoded;
  const RECERR result = Decode(*bytes, decoded);
  if (Failed(result)) return result;

  // A zero on either axis means that no resolution was recorded, and the one that the decoder
  // found stays.
  if (const SIZE resolution = state_->stream.resolution; resolution.cx != 0 && resolution.cy != 0) {
    decoded->SetResolution(resolution);
  }
  const IMG_ROTATE turn = GetDataStreamRotation(with_current_rotation);
  // `image` is filled only after the turn, so a failed rotation leaves the caller with null and
  // not with an unturned image.
  if (turn != ROT_NO && !ImageRotateImg(decoded.get(), turn)) return GetImgErrorCode();
  image = std::move(decoded);
  // Returns the decoder's own code and not REC_OK, so that one which Failed lets through still
  // reaches the caller.
  return result;
}

// Holds the page lock for the whole decode and records a failure as the image error code, which
// the inner method leaves to its caller.
RECERR CPage::DecompressDataStream2(std::unique_ptr<CImage>& image, bool with_current_rotation) {
  const PageLock lock(*this);
  const RECERR result = DecompressDataStreamI(image, with_current_rotation);
  if (Failed(result)) SetImgErrorCode(result);
  return result;
}

}  // namespace velmora
