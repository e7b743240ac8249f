// The exported calls that make a page from an image file or from memory.
#include "imagefile/loading.h"

#include <velmora/image_files.h>
#include <velmora/page_images.h>

#include <optional>

#include "api/image_files/file_call.h"
#include "codec/codec.h"
#include "core/settings/keys/image.h"
#include "core/settings/keys/image_file.h"
#include "core/settings/keys/times.h"
#include "imagefile/formats.h"
#include "imagefile/line_streams.h"
#include "imagefile/opening.h"
#include "imagefile/page_loading.h"
#include "support/critical_section.h"
#include "support/memory_file.h"
#include "support/settings/collection.h"
#include "support/settings/statistics.h"

using namespace velmora;

namespace {

// The kinds of compressed buffer below SC_G4.
enum FaxKind { kModifiedHuffman = 0, kGroup3 = 1, kGroup3TwoDimensional = 2 };

constexpr intptr_t kMemoryHandle = -2, kScannerHandle = -1;

using FileLoader = RECERR (*)(CIMF&, int, PagePtr*);

// What a load leaves in the host's page handle when the call is refused for its collection or before the library
// starts. A load from a file name or from memory hands out null whenever it fails, so that a host may free what it
// got without asking why; a load through an open file keeps the host's value, as the file is the host's to check.
enum class OnRefusal { kKeepsOutput, kClearsOutput };

// The frame of every load: it is timed, and hands out its page or null.
// A page needs the started library, as every page call does.
RECERR LoadInto(ApiCall&& call, HPAGE* result, OnRefusal refusal, bool source_given,
                FunctionRef<RECERR(PagePtr*)> load) {
  if (result && refusal == OnRefusal::kClearsOutput) *result = nullptr;
  return call.NeedsLibrary().Run([&] {
    if (!result) return SetError(API_PARAMETER_ERR);
    *result = nullptr;
    if (!source_given) return SetError(MEM_NULLPTR_ERR);
    const TimedStep timed(sts_TimesLoad);
    PagePtr page;
    const RECERR code = load(&page);
    if (SessionRecord* session = SessionData(RmGetSID())) Statistic(*session, &STATISTIC::iScanTime) = timed.Elapsed();
    *result = page.release();
    ApiCall::Detail("hPage=%p", *result);
    return code == API_FINISHED_ERR ? API_USERABORT_ERR : code;
  });
}

// The readers of these formats keep all that they need in their handle, so that pages of them load side by side;
// the others load one at a time.
bool LoadsSideBySide(const CIMF& file) {
  switch (file.nType) {
    case FT_TIFF:
    case FT_BMP:
    case FT_JPEG:
    case FT_PNG:
    case FT_PDF:
    case FT_XPS: return true;
    default: return false;
  }
}

RECERR LoadFromFile(FileLoader loader, CIMF& file, int number, PagePtr* page) {
  std::optional<SectionLock> loading;
  if (!LoadsSideBySide(file)) loading.emplace(Section::kPageLoading);
  return loader(file, number, page);
}

RECERR LoadByName(FileLoader loader, const std::string& path, int number, PagePtr* page) {
  ImageFilePtr file;
  RETURN_IF_FAILED(ImfOpenForRead(path, &file));
  return LoadFromFile(loader, *file, number, page);
}

RECERR LoadByHandle(FileLoader loader, HIMGFILE handle, int number, PagePtr* page) {
  CIMF* file = CIMF::CheckHandle(handle);
  return file ? LoadFromFile(loader, *file, number, page) : API_PARAMETER_ERR;
}

RECERR LoadRegisteredBitmap(int sid, PagePtr* page) {
  uint8_t* bitmap = nullptr;
  IMG_INFO info = {};
  RETURN_IF_FAILED(kRecGetImgMemory2(sid, &bitmap, &info));
  return ImgLoadFromMemory(bitmap, info, page);
}

RECERR LoadFileInMemory(ByteSpan content, PagePtr* page) {
  const TemporaryCollection collection;
  sts_ImfMinimizeBitsPerPixelFromFile = sts_ImfMinimizeBitsPerPixelFromMemory.Get();
  const MemFileName name;
  NameMemoryFile(name.Path(), MakeViewStorage(content));
  return LoadByName(ImgLoad, name.Path(), 0, page);
}

CODEC_INFO FaxCodec(int kind, uint32_t width) {
  CODEC_INFO codec = Group4Codec(width);
  CODEC_CCITT_INFO& ccitt = codec.params.ccitt;
  if (kind == kModifiedHuffman) ccitt.kind = CCITT_HUFFMAN;
  if (kind == kGroup3) ccitt.kind = CCITT_T4;
  if (kind == kGroup3TwoDimensional) {
    ccitt.kind = CCITT_READ_T4_2D;
    ccitt.options = CCITT_OPTION_2D;
  }
  ccitt.eolEveryLine = kind == kGroup3 || kind == kGroup3TwoDimensional;
  return codec;
}

RECERR LoadFaxData(ByteSpan coded, const COMPRESSED_IMG_INFO& info, PagePtr* page) {
  if (info.Compression < 0 || info.Compression > SC_G4) return SetError(IMF_COMPRESSION_ERR);
  if (info.BitsPerPixel != 1) return SetError(IMG_BITSPERPIXEL_ERR);
  // Every coded row takes a bit at least, so the data bounds the rows; nothing in it bounds the width of a blank row,
  // which is held to the largest image that the library takes in from any file.
  constexpr uint64_t kMostRowsPerByte = 8;
  if (info.Size.cy > 0 && static_cast<uint64_t>(info.Size.cy) > kMostRowsPerByte * coded.size()) {
    return SetError(IMF_READ_ERR);
  }
  if (!WithinLargestImage(info.Size.cx, info.Size.cy)) return SetError(IMG_SIZE_ERR);
  CImage image;
  if (!image.CreateCleared(info.Size, info.DPI, 1)) return GetImgErrorCode();
  const ImageWriteLock writing(image);
  if (!writing) return GetImgErrorCode();
  const uint32_t width = image.Width(), stride = image.GetBytesPerLine();
  RETURN_IF_FAILED(
      DecompressImage(coded, {image.Row(0), width, image.Height(), stride, 1}, FaxCodec(info.Compression, width)));
  return ImgLoadFromMemory(image.Row(0), image.GetInfo(), page);
}

RECERR KeepAsDataStream(ByteSpan content, COMPRESSED_IMG_INFO* info, PagePtr* page) {
  IMG_INFO described = {};
  IMF_FORMAT format = FF_ASFILE;
  RETURN_IF_FAILED(ImfGetPageInfoEx(File::OverBytes(content), &described, &format));
  info->Compression = StreamKindOfFormat(format);
  if (info->Compression != SC_JPEG && info->Compression != SC_JPEG2000) {
    info->Compression = SC_NONE;
    return IMF_FILETYPE_ERR;
  }
  *info = {info->Compression, described.Size, described.DPI, described.BitsPerPixel, 0};
  auto made = std::make_unique<CPage>();
  if (!made) return MEM_NOMEMORY_ERR;
  if (!made->AttachDataStream({content.begin(), content.end()}, *info, ROT_NO, info->DPI)) return IMF_FILETYPE_ERR;
  *page = std::move(made);
  return REC_OK;
}

}  // namespace

