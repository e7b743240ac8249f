// CIMF: one open image file. An object of a derived class is both the driver of one container format and, behind an
// HIMGFILE, the handle that a host holds.
//
// A format class fills the page description in LoadImageHeader and delivers lines in the file's own polarity and order;
// the loader inverts, reorders and turns them as that description says. It returns its failures without recording them.
#pragma once

#include <velmora/image_file_types.h>
#include <velmora/page.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "image/image.h"
#include "support/file.h"

struct tagIMGFILEHANDLE {};

namespace velmora {

class CStsTreeNode;

// The values of CIMF::nOrientation; 2 to 8 are the turns of TIFF and Exif.
inline constexpr uint32_t kLinesBottomUp = 0;
inline constexpr uint32_t kLinesTopDown = 1;

// The values of CIMF::nPhotometric that ask for an inversion at some depth.
inline constexpr uint16_t kMinIsWhite = 0;
inline constexpr uint16_t kMinIsBlack = 1;

// A line buffer is this much longer than its line.
inline constexpr size_t kSpareLineBytes = 4;

// The length of a line that is padded to a multiple of `boundary` bytes.
constexpr size_t PaddedBytes(int width, int bits_per_pixel, size_t boundary = 4) {
  return RoundUp(PackedBytes(width, bits_per_pixel), boundary);
}

class CIMF : public tagIMGFILEHANDLE {
 public:
  CIMF();
  virtual ~CIMF();
  CIMF(const CIMF&) = delete;
  CIMF& operator=(const CIMF&) = delete;

  // Null, with API_PARAMETER_ERR recorded, for anything but a live handle.
  static CIMF* CheckHandle(HIMGFILE handle);

  // ---- What a format class overrides

  // Called with the page whose header is about to be read.
  virtual RECERR PreSetting(int page);
  // May answer IMF_UNKNOWNCOUNT_WARN.
  virtual RECERR PagesInImage(int* count);
  // Fills the page description, and `description` (see Describe) unless it is null.
  virtual RECERR LoadImageHeader(int page, tagIMAGE* description);
  // The next line; `size` is at least nFileLineBytes + kSpareLineBytes.
  virtual RECERR LoadImgLine(uint8_t* line, size_t size);
  // The compressed data of the page whose header was read last, unchanged. `info` comes filled from the description.
  virtual RECERR LoadImgStream(int page, Bytes* stream, COMPRESSED_IMG_INFO* info);
  // Called when the loader is done with a page, to release its decoder.
  virtual void EndPage() {}
  // Whether lines delivered whole were partly made up, where the coded data of the page fell short.
  virtual bool LostData() const { return false; }
  // The most pixels that one byte of the format's coded data can stand for, where the format bounds it; 0 where not.
  virtual uint64_t MostPixelsPerCodedByte() const { return 0; }
  static constexpr uint64_t kBitsPerByte = 8;

  // Writing: a header, the lines from the top (`description->bytes_per_line` apart; red, green, blue; a set bit is
  // black), and the end. `pPalette` holds the image's palette meanwhile.
  virtual RECERR WriteImHeader(tagIMAGE* description, bool append, IMF_FORMAT format);
  virtual RECERR WriteImLines(tagIMAGE* description, const uint8_t* lines, int count, IMF_FORMAT format);
  virtual RECERR WriteImEnd(tagIMAGE* description, IMF_FORMAT format);
  // Writes the page's data stream unchanged; `nStreamRotation` is its turn.
  virtual RECERR WriteImgStream(CPage* page, IMAGEINDEX ii, bool append, IMF_FORMAT format);
  // Called when a page that was begun cannot be finished: the earlier pages must stay readable.
  virtual void AbandonPage() {}

  // Page editing, which only TIFF has; the others answer IMF_NOTSUPPORTED_ERR.
  // Appends, without decoding it, the page of the TIFF file `source` that BeginPage has just started.
  virtual RECERR AppendCopyOfPage(CIMF& source);
  // Moves the last page in front of `page`.
  virtual RECERR InsertLastPage(int page);
  // -1 is the last page.
  virtual RECERR DeletePage(int page);

  // ---- Pages

  RECERR GetPageCount(int* count);
  // Reads the header of a page and checks its size against the limits of the settings.
  RECERR BeginPage(int page, tagIMAGE* description);
  // LoadImgLine, counted, and inverted where needed: 1 is black in a bilevel line, and 0 in a deeper one.
  RECERR ReadLine(uint8_t* line, size_t size);
  // After a change of the file: the pages are counted again.
  void ForgetPages() { nPages = nCurPage = -1; }

  // Copies size, nLineBytes, resolution and depth into `description`, which may be null.
  void Describe(tagIMAGE* description) const;
  // Sets nWidth, nHeight, nBitsPerPixel and the three line lengths that follow from them.
  void SetGeometry(uint32_t width, uint32_t height, int bits_per_pixel);
  // Sets nDpiX, nDpiY and bDefaultDpi; an axis without a positive value gets the default.
  void SetResolution(int64_t x, int64_t y);
  static int GetDefaultDPI();
  // The resolution at which a vector page is rendered.
  void SetForceDPI(SIZE resolution);
  SIZE GetUseDPI() const;

