// Everything that a CPage holds. Only the page layer includes this, and works on it under the page's lock.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "geometry/transform/matrix.h"
#include "image/kernels/gray.h"
#include "page/images/image_slots.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "page/page_lock.h"
#include "page/zones/zone.h"
#include "text/characters/character_state.h"

namespace velmora {

class CPageSer;
class CTransform;

// A straightening of the current image that no matrix describes: the 3D deskew of a curled page.
struct PageWarp {
  std::shared_ptr<const CTransform> correction;  // from the straightened image to the one before, with its page shape
  TransformMatrix before;                        // the page's matrix before the straightening
  TransformMatrix after;                         // and right after it, its planar part composed in
};

// A word of flags that can be read without the page's lock.
class FlagWord {
 public:
  explicit FlagWord(uint32_t bits = 0) : bits_(bits) {}

  uint32_t Get(uint32_t mask = ~0u) const { return bits_ & mask; }
  // Gives the bits under `mask` those of `value`, and returns the former word.
  uint32_t Set(uint32_t mask, uint32_t value) {
    uint32_t former = bits_;
    while (!bits_.compare_exchange_weak(former, (former & ~mask) | (value & mask))) {
    }
    return former;
  }
  void Assign(uint32_t bits) { bits_ = bits; }
  void Raise(uint32_t mask) { bits_ |= mask; }
  void Clear(uint32_t mask) { bits_ &= ~mask; }

 private:
  std::atomic<uint32_t> bits_;
};

// Guarded by the register of live pages, not by the page's lock.
struct PageHandleState {
  std::atomic<bool> parked = false;  // in a page store: nothing has been read from its file yet
  int reference_word = 0;
  bool heap_owned = false;  // made with `new`, so a host may free it
};

// An empty text stands for none.
struct PageNames {
  std::string path;
  int page_number = 0;
  std::string form_template;
  std::string best_template;
  std::array<int, 2> best_template_values{};
};

// What a page takes from the settings when it is made.
struct PreprocSettings {
  enum DespeckleBit : uint8_t { kDespeckle = 1, kDithering = 2, kLargeNoise = 4 };

  int trade_off = 0;
  IMG_RESENH resolution_enhancement = RE_AUTO;
  bool enhance_black_and_white = false;
  int binarization_mode = 0;
  int secondary_method = 0;
  int threshold = 128;
  int brightness = 50;
  uint8_t despeckle = kDespeckle;
  bool downsample = false;
  std::array<int, 3> dropout_weights{};  // red, green, blue

  bool operator==(const PreprocSettings&) const = default;
};

// The original image's description, which outlives the image.
struct OriginalImage {
  SIZE size{};
  SIZE resolution{};         // as its file stated it
  SIZE actual_resolution{};  // as it is used
  bool has_palette = false;
  uint16_t bits_per_pixel = 0;
  IMF_TYPE file_type{};
  IMG_ROTATE orientation = ROT_NO;  // the turn that led from the stored pixels to this image
};

// What preprocessing has found and done.
struct PageMeasures {
  TransformMatrix matrix = kIdentityMatrix;  // from the original to the current image
  std::vector<PageWarp> warps;               // on the way, in the order in which they were made
  float enhancement_rate = 1.0f;             // from the current to the OCR image
  IMG_ROTATE rotation = ROT_NO;
  int slope = 0;
  int actual_slope = kSlopeNotMeasured;
  float gradient = kGradientNotMeasured;
  int estimated_resolution = 0;
  uint16_t x_height = 0;
  COLORREF transparent_color = kNoPageColor;
  COLORREF page_color = kNoPageColor;
  FILLINGMETHOD detected_filling_method = kFillingMethodNotDetected;
  unsigned descriptor = kDefaultPageDescriptor;
  bool stored_flag = false;  // only carried from page file to page file
};

struct Classification {
  struct Class {
    std::u16string name;
    unsigned confidence = 0;
  };
  std::u16string project;  // empty when the page has no result
  unsigned confidence = 0;
  std::vector<Class> classes;
};

// The parts that a page file stores one by one, and that are read from it on first use.
struct CPageParts {
  FlagWord changed{Changed::kAll};
  FlagWord not_loaded;
  std::shared_ptr<RECSTSSTRUCT> exif;
  ZoneVector user_zones;
  AttributeMap template_attributes;  // stored with the user zones
  ZoneVector ocr_zones;
  std::vector<RLINE> lines;
  std::vector<CELL_INFO> frames;
  std::vector<RECT> text_rects;
  Classification classification;
  RECERR unreadable = REC_OK;  // why a part could not be read from the page file, until a call on the page reports it
};

struct PageLanguages {
  std::unique_ptr<PAGELANGINFO> characters;
  RECERR detection_status = 0;
  HCHK check_handle = nullptr;
};

struct PageDataStream {
  std::atomic<STREAM_COMPRESSION> compression = SC_NONE;
  std::shared_ptr<const std::vector<uint8_t>> bytes;  // shared with copies; null while they are only in the page file
  FlagWord flags;                                     // StreamFlag
  SIZE resolution{};                                  // replaces the decoded image's, unless one value is 0
};

struct PagePdf {
  std::shared_ptr<PDFINFO> info;
  bool in_page_file = false;  // and not read yet
  int graphics_mode = PdfGraphicsMode::kUndecided;
  std::vector<RECT> graphics_rects;
};

struct PageFileLink {
  std::shared_ptr<CPageSer> serializer;  // null while no file is open
  std::string path;                      // of the open file, or of the one in which the page is parked
  bool read_only = false;
  bool loading_user_zones = false;  // inserting them is then no change
};

// A record that a higher layer has hung on the page.
struct ForeignRecord {
  const std::type_info* type;
  std::shared_ptr<void> record;
};

struct PageState {
  PageHandleState handle;
  PAGELOCK lock;
  unsigned instance_id = 0;
  PageNames names;

  FlagWord page_flags;
  FlagWord more_flags;
  FlagWord serialization_flags;
  FlagWord preproc_flags;
  bool unus1 = false;

  ImageSlots images;
  std::shared_ptr<tagIMGFILEHANDLE> image_file;
  PreprocSettings settings;
  OriginalImage original;
  PageMeasures measures;

  CPageParts parts;
  std::atomic<int> last_zone_id = 0;
  ZoneVector t_zones;
  std::vector<RLINE> user_lines;
  std::vector<CELL_INFO> user_frames;

  CLetterCont letters;
  PageLanguages languages;
  PageDataStream stream;
  PagePdf pdf;
  PageFileLink file;
  std::vector<ForeignRecord> records;  // oldest first
};

}  // namespace velmora
