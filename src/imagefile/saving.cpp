/*
 * Writes an image, or the compressed data stream behind a page, into an open image file. The
 * ImfSave family checks the target first; then WritePage sends the image through header, lines and
 * end, and FinishFile decides whether a file written beside the old one takes its place. A caller
 * can also drive ImfSaveHeader, ImfSaveLines and ImfSaveEnd itself, in that order. The steps share
 * their state in CIMF: bWriting marks a begun page, and FinishPage clears it on success and
 * failure alike.
 */
#include "imagefile/saving.h"

#include <filesystem>

#include "core/settings/keys/image_file.h"
#include "geometry/rect.h"
#include "image/bitmap/turned_line_reader.h"
#include "image/convert/transform.h"
#include "imagefile/diagnostic_image.h"
#include "imagefile/formats.h"
#include "imagefile/formats/stored_page.h"
#include "imagefile/opening.h"
#include "imagefile/ports.h"
#include "imaging/progress.h"
#include "page/images/page_geometry.h"
#include "page/page.h"
#include "support/scope_exit.h"
#include "support/settings/collection.h"

namespace velmora {
namespace {

constexpr int kProgressStep = 10;  // percent

constinit const BinarizerPort* binarizer = nullptr;

// The save functions check this before they touch the file, so a refused call leaves its content
// alone. A JPEG format for a file opened as TIFF gives IMF_FILETYPE_ERR.
RECERR CheckTarget(const CIMF& file, IMF_FORMAT format, bool append) {
  if (append && !CanAppend(format)) return SetError(IMF_APPEND_ERR, file.szFileName);
  if (file.bRead) return SetError(IMF_WRITE_ERR, file.szFileName);
  return TypeOfFormat(format) == file.nType ? REC_OK : SetError(IMF_FILETYPE_ERR, file.szFileName);
}

RECERR CheckSave(const CIMF& file, IMF_FORMAT format, const CImage* image, bool append) {
  RETURN_IF_FAILED(CheckTarget(file, format, append));
  return image ? REC_OK : SetError(API_PARAMETER_ERR);
}

// DepthInFormat answers with the depth that the format would store. Another answer than the
// image's own means a conversion, which ImfForceSave does and this path refuses.
RECERR CheckSaveAsItIs(const CIMF& file, IMF_FORMAT format, const CImage* image, bool append) {
  RETURN_IF_FAILED(CheckSave(file, format, image, append));
  const int depth = image->GetBitsPerPixel();
  return DepthInFormat(format, depth) == depth ? REC_OK : SetError(IMF_FILETYPE_ERR, file.szFileName);
}

// Whether a failed save may take away the empty file that it found: one on disk or in memory. A device or a pipe
// tells a size of 0 as well, and is never the save's to remove.
bool IsRemovableWhenEmpty(const std::string& path) {
  std::error_code error;
  return IsMemoryFileName(path) || std::filesystem::is_regular_file(path, error);
}

// An own file is written anew beside itself, so that a save that fails leaves the earlier file whole.
RECERR StartFileAnew(CIMF& file) {
  // A file that is not own is emptied through its handle instead, so its earlier content is lost
  // even when the save fails later.
  if (file.bOwnFile) {
    // The size is asked while the handle is still open; FinishFile needs the answer after a failed
    // save.
    file.replaces_empty_file = file.hFile.Size() == 0 && IsRemovableWhenEmpty(file.szFileName);
    file.hFile.Close();
    if (Failed(file.replacement.Open(file.szFileName))) return SetError(IMF_OPEN_ERR, file.szFileName);
    file.hFile = file.replacement.Output().AtOffset(0);
  } else if (Failed(file.hFile.Resize(0))) {
    return SetError(IMF_WRITE_ERR);
  }
  file.Seek(0);
  file.nPages = 0;
  return REC_OK;
}

// The end of every page that was begun, whether it was completed or not.
// A warning ends a page that was written.
RECERR FinishPage(CIMF& file, RECERR result) {
  // AbandonPage is for a page that was begun, so it must run before bWriting is cleared. A failure
  // with no page open just records the error.
  if (Failed(result) && file.bWriting) file.AbandonPage();
  file.bWriting = false;
  file.nLinesWritten = 0;
  file.ForgetPages();
  return result == REC_OK ? REC_OK : SetError(result, file.szFileName);
}

// Progress goes out in steps of at least 10: with 50 lines, y = 5 reports 10 and y = 45 reports
// 90. The 100 is left to WritePage, after the page has ended. A nonzero answer from the callback
// stops the save with that code.
RECERR WriteLines(CIMF& file, IMF_FORMAT format, tagIMAGE* description, TurnedLineReader& reader) {
  Bytes line(2 * size_t{description->bytes_per_line} + 16);
  const int height = description->size.cy;
  int reported = 0;
  for (int y = 0; y < height; ++y) {
    if (!reader.LineRead(line.data())) return GetImgErrorCode();
    RETURN_IF_FAILED(file.WriteImLines(description, line.data(), 1, format));
    const int percent = static_cast<int>(int64_t{100} * y / height);
    if (percent - reported < kProgressStep) continue;
    reported = percent;
    if (const RECERR answer = ImgCallback(percent, PID_IMGSAVE)) return answer;
  }
  return REC_OK;
}

// The reader is started first, so that a bad rectangle or a locked image leaves the file as it is.
RECERR WritePage(CIMF& file, IMF_FORMAT format, const CImage& image, const RECT* rect, bool append) {
  // The cast rests on CheckTarget, which has matched the file's type to the format. This way skips
  // StartFileAnew, so FinishFile finds no replacement to commit.
  if (format == FF_QVL) return static_cast<CQVL&>(file).WritePage(image.GetParentPage());
  const auto reader = image.StartRead(rect, nullptr, ROT_NO, image.IsBlueFirst());
  if (!reader) return GetImgErrorCode();
  if (!append) RETURN_IF_FAILED(StartFileAnew(file));

  tagIMAGE description = image;
  // The reader decides the size: a rectangle of 200 by 100 in a larger image is described as 200
  // by 100, and its row length is computed anew from that width.
  description.size = description.rendered_size = {reader->LineWidth(), reader->LineCount()};
  if (rect) description.bytes_per_line = PaddedBytes(description.size.cx, description.bits_per_pixel);
  file.pPalette.assign(image.GetPaletteAddress(),
                       image.GetPaletteAddress() + (image.IsPalette() ? IMG_PALETTE_BYTES : 0));
  file.pSourceImage = &image;
  // pSourceImage borrows the caller's image, so it is cleared on every way out, errors included.
  const ScopeExit forget_image([&] {
    file.pSourceImage = nullptr;
    file.pPalette.clear();
  });

  ImgCallback(0, PID_IMGSAVE);
  // ImfSaveHeader refuses a file with content unless appending, so StartFileAnew must have run. It
  // and ImfSaveEnd finish a failed page themselves; WriteLines does not, hence the FinishPage call
  // for it.
  RETURN_IF_FAILED(ImfSaveHeader(file, &description, append, format));
  if (const RECERR result = WriteLines(file, format, &description, *reader)) return FinishPage(file, result);
  // Kept because it may be a warning: the page then counts as written, its geometry is recorded,
  // and the caller still gets the code.
  const RECERR ended = ImfSaveEnd(file, &description, format);
  RETURN_IF_FAILED(ended);
  ImgCallback(100, PID_IMGSAVE);
  file.nFormat = format;
  file.SetGeometry(description.size.cx, description.size.cy, description.bits_per_pixel);
  file.SetResolution(description.resolution.cx, description.resolution.cy);
  return ended;
}

// A new file takes the old one's place once its first page is complete; later pages are added to it in place.
RECERR FinishFile(CIMF& file, RECERR result) {
  // No replacement is open when the file is the caller's, when a page was appended, or when the
  // save stopped before StartFileAnew.
  if (!file.replacement.Output().IsOpen()) return result;
  if (!Failed(result)) return Failed(file.replacement.Commit()) ? SetError(IMF_WRITE_ERR, file.szFileName) : result;

  // The handle goes back to the earlier file, which a failed save leaves as it was, or removes when it was created
  // empty for this save.
  const SavedError kept;
  file.replacement.Abandon();
  file.hFile.Close();
  if (file.replaces_empty_file) {
    RemoveFile(file.szFileName);
  } else {
    static_cast<void>(file.hFile.Open(file.szFileName, OpenMode::kUpdate));
  }
  return result;
}

RECERR SaveImage(CIMF& file, IMF_FORMAT format, const CImage& image, const RECT* rect, bool append) {
  return FinishFile(file, WritePage(file, format, image, rect, append));
}

RECERR ConvertDepth(const CImage& image, int depth, ImagePtr* converted) {
  if (depth != 1) return ImgTransform(&image, nullptr, nullptr, depth, converted);
  return binarizer ? binarizer->Binarize(image, converted) : SetError(API_NOTINIT_ERR);
}

// PDF takes both kinds unless the format is an MRC one. Elsewhere the kind must match: FF_TIFAUTO
// counts as JPEG, so a JPEG 2000 stream is refused for it.
bool FormatCarries(IMF_FORMAT format, STREAM_COMPRESSION kind) {
  if (kind != SC_JPEG && kind != SC_JPEG2000) return false;
  if (TypeOfFormat(format) == FT_PDF) return !IsMrcFormat(format);
  return kind == (format == FF_TIFAUTO ? SC_JPEG : StreamKindOfFormat(format));
}

// A JPEG file states its resolution itself.
bool StreamStatesResolutionOf(const CPage& page, IMAGEINDEX ii) {
  // A stated 0 makes no claim and passes. Otherwise the page's resolution must be readable and
  // equal: 300 by 300 in the stream against 200 by 200 on the page gives false.
  const SIZE stated = page.GetDataStreamResolution();
  SIZE actual = {};
  return stated.cx == 0 || stated.cy == 0 || (!Failed(GetImgDPI(page, ii, actual)) && stated == actual);
}

}  // namespace

// The pointer is kept as it is, so the port must live as long as saves can use it. While it is
// null, a conversion to 1 bit fails with API_NOTINIT_ERR.
void InstallBinarizerPort(const BinarizerPort* port) { binarizer = port; }

RECERR ImfSave(CIMF& file, IMF_FORMAT format, const CImage* image, bool append) {
  RETURN_IF_FAILED(CheckSaveAsItIs(file, format, image, append));
  return SaveImage(file, format, *image, nullptr, append);
}

RECERR ImfSaveRect(CIMF& file, IMF_FORMAT format, const CImage* image, const RECT* rect, bool append) {
  RETURN_IF_FAILED(CheckSaveAsItIs(file, format, image, append));
  return SaveImage(file, format, *image, rect, append);
}

RECERR ImfForceSave(CIMF& file, IMF_FORMAT format, const CImage* image, bool append) {
  RETURN_IF_FAILED(CheckSave(file, format, image, append));
  // FF_QVL gets 0, the value that also stands for a format without a fitting depth, so both are
  // refused. The conversion below runs before SaveImage, so its failure leaves the file untouched.
  const int depth = format == FF_QVL ? 0 : DepthInFormat(format, image->GetBitsPerPixel());
  if (depth == 0) return SetError(IMF_FILETYPE_ERR, file.szFileName);
  ImagePtr converted;
  // The GIF writer chooses a palette by itself.
  if (format != FF_GIF && depth != image->GetBitsPerPixel()) {
    if (const RECERR result = ConvertDepth(*image, depth, &converted); Failed(result)) {
      return SetError(result, file.szFileName);
    }
  }
  return SaveImage(file, format, converted ? *converted : *image, nullptr, append);
}

RECERR ImfSaveEx(const File& file, IMF_FORMAT format, const CImage* image) {
  ImageFilePtr opened;
  RETURN_IF_FAILED(ImfOpenForWrite(file, format, &opened));
  return ImfSave(*opened, format, image, false);
}

RECERR SaveImageFile(const std::string& path, IMF_FORMAT format, const CImage* image, bool append) {
  // Refused before the path is opened, and before the choice for FF_ASFILE reads the image.
  if (!image) return SetError(API_PARAMETER_ERR);
  if (format == FF_ASFILE)
    format = image->GetBitsPerPixel() == 1 ? FF_TIFG4 : image->IsPalette() ? FF_TIFLZW : FF_TIFNO;
  TemporaryCollection collection;
  collection.SilenceProgress();
  ImageFilePtr opened;
  RETURN_IF_FAILED(ImfOpenForWrite(path, format, &opened));
  return ImfSave(*opened, format, image, append);
}

RECERR SaveDiagnosticImage(const CImage& image, const std::string& path, bool append) {
  return SaveImageFile(path, FF_ASFILE, &image, append);
}

// Stricter than ImfSaveStream, which checks the setting and the compression but compares neither
// transform nor resolution, so ask here first. The TIFF case relies on the order of the TrInfo
// values.
bool CanSaveDataStream(CPage& page, IMAGEINDEX ii, IMF_FORMAT format) {
  if (!sts_DataStreamSave) return false;
  TrInfo transform = TrInfo::kUnrelated;
  if (!FormatCarries(format, page.GetDataStreamCompression(ii, &transform, nullptr, nullptr, false))) return false;
  switch (TypeOfFormat(format)) {
    case FT_JPEG: return transform == TrInfo::kSame && StreamStatesResolutionOf(page, ii);
    case FT_JPEG2000: return transform == TrInfo::kSame;
    case FT_TIFF:
      return transform <= TrInfo::kQuarterTurns && (format != FF_TIFAUTO || sts_ImfTIFColorFormat == FF_TIFJPGNEW);
    default: return true;
  }
}

RECERR ImfSaveStream(CIMF& file, IMF_FORMAT format, CPage* page, IMAGEINDEX ii, bool append) {
  RETURN_IF_FAILED(CheckTarget(file, format, append));
  if (!page) return SetError(API_PARAMETER_ERR);
  TrInfo transform = TrInfo::kUnrelated;
  const STREAM_COMPRESSION kind = page->GetDataStreamCompression(ii, &transform, nullptr, &file.nStreamRotation, false);
  // The rotation belongs to this one save; left behind, it would reach later writes to the same
  // file.
  const ScopeExit forget_rotation([&] { file.nStreamRotation = ROT_NO; });
  if (!sts_DataStreamSave || !FormatCarries(format, kind)) return SetError(IMF_FILETYPE_ERR, file.szFileName);
  if (!append) RETURN_IF_FAILED(StartFileAnew(file));
  // FinishPage runs first, so that the page is ended or abandoned before FinishFile commits or
  // drops the new file.
  return FinishFile(file, FinishPage(file, file.WriteImgStream(page, ii, append, format)));
}

RECERR ImfSaveHeader(CIMF& file, tagIMAGE* description, bool append, IMF_FORMAT format, uint16_t bw_photometric) {
  RETURN_IF_FAILED(CheckTarget(file, format, append));
  if (!append && file.hFile.Size() != 0) return SetError(IMF_NOTEMPTY_ERR, file.szFileName);
  // Set before WriteImHeader, so that FinishPage abandons a page whose header failed halfway.
  file.bWriting = true;
  file.nCurPage = -1;
  file.nLinesWritten = 0;
  file.nBWPhotometric = bw_photometric;
  file.nBitsPerPixel = description->bits_per_pixel;
  file.nInvertBytes = PackedBytes(description->size.cx, description->bits_per_pixel);
  const RECERR result = file.WriteImHeader(description, append, format);
  return Failed(result) ? FinishPage(file, result) : REC_OK;
}

// After a failure bWriting is cleared, so further calls give IMF_WRITE_ERR until a new header is
// saved.
RECERR ImfSaveLines(CIMF& file, tagIMAGE* description, const uint8_t* lines, int count, IMF_FORMAT format) {
  if (!file.bWriting) return SetError(IMF_WRITE_ERR, file.szFileName);
  const RECERR result = file.WriteImLines(description, lines, count, format);
  return Failed(result) ? FinishPage(file, result) : REC_OK;
}

RECERR ImfSaveEnd(CIMF& file, tagIMAGE* description, IMF_FORMAT format) {
  return FinishPage(file, file.bWriting ? file.WriteImEnd(description, format) : IMF_WRITE_ERR);
}

}  // namespace velmora