RECERR kRecLoadImg(int sid, HIMGFILE hIFile, HPAGE* phPage, int iPage) {
  return LoadInto(ApiCall(sid, "sid=%i, hIFile=%p, phPage=%p, iPage=%i", sid, hIFile, phPage, iPage), phPage,
                  OnRefusal::kKeepsOutput, true, [&](PagePtr* page) -> RECERR {
                    switch (reinterpret_cast<intptr_t>(hIFile)) {
                      case kMemoryHandle: return LoadRegisteredBitmap(sid, page);
                      case kScannerHandle: return IMG_HANDLE_ERR;
                      default: return LoadByHandle(ImgLoad, hIFile, iPage, page);
                    }
                  });
}

RECERR kRecLoadImgDataStream(int sid, HIMGFILE hIFile, HPAGE* phPage, int iPage) {
  return LoadInto(ApiCall(sid, "sid=%i, hIFile=%p, phPage=%p, iPage=%i", sid, hIFile, phPage, iPage), phPage,
                  OnRefusal::kKeepsOutput, true,
                  [&](PagePtr* page) { return LoadByHandle(ImgLoadDataStream, hIFile, iPage, page); });
}

RECERR kRecLoadImgFU8(int sid, const char* pFilename, HPAGE* phPage, int iPage) {
  return LoadInto(ApiCall(sid, "sid=%i, pFilename=%s, phPage=%p, iPage=%i", sid, pFilename, phPage, iPage), phPage,
                  OnRefusal::kClearsOutput, pFilename,
                  [&](PagePtr* page) { return LoadByName(ImgLoad, pFilename, iPage, page); });
}

