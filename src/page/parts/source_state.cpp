// Whether a page has a data stream or PDF information, and giving the stream up.
#include "image/bitmap/rotation.h"
#include "page/images/held_images.h"
#include "page/page_state.h"

namespace velmora {
namespace {

// An empty slot does not count as lacking pixels, so decoding fills images that exist but never
// creates one.
bool LacksPixels(const CImage* image) { return image && !image->HasPixels(); }

// Decoding is no change of an image.
template <class Fill>
bool FillKeepingMarks(CImage& image, Fill fill) {
  // The changed state is kept in two places, and filling may touch both. They are put back even if
  // the fill fails.
  const bool was_changed = image.IsChanged();
  const bool was_flagged = image.GetFlag(CImageFlags::kChanged);
  const bool filled = fill();
  image.SetChanged(was_changed);
  image.SetFlag(CImageFlags::kChanged, was_flagged);
  return filled;
}

}  // namespace

// The order of the checks decides the answer: an edited current image is reported as edited
// whether or not it has pixels.
DataStreamInfo CPage::GetDataStreamInfo(bool include_save_only) const {
  const PageLock lock(*this);
  if (state_->stream.compression == SC_NONE) return DataStreamInfo::kNone;
  // A stream kept only for saving is hidden unless the caller asks for it. DecompressDataStream
  // does not ask, so it never decodes such a stream.
  if (!include_save_only && GetDataStreamFlag(StreamFlag::kKeptForSaving)) return DataStreamInfo::kNone;
  if (GetDataStreamFlag(StreamFlag::kCurrentImageEdited)) return DataStreamInfo::kEdited;
  const CImage* current = state_->images[II_CURRENT];
  return current && current->HasPixels() ? DataStreamInfo::kDecoded : DataStreamInfo::kNotDecoded;
}

SIZE CPage::GetDataStreamResolution() const { return state_->stream.resolution; }
void CPage::SetDataStreamResolution(SIZE resolution) { state_->stream.resolution = resolution; }

RECERR CPage::DecompressDataStream() {
  const HeldImages held(*this, II_ORIGINAL, LastDerivedSlot(II_ORIGINAL));
  if (!held) return IMG_LOCKED_ERR;
  const DataStreamInfo info = GetDataStreamInfo(false);
  CImage* original = state_->images[II_ORIGINAL];
  CImage* current = state_->images[II_CURRENT];
  // When both slots share one image, it is filled once, as the current image, and so gets the
  // page's rotation.
  const bool fill_original = LacksPixels(original) && original != current;
  // An edited current image is not the stream's to replace.
  const bool fill_current = LacksPixels(current) && (info != DataStreamInfo::kEdited || current == original);
  if (info == DataStreamInfo::kNone || (!fill_original && !fill_current)) return REC_OK;

  ImagePtr decoded;
  const RECERR result = DecompressDataStreamI(decoded, false);
  // The image decides, not the code: if one came back, work goes on and the code that came with it
  // is returned at the end.
  if (!decoded) return result;
  // Only the current image is turned by the page's rotation; a separate original stays as the
  // stream has it.
  const auto copy_and_turn = [&] {
    return current->GetImageArea(decoded.get(), nullptr) &&
           (GetRotation() == ROT_NO || ImageRotateImg(current, GetRotation()));
  };
  if (fill_current && !FillKeepingMarks(*current, copy_and_turn)) return GetImgErrorCode();
  if (fill_original && !FillKeepingMarks(*original, [&] { return original->Attach(*decoded); }))
    return GetImgErrorCode();
  return result;
}

RECERR CPage::DeleteDataStream() {
  const HeldImages held(*this, II_ORIGINAL);
  if (!held) return IMG_LOCKED_ERR;
  DeleteDataStream2();
  return REC_OK;
}

// Does the work without holding the images, which DeleteDataStream does first. With the
// compression at SC_NONE, GetDataStreamInfo answers kNone.
void CPage::DeleteDataStream2() {
  const PageLock lock(*this);
  PageDataStream& stream = state_->stream;
  stream.compression = SC_NONE;
  stream.bytes.reset();
  // The flags describe the stream being dropped and would otherwise apply to the next one.
  stream.flags.Assign(0);
  state_->parts.changed.Raise(Changed::kDataStream);
  // Without this the page would still count the stored stream as waiting to be read.
  state_->parts.not_loaded.Clear(NotLoaded::kDataStream);
}

// Answers without reading anything: information still in the page file counts as long as that file
// is open.
bool CPage::isPdfInfo() const { return state_->pdf.info || (state_->pdf.in_page_file && IsOpened()); }

// Reads the information on the first call. The page keeps ownership, and the result is null if
// there is none or reading it gave none.
PDFINFO* CPage::GetPdfInfo() const {
  const PageLock lock(*this);
  if (!state_->pdf.info && isPdfInfo()) const_cast<CPage*>(this)->LoadPdfInfo();
  return state_->pdf.info.get();
}

int CPage::GetPdfGraphicsMode() const { return state_->pdf.graphics_mode; }
std::span<const RECT> CPage::GetPdfGraphicsRects() const { return state_->pdf.graphics_rects; }

bool CPage::PdfModeIsGraphicsonly() const {
  const int mode = GetPdfGraphicsMode();
  return mode == PdfGraphicsMode::kGraphicsOnly || mode == PdfGraphicsMode::kLegalGraphicsOnly;
}

}  // namespace velmora