  bool IsPalette() const { return !pPalette.empty(); }
  void GetPalette(uint8_t* palette) const;  // 3 x 2^bits bytes, at most IMG_PALETTE_BYTES
  // The ConvFlag bits that describe how the lines arrive, and kAttribDefaultDpi.
  unsigned GetImageAttrib() const;
  static constexpr unsigned kAttribDefaultDpi = 64;

  // ---- Metadata

  // The node "DocumentProperty"; one that exists already only when `existing`.
  CStsTreeNode* GetDocPropertyNode(bool existing);
  // The node "Pages.page<n>", made on first use.
  CStsTreeNode* GetPageMetaNode(int page);
  // Null when the page has none. The pointer keeps the whole tree alive.
  std::shared_ptr<CStsTreeNode> FindPageMetaNode(int page) const;
  CStsTreeNode* MetaTree() const { return meta_tree_.get(); }

  // ---- File access

  // Exactly `size` bytes, or IMF_READ_ERR and IMF_WRITE_ERR.
  RECERR Read(void* buffer, size_t size);
  RECERR Write(const void* data, size_t size);
  RECERR Write(ByteSpan bytes) { return Write(bytes.data(), bytes.size()); }
  // Numbers in the file's byte order (bSwapBytes).
  RECERR ReadWord(uint16_t* value);
  RECERR ReadDWord(uint32_t* value);
  RECERR WriteWord(uint16_t value);
  RECERR WriteDWord(uint32_t value);
  // Also empties the buffer of ReadBuffered.
  void Seek(uint64_t position);
  uint64_t Tell() const { return hFile.Tell(); }
  // For many small reads: the number of bytes delivered, fewer only at the end of the file or after a failure.
  size_t ReadBuffered(void* buffer, size_t size);
  void SkipBuffered(size_t size);

  // ---- Identity

  std::atomic<int> nRefCount = 1;
  bool bRead = false;  // opened for reading
  bool bWriting = false;
  std::string szFileName;  // empty for a caller's file
  File hFile;
  // A page saved over an own file is written beside it until it is complete.
  FileReplacement replacement;
  bool replaces_empty_file = false;
  bool bOwnFile = false;  // opened by name
  IMF_TYPE nType = FT_UNKNOWN;
  bool bSwapBytes = false;  // the file is big-endian

  int nPages = -1;  // -1 while not known
  int nCurPage = -1;
  bool bDescribed = false;  // the header of nCurPage was read without a failure
  // While set, the page is only being described: LoadImageHeader need not make its lines ready to be read.
  bool bHeaderOnly = false;
  uint64_t nDataPos = 0;

  // ---- The description of the current page

  uint32_t nWidth = 0, nHeight = 0;
  uint32_t nFileLineBytes = 0;  // what LoadImgLine may write
  uint32_t nLineBytes = 0;      // a line padded to 4 bytes
  uint32_t nInvertBytes = 0;    // a line without padding
  uint32_t nDpiX = 0, nDpiY = 0;
  bool bDefaultDpi = false;
  uint16_t nBitsPerPixel = 0;
  IMF_FORMAT nFormat = FF_TIFNO;
  uint32_t nOrientation = kLinesTopDown;
  uint16_t nPhotometric = kMinIsWhite;
  int nPlanes = 0;               // 3: each line arrives as three, one for each channel
  unsigned nPlanarFlag = 0;      // ConvFlag::kPlanesByImage when the channels arrive one after another
  unsigned nConvFlags = 0;       // further ConvFlag bits
  Bytes pPalette;                // empty, or IMG_PALETTE_BYTES of red, green, blue
  std::string pFileDescription;  // as read
  std::string pDescription;      // to be written
  bool bCmyk = false;            // a JPEG file of four components, whose stream a page cannot keep
  uint32_t nLinesRead = 0;

  // ---- Writing

  uint32_t nLinesWritten = 0;
  uint16_t nBWPhotometric = kMinIsWhite;  // what a 1-bit TIFF page declares
  IMG_ROTATE nStreamRotation = ROT_NO;
  const CImage* pSourceImage = nullptr;  // the image being saved, locked for reading; null when given line by line

 private:
  CStsTreeNode& MetaRoot();

  SIZE force_dpi_ = {};
  std::shared_ptr<CStsTreeNode> meta_tree_;
  Bytes read_buffer_;
  size_t buffer_position_ = 0;
};

// Releases one reference to a handle.
struct ImfRelease {
  void operator()(CIMF* file) const;
};
using ImageFilePtr = std::unique_ptr<CIMF, ImfRelease>;

// The turn that a TIFF or Exif orientation value asks for; ROT_NO for any value but 2 to 8.
IMG_ROTATE RotationOfOrientation(int orientation);

// Whether a page lies within Kernel.Img.Min.Pix and Kernel.Img.Max.Pix.
bool FitsSizeLimits(SIZE size);

// Whether a page is no larger than the default limits admit, so that a decoder may make up its rows where its data
// falls short; the rows of a larger page, which a host admits by lifting the limits, must come from its data.
bool MayBeMadeUpFreely(SIZE size);

}  // namespace velmora
