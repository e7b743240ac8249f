// The structure of a TIFF file: a chain of image file directories (IFDs), one for each page.
#pragma once

#include "codec/jpeg/exif.h"
#include "support/file.h"
#include "support/function_ref.h"
#include "support/log.h"

namespace velmora::tiff {

enum Tag : uint16_t {
  kNewSubfileType = 0xFE,
  kImageWidth = 0x100,
  kImageLength = 0x101,
  kBitsPerSample = 0x102,
  kCompression = 0x103,
  kPhotometric = 0x106,
  kFillOrder = 0x10A,
  kImageDescription = 0x10E,
  kStripOffsets = 0x111,
  kOrientation = 0x112,
  kSamplesPerPixel = 0x115,
  kRowsPerStrip = 0x116,
  kStripByteCounts = 0x117,
  kXResolution = 0x11A,
  kYResolution = 0x11B,
  kPlanarConfiguration = 0x11C,
  kT4Options = 0x124,
  kResolutionUnit = 0x128,
  kPredictor = 0x13D,
  kColorMap = 0x140,
  kTileWidth = 0x142,
  kTileLength = 0x143,
  kTileOffsets = 0x144,
  kTileByteCounts = 0x145,
  kExtraSamples = 0x152,
  kJpegTables = 0x15B,
  kJpegProc = 0x200,
  kJpegInterchangeFormat = 0x201,
  kJpegInterchangeFormatLength = 0x202,
  kJpegRestartInterval = 0x203,
  kJpegQTables = 0x207,
  kJpegDcTables = 0x208,
  kJpegAcTables = 0x209,
  kYCbCrCoefficients = 0x211,
  kYCbCrSubSampling = 0x212,
  kYCbCrPositioning = 0x213,
  kReferenceBlackWhite = 0x214,
};

enum Compression : uint16_t {
  kNone = 1,
  kHuffman = 2,
  kT4 = 3,
  kT6 = 4,
  kLzw = 5,
  kOldJpeg = 6,
  kJpeg = 7,
  kPackBits = 32773
};
enum Photometric : uint16_t { kWhiteIsZero, kBlackIsZero, kRgb, kPalette, kMask, kCmyk, kYCbCr };
enum ResolutionUnit : uint16_t { kNoUnit = 1, kInch = 2, kCentimetre = 3 };

inline constexpr uint16_t kIdentifier = 42;
inline constexpr uint32_t kLongestSide = UINT16_MAX;

// Traces why `code` is returned.
template <class... Args>
RECERR Refuse(RECERR code, PlacedFormat reason, const Args&... args) {
  Trace(LogModule::kImageFile, reason, args...);
  return code;
}

// The part of a range that lies in the file.
Bytes ReadRange(const File& file, uint64_t offset, uint64_t size);
RECERR WriteAt(const File& file, uint64_t offset, ByteSpan bytes);

struct IfdChain {
  // Follows the chain as far as it is sound.
  RECERR Read(const File& file);
  RECERR WriteLink(const File& file, size_t index, uint32_t offset) const;

  std::endian order = std::endian::little;
  std::vector<uint32_t> pages;  // the offsets of the directories
  std::vector<uint64_t> links;  // where the field lies that points to each page, and the one behind the last page
  bool closed = false;          // it ends with a link of 0: it neither breaks off nor loops
};

struct Directory {
  // Entries behind one that is cut off are left out. Values beyond the end of the file are zeros; an entry that claims
  // more values than the file holds has none.
  RECERR Read(const File& file, std::endian order, uint32_t offset, size_t most_entries = SIZE_MAX);

  const IfdEntry* Find(uint16_t tag) const;
  // Empty, or the fallback, when the entry is missing or of another kind of type.
  std::span<const uint32_t> Numbers(uint16_t tag) const;
  uint32_t Number(uint16_t tag, uint32_t fallback = 0) const;
  double Real(uint16_t tag) const;
  bool Has(uint16_t tag) const { return !Numbers(tag).empty(); }

  std::vector<IfdEntry> entries;
};

// Copies the named entries of a page, and of its EXIF, GPS and Interoperability directories, into a metadata node,
// which is asked for only when there is something to add.
void CollectMetadata(const File& file, std::endian order, const Directory& page, FunctionRef<CStsTreeNode*()> node);

// These change links only; the data of a page that is taken out stays in the file. -1 is the last page.
RECERR DeletePage(const File& file, int page);
RECERR InsertLastPage(const File& file, int page);

}  // namespace velmora::tiff
