// What is known of a PDF or XPS page beside its bitmap. Coordinates are pixels of the loaded page image.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "page/letters/letter_store.h"

namespace velmora {

class File;

enum class PDF_GTLAYER {
  kHidden = 0,  // drawn invisibly, such as an earlier OCR layer
  kVisible = 1,
  kAnnotations = 2,  // and form fields
};

// A structure tag, as the PDF module gives it.
using PDTAG = std::array<uint8_t, 56>;

struct PDBITMAP {
  std::array<POINT, 4> corners{};
  std::array<POINT, 4> user_space_corners{};  // y grows upwards
  SIZE size{};                                // of its own image
  std::array<uint32_t, 4> module_data{};      // the PDF module's own

  RECT Box() const;
};
static_assert(sizeof(PDBITMAP) == 88);

// A field of a PDF form, or one of a field's widgets.
struct PDACROFORMFIELD {
  enum Kind : uint32_t {
    kNone = 0,
    kCheckBox = 1,
    kRadioGroup = 2,
    kButton = 3,
    kText = 5,
    kComboBox = 6,
    kListBox = 7,
    kLastFilledIn = 9
  };

  uint32_t kind = 0;
  uint32_t next_kid = 0;  // counts from 1 among the page's fields; 0 ends the chain
  RECT rect{};
  std::optional<std::string> text;  // its name, in UTF-8
  bool present = false;             // shown on the page
  bool module_flag = false;         // the PDF module's own
  uint16_t module_code = 0;         // the PDF module's own
  // Where the text layer holds the field's value (PDFINFO::kFieldValuesInText): its letters, a half-open range.
  uint32_t letterStart = 0, letterEnd = 0;
};

struct PDLINKFIELD {
  RECT rect{};
  uint16_t module_code = 0;  // the PDF module's own
  std::optional<std::string> text;
};

// How the codes of one font become Unicode: `count` times a length n, n codes, a length m and m Unicode units.
struct ToUniCodePairs {
  std::string font_id;
  int count = 0;
  std::u16string pairs;
};

// A value: a copy shares nothing with its source.
struct PDFINFO {
  enum Attribute : uint32_t {
    kNoText = 0x0001,  // neither visible nor hidden
    kTagged = 0x0010,
    kRestrictionMask = 0xFFF00,  // the document's restrictions
    kImageProtected = 0x0100,
    kNoCopying = 0x0400,
    kNoExtraction = 0x0800,
    kAnnotationsProtected = 0x8000,
  };

  CLetterCont& Layer(PDF_GTLAYER layer) { return layers[static_cast<int>(layer)]; }
  const CLetterCont& Layer(PDF_GTLAYER layer) const { return layers[static_cast<int>(layer)]; }
  bool HasPageText() const { return !Layer(PDF_GTLAYER::kHidden).Empty() || !Layer(PDF_GTLAYER::kVisible).Empty(); }

  std::array<CLetterCont, 3> layers;
  std::vector<PDTAG> tags;
  std::vector<PDBITMAP> bitmaps;
  std::vector<RECT> character_boxes;  // of the glyphs that the renderer drew
  std::vector<PDACROFORMFIELD> form_fields;
  std::vector<PDLINKFIELD> links;
  std::vector<RECT> filled_shapes;
  SIZE image_size{};
  SIZE resolution{};
  // The image loader's flags; this one says that the values of the form fields stand in the text layer.
  static constexpr uint32_t kFieldValuesInText = 0x200000;

  uint32_t attribs = 0;     // Attribute bits
  uint32_t load_flags = 0;  // the image loader's

  // These are not stored. The last two run parallel to the character boxes, or are empty.
  std::vector<ToUniCodePairs> to_unicode;
  std::vector<int32_t> character_ordinals;
  std::vector<SIZE> glyph_origins;
};

// A record whose visible text is a copy of the letters.
std::shared_ptr<PDFINFO> createPDFINFO(const CLetterCont& letters);

// The layer stays the record's; `letters` may be null. NO_TXT_WARN for an empty layer, MEM_NULLPTR_ERR without a
// record, and kPdfTextProtectedWarn, with no letters, when the document forbids it. Only with `check` are the
// restrictions on the page's own text heeded.
inline constexpr RECERR kPdfTextProtectedWarn = IMF_UNKNOWNCOUNT_WARN;
RECERR GetTextFromPdfInfo(PDFINFO* info, PDF_GTLAYER layer, CLetterCont** letters, bool check);
void CopyTextInsidePdfInfo(PDFINFO& info, PDF_GTLAYER from, PDF_GTLAYER to);
// Merges the letters of `from` into `to`.
void MoveTextInsidePdfInfo(PDFINFO& info, PDF_GTLAYER from, PDF_GTLAYER to);

// The record's own form fields and its load flags; MEM_NULLPTR_ERR without a record.
RECERR GetAcroFormFieldsFromPdfInfo(PDFINFO* info, PDACROFORMFIELD** fields, unsigned* count);
RECERR GetLoadFlagsFromPdfInfo(const PDFINFO* info, unsigned* flags);

// Replaces the pairs that the font had.
void AddToUniCodePairsToPdfInfo(PDFINFO& info, ToUniCodePairs pairs);
// PDF_NOUNICODE_WARN when the font has none.
RECERR GetToUniCodePairsFromPdfInfo(const PDFINFO& info, std::string_view font_id, const ToUniCodePairs** pairs);

// The stored form (docs/page-files.md), at the file's position. A null record writes nothing.
RECERR SavePdfInfo(File& file, const PDFINFO* info);
RECERR LoadPdfInfo(File& file, std::shared_ptr<PDFINFO>* info);
// The older form, which held only letters.
RECERR LoadPdfInfo_12(File& file, std::shared_ptr<PDFINFO>* info);

}  // namespace velmora
