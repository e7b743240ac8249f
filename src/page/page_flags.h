// The words of state that a page carries. All but MoreFlag and NotLoaded are stored in page files, so their values
// bind.
#pragma once

#include <cstdint>

namespace velmora {

// Bit numbers.
enum class PageFlag {
  k3DAnalysed = 1,  // the text lines were analysed for the 3D correction
  k3DDeskewApplied = 2,
  kDespeckled = 3,
  kBackgroundAttached = 4,      // set by the loader; CPage::GetImage then shows no separate background layer
  kTablesAndLinesDetected = 5,  // cleared whenever the OCR image is made, replaced or dropped
  kCameraImage = 6,
  kResolutionChanged = 7,  // the resolution is an estimate that replaced the file's
  kZonesFromTemplate = 8,  // the user zones come from a form template
  kUserZonesEdited = 9,    // since the last zone location
  kOutputImageStale = 10,  // the OCR zones changed after the output image was made
  kScreenCaptureTested = 11,
  kScreenCapture = 12,  // the answer of that test
  kQuickCaptureTested = 13,
  kMayBeScreenCapture = 14,   // the answer of the quick test
  kInterpolatedBitmaps = 15,  // of the PDF page that was loaded
  kGeneratedCharacters = 16,  // the text was drawn by a computer and never printed
};

// Bit numbers.
enum class MoreFlag {
  kOcrImageGiven = 0,  // CreateOCRImg keeps the image that it finds
  kRecognised = 1,
  kUserZonesHidden = 2,  // the host is told that there are none
  kOcrZonesHidden = 3,
  kKeepsEngineData = 4,  // the Zelto engine's data of the page outlives its recognition, where a setting allows it
};

// Bit numbers: what a page file keeps only on request.
enum class SerializationFlag { kLetters = 0, kFrames = 1 };

// Bit numbers.
enum class StreamFlag {
  kCurrentImageEdited = 0,  // the data stream no longer describes the current image
  kKeptForSaving = 1,       // the images were decoded at load time; only output asks for the stream
};

using PAGEFLAGS = PageFlag;
using MOREFLAGS = MoreFlag;
using PAGE_SFLAGS = SerializationFlag;
using STREAMFLAGS = StreamFlag;

// Masks of the preprocessing flags.
struct Preproc {
  enum : uint32_t {
    kAutoInversionMask = 0x00000003,
    kAutoInversionChecked = 0x00000001,
    kAutoInversionApplied = 0x00000002,

    kDespeckleMask = 0x0000000C,
    kNoSpecks = 0x00000004,       // the black-and-white image is clean and is not despeckled again
    kSpecksRemoved = 0x00000008,  // it was noisy, so the noise map applies

    kGeometryMask = 0x00000030,  // cleared by whatever moves the pixels

    kTaggedPdfMask = 0x000000C0,
    kTaggedPdfNo = 0x00000040,
    kTaggedPdfYes = 0x00000080,

    kHasNoiseMap = 0x00000400,
    kInverted = 0x00000800,
    kFaxCorrected = 0x00001000,

    kBookSideMask = 0x00006000,
    kSecondBookPage = 0x00002000,
    kFirstBookPage = 0x00004000,

    kDefaultResolution = 0x00008000,  // the file named none: IMG_FLAGS_CANDESPECKLE; cleared when the host sets one
    kDownsampleMask = 0x00030000,     // the factor by which the current image was reduced, less one
    kIgnorePdfText = 0x00040000,
    kNoPixels = 0x00080000,  // built from content boxes or a text layer: the images are descriptions only
    kImageProtected = 0x00100000,
    kTextProtected = 0x00200000,

    kOcrResMask = 0x03800000,  // how much larger than the current image the OCR image is to be
    kOcrResDouble = 0x00800000,
    kOcrResOneAndHalf = 0x01000000,
    kOcrResSame = 0x02000000,

    kFilterTypeMask = 0x0C000000,  // the filter of that enlargement
    kFilterType1 = 0x04000000,
    kFilterType2 = 0x08000000,

    kLineSearchMask = 0x30000000,
    kBackgroundHidden = 0x40000000,
    k3DDeskewDone = 0x80000000,

    kAll = 0xFFFFFFFF,
  };
};

// Masks of the parts that have changed since the last save.
struct Changed {
  enum : uint32_t {
    kPage = 0x001,       // names, flags, settings and images
    kUserZones = 0x002,  // with the template attributes
    kOcrZones = 0x004,
    kLines = 0x008,
    kExif = 0x010,
    kTextRects = 0x020,
    kFrames = 0x040,
    kDataStream = 0x100,
    kClassification = 0x200,
    kAll = 0x3FF,
  };
};

// Masks of the parts that are still only in the page file. The last two differ from their Changed namesakes.
struct NotLoaded {
  enum : uint32_t {
    kUserZones = 0x002,
    kOcrZones = 0x004,
    kLines = 0x008,
    kExif = 0x010,
    kTextRects = 0x020,
    kFrames = 0x040,
    kDataStream = 0x080,
    kClassification = 0x100,
    kAll = 0x1FE,
  };
};

// What the background layer and the text layer of a PDF page stand for. A positive mode is the number of the page's
// graphics rectangles, and hides both layers.
struct PdfGraphicsMode {
  enum : int {
    kLegalGraphicsOnly = -7,
    kLegal = -6,
    kAsImage = -4,       // both layers are hidden
    kGraphicsOnly = -3,  // the background layer stands in for the current image
    kNormal = -2,
    kUndecided = -1,
    kText = 0,
    kImage = 1,
  };
};

// How an image derives from the stored original or the data stream.
enum class TrInfo { kSame = 0, kQuarterTurns = 1, kAffine = 2, kProjective = 3, kUnrelated = 4 };

enum class DataStreamInfo { kNone = 0, kNotDecoded = 1, kDecoded = 2, kEdited = 3 };

enum class TaggedPdfInfo { kUnknown = 0, kNo = 1, kYes = 2 };
using TAGGED_PDF_INFO = TaggedPdfInfo;

}  // namespace velmora