RECERR kRecLoadImgDataStreamFU8(int sid, const char* pFilename, HPAGE* phPage, int iPage) {
  return LoadInto(ApiCall(sid, "sid=%i, pFilename=%s, phPage=%p, iPage=%i", sid, pFilename, phPage, iPage), phPage,
                  OnRefusal::kClearsOutput, pFilename,
                  [&](PagePtr* page) { return LoadByName(ImgLoadDataStream, pFilename, iPage, page); });
}

RECERR kRecLoadImgM(int sid, uint8_t* lpBitmap, const IMG_INFO* lpImg, HPAGE* phPage) {
  return LoadInto(ApiCall(sid, "sid=%i, lpBitmap=%p, lpImg=%p, phPage=%p", sid, lpBitmap, lpImg, phPage), phPage,
                  OnRefusal::kClearsOutput, lpBitmap, [&](PagePtr* page) -> RECERR {
                    RETURN_IF_FAILED(kRecCheckImgMemory(lpBitmap, lpImg, false));
                    return ImgLoadFromMemory(lpBitmap, *lpImg, page);
                  });
}

RECERR kRecUseImgM(int sid, uint8_t* lpBitmap, const IMG_INFO* lpImg, HPAGE* phPage) {
  const auto wrap = [&](PagePtr* page) -> RECERR {
    RETURN_IF_FAILED(kRecCheckImgMemory(lpBitmap, lpImg, true));
    auto image = std::make_unique<CImage>();
    const bool attached = image->Attach(tagIMAGE{.pixels = lpBitmap,
                                                 .size = lpImg->Size,
                                                 .bytes_per_line = lpImg->BytesPerLine,
                                                 .resolution = lpImg->DPI,
                                                 .bits_per_pixel = lpImg->BitsPerPixel});
    return attached ? PageOfImage(std::move(image), page) : API_PARAMETER_ERR;
  };
  return LoadInto(ApiCall(sid, "sid=%i, lpBitmap=%p, lpImg=%p, phPage=%p", sid, lpBitmap, lpImg, phPage), phPage,
                  OnRefusal::kClearsOutput, lpBitmap, wrap);
}

RECERR kRecLoadImgMC(int sid, const uint8_t* lpBuf, size_t bufLen, const COMPRESSED_IMG_INFO* lpCImg, HPAGE* phPage) {
  return LoadInto(
      ApiCall(sid, "sid=%i, lpBuf=%p, bufLen=%d lpCImg=%p, phPage=%p", sid, lpBuf, bufLen, lpCImg, phPage), phPage,
      OnRefusal::kClearsOutput, lpBuf && lpCImg, [&](PagePtr* page) {
        const bool is_file = lpCImg->Compression == SC_JPEG || lpCImg->Compression == SC_JPEG2000;
        return is_file ? LoadFileInMemory({lpBuf, bufLen}, page) : LoadFaxData({lpBuf, bufLen}, *lpCImg, page);
      });
}

RECERR kRecLoadImgDataStreamMC(int sid, const uint8_t* lpBuf, size_t bufLen, COMPRESSED_IMG_INFO* lpCImg,
                               HPAGE* phPage) {
  return LoadInto(ApiCall(sid, "sid=%i, lpBuf=%p, bufLen=%d lpCImg=%p, phPage=%p", sid, lpBuf, bufLen, lpCImg, phPage),
                  phPage, OnRefusal::kClearsOutput, lpBuf && lpCImg, [&](PagePtr* page) {
                    return KeepAsDataStream({lpBuf, bufLen}, lpCImg, page);
                  });
}
