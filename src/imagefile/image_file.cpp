/*
 * Carries out what the formats share: the register of live handles, the steps of reading a page,
 * the metadata tree and the access to the file. BeginPage gets the page count, lets the format
 * read its header and checks the result; ReadLine then fetches the lines and settles their
 * polarity. Direct and buffered reads move the same `hFile`, whose position runs ahead of the
 * bytes delivered while the buffer holds some, and Seek brings the two together again.
 */
#include "imagefile/image_file.h"

#include <mutex>
#include <unordered_set>

#include "core/settings/keys/image.h"
#include "core/settings/keys/image_file.h"
#include "core/settings/keys/pdf.h"
#include "imagefile/formats.h"
#include "imagefile/line_routines.h"
#include "imaging/binarize/line_converter.h"
#include "support/log.h"
#include "support/settings/tree.h"

namespace velmora {
namespace {

constexpr size_t kReadBufferBytes = 33600;
// A page up to the size that the default limits admit may be drawn from little data, as its format allows: a blank
// page, or the white rest of a file cut short. A larger page, which a host admits by lifting the limits, must be one
// that its file could code, or a header of a few bytes would make gigabytes of page out of nothing.
constexpr uint64_t kLargestDefaultSide = 8400;
// 70,560,000 pixels. The area counts, not the sides, so a long narrow page may pass too.
constexpr uint64_t kPixelsMadeUpFreely = kLargestDefaultSide * kLargestDefaultSide;

// A negative side counts as 0, and both sides are widened before they are multiplied, so the
// product cannot overflow.
uint64_t PixelsOf(SIZE size) { return uint64_t(std::max(size.cx, 0)) * uint64_t(std::max(size.cy, 0)); }

bool CouldBeCoded(SIZE size, uint64_t file_bytes, uint64_t most_pixels_per_byte) {
  // The test for 0 comes first because the last one divides by it. At 8 pixels a byte, a page of
  // 20,000 by 20,000 needs a file of at least 50,000,000 bytes.
  return most_pixels_per_byte == 0 || MayBeMadeUpFreely(size) || PixelsOf(size) / most_pixels_per_byte <= file_bytes;
}

// The addresses of all CIMF objects that exist, entered by the constructor and removed by the
// destructor under the mutex.
struct LiveHandles {
  std::mutex mutex;
  std::unordered_set<HIMGFILE> handles;
};

// Never destroyed: a host may close its files while the process exits.
LiveHandles& Live() {
  static auto* live = new LiveHandles;
  return *live;
}

std::string PageNodePath(int page) { return "Pages.page" + std::to_string(page + 1); }

std::endian OrderOf(const CIMF& file) { return file.bSwapBytes ? std::endian::big : std::endian::little; }

template <class Number>
RECERR ReadNumber(CIMF& file, Number* value) {
  Number stored = 0;
  const RECERR result = file.Read(&stored, sizeof stored);
  *value = InOrder(stored, OrderOf(file));
  return result;
}

template <class Number>
RECERR WriteNumber(CIMF& file, Number value) {
  const Number stored = InOrder(value, OrderOf(file));
  return file.Write(&stored, sizeof stored);
}

}  // namespace

CIMF::CIMF() {
  const std::lock_guard lock(Live().mutex);
  Live().handles.insert(this);
}

CIMF::~CIMF() {
  const std::lock_guard lock(Live().mutex);
  Live().handles.erase(this);
}

CIMF* CIMF::CheckHandle(HIMGFILE handle) {
  const std::lock_guard lock(Live().mutex);
  // The handle is only looked up, not followed, so one that was closed long ago can be tested as
  // well.
  if (Live().handles.contains(handle)) return static_cast<CIMF*>(handle);
  SetError(API_PARAMETER_ERR);
  return nullptr;
}

void ImfRelease::operator()(CIMF* file) const {
  // The count starts at 1 for the creator, so a file that nobody else refers to is deleted by its
  // first release.
  if (--file->nRefCount <= 0) delete file;
}

RECERR CIMF::PreSetting(int) { return REC_OK; }
// Leaves the -1 that GetPageCount has put in the count, with which BeginPage refuses every page.
RECERR CIMF::PagesInImage(int*) { return REC_OK; }
RECERR CIMF::LoadImageHeader(int, tagIMAGE*) { return REC_OK; }
RECERR CIMF::LoadImgLine(uint8_t*, size_t) { return IMF_NOTSUPPORTED_ERR; }
RECERR CIMF::LoadImgStream(int, Bytes*, COMPRESSED_IMG_INFO*) { return IMF_NOTSUPPORTED_ERR; }
RECERR CIMF::WriteImHeader(tagIMAGE*, bool, IMF_FORMAT) { return IMF_NOTSUPPORTED_ERR; }
RECERR CIMF::WriteImLines(tagIMAGE*, const uint8_t*, int, IMF_FORMAT) { return IMF_NOTSUPPORTED_ERR; }
RECERR CIMF::WriteImEnd(tagIMAGE*, IMF_FORMAT) { return IMF_NOTSUPPORTED_ERR; }
RECERR CIMF::WriteImgStream(CPage*, IMAGEINDEX, bool, IMF_FORMAT) { return IMF_NOTSUPPORTED_ERR; }
RECERR CIMF::AppendCopyOfPage(CIMF&) { return IMF_NOTSUPPORTED_ERR; }
RECERR CIMF::InsertLastPage(int) { return IMF_NOTSUPPORTED_ERR; }
RECERR CIMF::DeletePage(int) { return IMF_NOTSUPPORTED_ERR; }

RECERR CIMF::GetPageCount(int* count) {
  if (nPages >= 0) {
    *count = nPages;
    return REC_OK;
  }
  *count = -1;
  const RECERR result = PagesInImage(count);
  // Only a definite count is kept. After a failure or an unknown count the next call asks the
  // format again.
  nPages = result == IMF_UNKNOWNCOUNT_WARN || Failed(result) ? -1 : *count;
  nCurPage = -1;
  return result;
}

RECERR CIMF::BeginPage(int page, tagIMAGE* description) {
  nPlanarFlag = 0;
  pFileDescription.clear();
  int count = 0;
  RETURN_IF_FAILED(GetPageCount(&count));
  if (nType == FT_NONE) return IMF_COMPRESSION_ERR;
  if (page < 0 || page >= nPages) return IMF_PAGENUMBER_ERR;

  nPlanes = 1;
  // The decoder of the previous page is released before the next header is read.
  EndPage();
  // The checks below need the size and resolution even when the caller does not want them.
  tagIMAGE unwanted;
  if (!description) description = &unwanted;
  nCurPage = page;
  const RECERR result = LoadImageHeader(page, description);
  bDescribed = result == REC_OK || result == IMF_UNKNOWNCOUNT_WARN;
  if (!bDescribed) return SetError(result, szFileName);
  // A page whose file holds no resolution takes the default one, which a host may have set to no resolution at all.
  if (description->resolution.cx <= 0 || description->resolution.cy <= 0) {
    return SetError(API_PARAMETER_ERR, szFileName);
  }
  if (!FitsSizeLimits(description->size)) return IMG_SIZE_ERR;
  // The size of the whole file stands in for that of the coded data, so this refuses only pages
  // that the file could not hold in any case.
  if (!CouldBeCoded(description->size, hFile.Size(), MostPixelsPerCodedByte()))
    return SetError(IMF_READ_ERR, szFileName);
  nLinesRead = 0;
  // This is the position of `hFile`, not of the buffered reads. A format that reads its header
  // through ReadBuffered must finish with Seek for it to be the start of the data.
  nDataPos = Tell();
  return REC_OK;
}

RECERR CIMF::ReadLine(uint8_t* line, size_t size) {
  RETURN_IF_FAILED(LoadImgLine(line, size));
  ++nLinesRead;
  // The polarity to be turned round depends on the depth: black must come out as 1 in a bilevel
  // line, but as 0 in a deeper one. Palette indices are left alone, since inverting them would
  // pick other colours.
  const uint16_t inverted = nBitsPerPixel == 1 ? kMinIsBlack : kMinIsWhite;
  if (!IsPalette() && nBitsPerPixel != 0 && nPhotometric == inverted) {
    InvertBuffer(line, std::min<size_t>(nInvertBytes, size));
  }
  return REC_OK;
}

void CIMF::Describe(tagIMAGE* description) const {
  if (!description) return;
  description->pixels = nullptr;
  description->size = description->rendered_size = {static_cast<int>(nWidth), static_cast<int>(nHeight)};
  description->bytes_per_line = nLineBytes;
  description->resolution = {static_cast<int>(nDpiX), static_cast<int>(nDpiY)};
  description->bits_per_pixel = nBitsPerPixel;
}

void CIMF::SetGeometry(uint32_t width, uint32_t height, int bits_per_pixel) {
  nWidth = width;
  nHeight = height;
  nBitsPerPixel = static_cast<uint16_t>(bits_per_pixel);
  // Ten pixels take 2 bytes at 1 bit and 30 at 24 bits; padded to 4 bytes they take 4 and 32.
  nInvertBytes = static_cast<uint32_t>(PackedBytes(static_cast<int>(width), bits_per_pixel));
  nFileLineBytes = nLineBytes = static_cast<uint32_t>(PaddedBytes(static_cast<int>(width), bits_per_pixel));
}

void CIMF::SetResolution(int64_t x, int64_t y) {
  // The upper bound keeps the value intact when Describe turns it into an int. Each axis is judged
  // by itself, but one missing value is enough to set `bDefaultDpi`.
  const auto known = [](int64_t dpi) { return dpi > 0 && dpi <= INT32_MAX; };
  bDefaultDpi = !known(x) || !known(y);
  nDpiX = static_cast<uint32_t>(known(x) ? x : GetDefaultDPI());
  nDpiY = static_cast<uint32_t>(known(y) ? y : GetDefaultDPI());
}

int CIMF::GetDefaultDPI() { return sts_ImfDefaultDPI; }

void CIMF::SetForceDPI(SIZE resolution) {
  Trace(LogModule::kImageFile, "SetForceDPI(fdpi={%i,%i})", resolution.cx, resolution.cy);
  force_dpi_ = resolution;
}

SIZE CIMF::GetUseDPI() const {
  SIZE resolution = force_dpi_;
  // One axis of 0 discards the other too. The PDF setting then goes before the general default,
  // unless it is 0.
  if (resolution.cx == 0 || resolution.cy == 0) {
    resolution.cx = resolution.cy = sts_nPDFResolution != 0 ? sts_nPDFResolution.Get() : GetDefaultDPI();
  }
  Trace(LogModule::kImageFile, "GetUseDPI:{%i,%i}", resolution.cx, resolution.cy);
  return resolution;
}

void CIMF::GetPalette(uint8_t* palette) const {
  // 48 bytes at 4 bits and 768 at 8; greater depths are held to 768. Without a palette nothing is
  // copied.
  const size_t size = size_t{3} << std::min<int>(nBitsPerPixel, 8);
  std::copy_n(pPalette.begin(), std::min(size, pPalette.size()), palette);
}

unsigned CIMF::GetImageAttrib() const {
  unsigned attrib = nConvFlags;
  if (nOrientation == kLinesBottomUp) attrib |= ConvFlag::kBottomUp;
  if (TypeOfFormat(nFormat) == FT_BMP) attrib |= ConvFlag::kBlueFirst;
  if (nPlanes >= 2) attrib |= ConvFlag::kPlanesByLine;
  if (nPlanarFlag) attrib |= ConvFlag::kPlanesByImage;
  if (bDefaultDpi) attrib |= kAttribDefaultDpi;
  return attrib;
}

CStsTreeNode& CIMF::MetaRoot() {
  if (!meta_tree_) meta_tree_ = std::make_shared<CStsTreeNode>();
  return *meta_tree_;
}

CStsTreeNode* CIMF::GetDocPropertyNode(bool existing) {
  constexpr const char* kName = "DocumentProperty";
  // With `existing` false, null says that the node was there before, so a caller can tell whether
  // it is the first. A missing node is added in either case.
  if (CStsTreeNode* node = MetaRoot().SearchChildNode(kName)) return existing ? node : nullptr;
  return MetaRoot().AddChildNode(kName);
}

CStsTreeNode* CIMF::GetPageMetaNode(int page) { return MetaRoot().AddChildNode(PageNodePath(page)); }

std::shared_ptr<CStsTreeNode> CIMF::FindPageMetaNode(int page) const {
  CStsTreeNode* node = meta_tree_ ? meta_tree_->SearchChildNode(PageNodePath(page)) : nullptr;
  // The pointer shares ownership of the tree but points to the node, which the tree itself owns.
  return node ? std::shared_ptr<CStsTreeNode>(meta_tree_, node) : nullptr;
}

RECERR CIMF::Read(void* buffer, size_t size) {
  size_t done = 0;
  // A short read is an error here, unlike in ReadBuffered, which reports how much it got.
  return Failed(hFile.ReadSome(buffer, size, &done)) || done != size ? IMF_READ_ERR : REC_OK;
}

RECERR CIMF::Write(const void* data, size_t size) { return Failed(hFile.Write(data, size)) ? IMF_WRITE_ERR : REC_OK; }

RECERR CIMF::ReadWord(uint16_t* value) { return ReadNumber(*this, value); }
RECERR CIMF::ReadDWord(uint32_t* value) { return ReadNumber(*this, value); }
RECERR CIMF::WriteWord(uint16_t value) { return WriteNumber(*this, value); }
RECERR CIMF::WriteDWord(uint32_t value) { return WriteNumber(*this, value); }

void CIMF::Seek(uint64_t position) {
  hFile.Seek(position);
  // The buffer holds bytes from the old position, which would otherwise be delivered as if they
  // came from the new one.
  read_buffer_.clear();
  buffer_position_ = 0;
}

size_t CIMF::ReadBuffered(void* buffer, size_t size) {
  size_t done = 0;
  while (done < size) {
    // The file is read again only when the buffer is used up, so a request may be pieced together
    // from several fillings.
    if (buffer_position_ == read_buffer_.size()) {
      size_t filled = 0;
      read_buffer_.resize(kReadBufferBytes);
      // A failed read counts as the end of the file, and the caller sees only that fewer bytes
      // came.
      if (Failed(hFile.ReadSome(read_buffer_.data(), read_buffer_.size(), &filled))) filled = 0;
      read_buffer_.resize(filled);
      buffer_position_ = 0;
      if (filled == 0) break;
    }
    const size_t piece = std::min(size - done, read_buffer_.size() - buffer_position_);
    std::memcpy(static_cast<uint8_t*>(buffer) + done, read_buffer_.data() + buffer_position_, piece);
    buffer_position_ += piece;
    done += piece;
  }
  return done;
}

void CIMF::SkipBuffered(size_t size) {
  const size_t buffered = read_buffer_.size() - buffer_position_;
  if (size <= buffered) {
    buffer_position_ += size;
  } else {
    // Tell is already at the end of the buffered bytes, so only the remainder is added: to skip
    // 100 bytes with 30 in the buffer, the file moves on by 70.
    Seek(Tell() + (size - buffered));
  }
}

IMG_ROTATE RotationOfOrientation(int orientation) {
  constexpr IMG_ROTATE kTurns[] = {ROT_FLIPPED, ROT_DOWN,          ROT_DOWN_FLIPPED, ROT_LEFT_FLIPPED,
                                   ROT_RIGHT,   ROT_RIGHT_FLIPPED, ROT_LEFT};
  // The table starts at orientation 2, so 6 takes entry 4, ROT_RIGHT.
  return orientation >= 2 && orientation <= 8 ? kTurns[orientation - 2] : ROT_NO;
}

bool MayBeMadeUpFreely(SIZE size) { return PixelsOf(size) <= kPixelsMadeUpFreely; }

bool FitsSizeLimits(SIZE size) {
  return size.cx >= sts_ImgMinPixX && size.cy >= sts_ImgMinPixY && WithinLargestImage(size.cx, size.cy);
}

}  // namespace velmora
