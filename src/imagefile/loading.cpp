/*
 * Turns the pages of an open image file into images, raw lines, compressed streams or
 * descriptions. To load a page, its number is resolved, BeginPage starts it, its lines run through
 * a converter, and the finished image is turned upright. The file object carries the state between
 * calls: nCurPage is the base for relative page numbers, and bDescribed tells whether the file's
 * fields describe that page. The line and body readers depend on both, so ImfLoadHeader has to
 * come before them.
 */
#include "imagefile/loading.h"

#include "geometry/rect.h"
#include "image/bitmap/rotation.h"
#include "image/kernels/line_transfer.h"
#include "imagefile/camera_exif.h"
#include "imagefile/formats.h"
#include "imagefile/formats/stored_page.h"
#include "imagefile/line_streams.h"
#include "imagefile/opening.h"
#include "imagefile/page_image_stream.h"
#include "imagefile/pdf/pdf_file.h"
#include "support/scope_exit.h"
#include "support/settings/tree.h"

namespace velmora {
namespace {

constexpr int kChannels = 3;

// Adds the file's name to a failure. Success and warnings pass through unchanged, so callers can
// still act on a warning.
RECERR Recorded(RECERR result, const CIMF& file, SourcePlace place = SourcePlace::Here()) {
  return Failed(result) ? SetError(result, file.szFileName, place) : result;
}

RECERR RequireReading(const CIMF& file) { return file.bRead ? REC_OK : SetError(IMF_READ_ERR, file.szFileName); }

// Planes come in two layouts. With nPlanarFlag each plane is stored whole, one after the other;
// three planes without it alternate line by line. Either way three file lines make one row.
bool HasPlanes(const CIMF& file) { return file.nPlanarFlag != 0 || file.nPlanes == kChannels; }

Bytes LineBuffer(const CIMF& file) {
  return Bytes(std::max<size_t>(file.nFileLineBytes, PackedBytes(file.nWidth, file.nBitsPerPixel)) + kSpareLineBytes);
}

// The row of the page that the line with this number belongs to.
int RowOfLine(const CIMF& file, int64_t line) {
  const int height = static_cast<int>(file.nHeight);
  const int row = static_cast<int>(file.nPlanarFlag ? line % height : HasPlanes(file) ? line / kChannels : line);
  return file.nOrientation == kLinesBottomUp ? height - 1 - row : row;
}

// Converts the rectangle of the page that has been started. When a line fails, what came before it is the image.
RECERR ConvertLines(CIMF& file, const tagIMAGE& description, const RECT& rect, ImagePtr* image) {
  // The page is ended on every way out, early returns included, so a caller that began it leaves
  // the ending to this function.
  const ScopeExit end_page([&] { file.EndPage(); });
  unsigned flags = file.GetImageAttrib() & ~CIMF::kAttribDefaultDpi;
  if (description.bits_per_pixel != 24) flags &= ~ConvFlag::kBlueFirst;
  LineConvPtr converter;
  RETURN_IF_FAILED(ImgStartConvP(SizeOf(rect), description.bits_per_pixel, description.resolution, flags,
                                 file.IsPalette() ? file.pPalette.data() : nullptr, &converter));

  const int lines_per_row = HasPlanes(file) ? kChannels : 1;
  // A line of a plane holds one channel only: 24 bits over 3 lines is 8 bits a pixel, so a left
  // edge of 10 skips 80 bits and not 240.
  const size_t line_depth = description.bits_per_pixel / lines_per_row;
  Bytes line = LineBuffer(file), part = line;
  RECERR failure = REC_OK;
  // Counts the lines still to be converted, not those read. A rectangle 20 rows high needs 60
  // lines from a file with planes. Lines outside the rectangle are read and dropped, since
  // ReadLine gives the lines in sequence, and reading stops once the last wanted line is
  // converted.
  int64_t wanted = int64_t{Height(rect)} * lines_per_row;
  for (int64_t number = 0; wanted > 0 && failure == REC_OK; ++number) {
    failure = Recorded(file.ReadLine(line.data(), line.size()), file);
    const int row = RowOfLine(file, number);
    if (failure != REC_OK || row < rect.top || row >= rect.bottom) continue;
    // The left edge may fall inside a byte, as at pixel 3 of a 1-bit line, so the bits are shifted
    // to start a line of their own. At a left edge of 0 the line can be passed on as it is,
    // because the converter was set up with the width of the rectangle.
    if (rect.left > 0) CopyBits(part.data(), line.data(), rect.left * line_depth, Width(rect) * line_depth);
    // A failing converter ends the work without an image, unlike a failing read, which keeps the
    // rows converted so far.
    if (const RECERR result = LineConv(converter.get(), rect.left > 0 ? part.data() : line.data())) return result;
    --wanted;
  }
  // The converter is stopped after a read failure too, because this is what turns the rows before
  // it into an image.
  const RECERR stopped = ImgStopConv(std::move(converter), image);
  // A page whose lower part its decoder had to make up is whole in size but not in content.
  if (failure == REC_OK) return stopped == REC_OK && file.LostData() ? IMF_PARTIAL_WARN : stopped;
  // An image without rows counts as none, so a failure in the very first line is reported as an
  // error and not as a partial page. The read failure is recorded again, so that it is the error
  // left standing after the converter was stopped.
  if (*image && (*image)->Height() == 0) image->reset();
  return *image ? IMF_PARTIAL_WARN : Recorded(failure, file);
}

// Interlaced rows only find their places in the whole page.
RECERR CutFromWholePage(CIMF& file, const tagIMAGE& description, const RECT& rect, ImagePtr* image) {
  ImagePtr whole;
  const RECERR result = ConvertLines(file, description, RectOfSize(description.size), &whole);
  // Only a missing image ends the work here. A partial page is still cut, and its warning is
  // returned with the part.
  if (!whole) return result;
  auto part = std::make_unique<CImage>();
  if (!part->GetImageArea(whole.get(), &rect)) return GetImgErrorCode();
  *image = std::move(part);
  return result;
}

// A loaded page keeps what its file says about it (a camera's EXIF: its orientation and resolution).
tagIMAGE WithPageMetadata() {
  tagIMAGE description;
  description.wants_metadata = true;
  return description;
}

// Works from the fields of the file, so DescribePage must have run for the current page.
IMG_INFO InfoOfCurrentPage(const CIMF& file) {
  tagIMAGE description;
  file.Describe(&description);
  const std::shared_ptr<CStsTreeNode> metadata = file.FindPageMetaNode(file.nCurPage);
  // The size as the page will stand once loaded.
  const IMG_ROTATE turn = file.nType == FT_JPEG && metadata
                              ? ExifTurn(IsCameraExif(metadata->EnumerateChildNodes(nullptr, true)))
                              : RotationOfOrientation(static_cast<int>(file.nOrientation));
  // A page stored as 3000 x 2000 that needs a quarter turn is reported as 2000 x 3000.
  if (IsQuarterTurn(turn)) std::swap(description.size.cx, description.size.cy);
  return {.Size = description.size,
          .DPI = description.resolution,
          .BytesPerLine = description.bytes_per_line,
          .IsPalette = file.IsPalette(),
          .BitsPerPixel = description.bits_per_pixel,
          .ExifHandle = metadata ? metadata->Handle() : nullptr};
}

RECERR CheckPage(CIMF& file, int page) {
  int count = 0;
  const RECERR counted = Recorded(file.GetPageCount(&count), file);
  RETURN_IF_FAILED(counted);
  // A warning about the count does not stop this check: a page below the count is accepted even
  // then. With a count of 3, pages 0 to 2 pass.
  if (page >= 0 && page < count) return REC_OK;
  // A document that stays locked hides its pages: they are protected, not missing.
  if (counted == IMF_UNKNOWNCOUNT_WARN && page >= 0) return SetError(IMF_PROTECTED_ERR, file.szFileName);
  return SetErrorEx(IMF_PAGENUMBER_ERR, page, file.szFileName);
}

RECERR DescribePage(CIMF& file, int page) {
  if (page == file.nCurPage && file.bDescribed) return REC_OK;
  // Cleared before the work starts, so that a failure on the way cannot leave the fields of one
  // page passing for those of another.
  file.bDescribed = false;
  RETURN_IF_FAILED(file.PreSetting(page));
  tagIMAGE description = WithPageMetadata();
  file.bHeaderOnly = true;
  const RECERR result = file.LoadImageHeader(page, &description);
  // Switched off before the result is looked at; left on, it would also apply to later loads
  // through this file object.
  file.bHeaderOnly = false;
  // Describing a page makes it the current one, even when its header fails, so a page of -1 then
  // means the one after it.
  file.nCurPage = page;
  file.EndPage();
  file.bDescribed = !Failed(result);
  // A page whose compression is unknown still has a description.
  return result == IMF_NOTSUPPORTED_ERR && file.nFormat == FF_ASFILE ? REC_OK : result;
}

}  // namespace

RECERR ResolvePage(CIMF& file, int* page) {
  // -2 is treated like -1: after page 4 both give page 5. Past the last page the check fails with
  // IMF_PAGENUMBER_ERR, which ends a walk through the file.
  if (*page == -1 || *page == -2) *page = file.nCurPage + 1;
  return CheckPage(file, *page);
}

RECERR ImfLoadPage(CIMF& file, int page, ImagePtr* image) {
  // Emptied first, so that each early return leaves the caller with a null image.
  image->reset();
  RETURN_IF_FAILED(ResolvePage(file, &page));
  tagIMAGE description = WithPageMetadata();
  RETURN_IF_FAILED(Recorded(file.BeginPage(page, &description), file));
  const RECERR result = ConvertLines(file, description, RectOfSize(description.size), image);
  const IMG_ROTATE turn = RotationOfOrientation(static_cast<int>(file.nOrientation));
  // A partial image is turned too and keeps its warning. Only a failed turn drops the image, since
  // one lying on its side would break the promise of an upright page.
  if (!*image || turn == ROT_NO || ImageRotateImg(image->get(), turn)) return result;
  image->reset();
  return GetImgErrorCode();
}

RECERR ImfLoadPageRect(CIMF& file, int page, RECT rect, ImagePtr* image) {
  image->reset();
  tagIMAGE description;
  RETURN_IF_FAILED(ImfLoadHeader(file, page, &description));
  // Columns 90 to 150 on a page 100 wide become 90 to 100. A rectangle wholly outside the page
  // leaves nothing and is refused.
  rect = Intersection(rect, RectOfSize(description.size));
  if (IsEmpty(rect)) return SetError(API_PARAMETER_ERR);
  if (file.nConvFlags & ConvFlag::kInterlaced) return CutFromWholePage(file, description, rect, image);
  return ConvertLines(file, description, rect, image);
}

RECERR ImfLoadEx(const File& file, int page, ImagePtr* image) {
  ImageFilePtr opened;
  RETURN_IF_FAILED(ImfOpenForRead(file, &opened));
  return ImfLoadPage(*opened, page, image);
}

RECERR LoadImageFile(const std::string& path, int page, ImagePtr* image) {
  ImageFilePtr opened;
  RETURN_IF_FAILED(ImfOpenForRead(path, &opened));
  return ImfLoadPage(*opened, page, image);
}

RECERR ImfLoadHeader(CIMF& file, int page, tagIMAGE* description) {
  RETURN_IF_FAILED(RequireReading(file));
  // The page is not ended here, because the lines or the body are read from it next.
  return Recorded(file.BeginPage(page, description), file);
}

RECERR ImfLoadLine(CIMF& file, uint8_t* line, size_t size) {
  RETURN_IF_FAILED(RequireReading(file));
  if (!line || file.nCurPage < 0 || !file.bDescribed) return SetError(API_PARAMETER_ERR);
  // The caller's buffer need not have the room that a format class works in.
  Bytes own = LineBuffer(file);
  // The caller gets IMF_CODEC_ERR whatever the cause; the cause itself has been recorded with the
  // file's name.
  if (Failed(Recorded(file.ReadLine(own.data(), own.size()), file))) return IMF_CODEC_ERR;
  // A buffer that is too short gets the start of the line; in a longer one the bytes past
  // nFileLineBytes stay untouched.
  std::copy_n(own.begin(), std::min<size_t>(size, file.nFileLineBytes), line);
  return REC_OK;
}

RECERR ImfLoadBody(CIMF& file, Bytes* body) {
  RETURN_IF_FAILED(RequireReading(file));
  if (file.nCurPage < 0 || !file.bDescribed) return SetError(API_PARAMETER_ERR);
  const size_t height = file.nHeight, stride = file.nFileLineBytes;
  const bool reversed = (file.nBitsPerPixel > 1) != (file.nOrientation == kLinesBottomUp);
  // The lines gather in a local buffer, so a failure halfway leaves the caller's body as it was.
  Bytes lines(height * stride), line = LineBuffer(file);
  for (size_t y = 0; y < height; ++y) {
    RETURN_IF_FAILED(Recorded(file.ReadLine(line.data(), line.size()), file));
    std::copy_n(line.data(), stride, lines.data() + (reversed ? height - 1 - y : y) * stride);
  }
  *body = std::move(lines);
  return REC_OK;
}

namespace {

// A PDF page that is one compressed image gives that image as it is.
RECERR LoadPdfPageStream(CPDF& file, int page, PageStream* stream) {
  RETURN_IF_FAILED(ResolvePage(file, &page));
  RETURN_IF_FAILED(Recorded(file.LoadImgStream(page, &stream->data, &stream->info), file));
  stream->resolution = stream->info.DPI;
  // Set only after success, so a page without a stream does not move the walk through the file.
  file.nCurPage = page;
  return REC_OK;
}

RECERR LoadPageStream(CIMF& file, int page, PageStream* stream) {
  if (file.nType == FT_PDF) return LoadPdfPageStream(static_cast<CPDF&>(file), page, stream);
  if (file.nType != FT_TIFF && file.nType != FT_JPEG && file.nType != FT_JPEG2000) return SetError(API_PARAMETER_ERR);
  RETURN_IF_FAILED(ResolvePage(file, &page));
  tagIMAGE description = WithPageMetadata();
  // The stream is the file's own coded data: the page is described, not decoded.
  file.bHeaderOnly = true;
  const RECERR begun = file.BeginPage(page, &description);
  file.bHeaderOnly = false;
  RETURN_IF_FAILED(Recorded(begun, file));
  const ScopeExit end_page([&] { file.EndPage(); });
  const uint16_t depth = description.bits_per_pixel;
  stream->info = {StreamKindOfFormat(file.nFormat), description.size, description.resolution, depth, 0};
  // Beyond press colours and formats without a stream kind, this refuses depths such as 4 or 16
  // bits. The check comes before the data is fetched.
  if (file.bCmyk || stream->info.Compression == SC_NONE || (depth != 1 && depth != 8 && depth != 24)) {
    return Recorded(IMF_FILETYPE_ERR, file);
  }
  RETURN_IF_FAILED(Recorded(file.LoadImgStream(page, &stream->data, &stream->info), file));
  // For FF_TIFJPGNEW the resolution is the one in the page's description; for the others it is
  // what info.DPI holds after LoadImgStream, which may have changed it.
  stream->resolution = file.nFormat == FF_TIFJPGNEW ? description.resolution : stream->info.DPI;
  return REC_OK;
}

}  // namespace

// The page whose stream is handed out becomes the current one, so that a page of -1 walks through the file; a page
// without a stream leaves the walk where it was, to be loaded as pixels next.
RECERR ImfLoadPageStream(CIMF& file, int page, PageStream* stream) {
  *stream = {};
  const int current = file.nCurPage;
  const RECERR result = LoadPageStream(file, page, stream);
  if (Failed(result) && file.nCurPage != current) {
    file.nCurPage = current;
    // The fields of the file may now belong to the failed page. Without this, DescribePage would
    // take them for a description of the restored one.
    file.bDescribed = false;
  }
  return result;
}

RECERR ImfGetPageInfo(CIMF& file, int page, IMG_INFO* info, IMF_FORMAT* format) {
  if (info) *info = {};
  if (format) *format = FF_ASFILE;
  // The page is checked but not resolved, so -1 is refused here. Both results already hold their
  // defaults by then, whatever fails.
  RETURN_IF_FAILED(CheckPage(file, page));
  RETURN_IF_FAILED(Recorded(DescribePage(file, page), file));
  if (info) *info = file.nType == FT_QVL ? static_cast<CQVL&>(file).GetPageInfo() : InfoOfCurrentPage(file);
  if (format) *format = file.nFormat;
  return REC_OK;
}

RECERR ImfGetPageInfoEx(const File& file, IMG_INFO* info, IMF_FORMAT* format) {
  File image_file;
  RETURN_IF_FAILED(FindImageInStream(file, &image_file));
  ImageFilePtr opened;
  RETURN_IF_FAILED(ImfOpenForRead(image_file, &opened));
  const RECERR result = ImfGetPageInfo(*opened, 0, info, format);
  if (info) info->ExifHandle = nullptr;  // the metadata goes with the handle
  return result;
}

}  // namespace velmora
