// CZone: life, copying, and what its barcode types and anchor mean for recognition.
#include "page/zones/zone.h"

#include <velmora/page.h>

#include <algorithm>
#include <atomic>
#include <utility>

#include "core/settings/keys/barcode.h"
#include "core/settings/keys/recognition.h"
#include "geometry/rect.h"
#include "page/anchors/anchor.h"
#include "page/table/table.h"
#include "page/zones/bar_types.h"
#include "support/error.h"

namespace velmora {
namespace {

// Raised in the default constructor alone; the constructors below delegate to it, so each zone is
// counted once.
std::atomic<unsigned> live_zones = 0;

// Indexed by ZONETYPE.
constexpr std::string_view kZoneLetters = "1tGaifELR";

FILLINGMETHOD BarcodeMethodOf(BarTypeSet types) {
  // Isolates the lowest set bit, which alone decides: 0b10100 & -0b10100 is 0b00100. An empty set
  // gives 0 and so FM_BARCODE.
  const BarTypeSet lowest = types & -types;
  return (lowest & kTwoDimensionalBarTypes) != 0 ? FM_BARCODE2D : FM_BARCODE;
}

}  // namespace

CZone::CZone() : ZONE{} { ++live_zones; }

CZone::CZone(const ZONE& record) : CZone() { CopyZONE(record); }

CZone::CZone(const CZone& other) : CZone(static_cast<const ZONE&>(other)) { CopyCZone(other); }

CZone::~CZone() { --live_zones; }

unsigned CZone::GetZoneCount() { return live_zones; }

CZone& CZone::operator=(const CZone& other) {
  if (this == &other) return *this;
  // The deep copy is finished before this zone is touched, so an exception while cloning leaves it
  // as it was. Attach then moves the parts over.
  CZone copy(other);
  Attach(copy);
  return *this;
}

CZone& CZone::operator=(const ZONE& record) {
  CopyZONE(record);
  InitCZone();
  return *this;
}

void CZone::CopyZONE(const ZONE& record) {
  static_cast<ZONE&>(*this) = record;
  if ((chk_ctrl & ~ZONE_CHK_CTRL_MASK) != 0) {
    chk_ctrl = 0;
    // The check function goes together with its control word, so neither is left without the
    // other.
    chkfn = nullptr;
  }
  chk_sect[sizeof chk_sect - 1] = '\0';
}

void CZone::CopyCZone(const CZone& other) {
  rects_ = other.rects_;
  CopySomeMembers(other);
  table = other.table ? std::make_unique<CTable>(*other.table) : nullptr;
  formPage = other.formPage ? CloneFormPage(*other.formPage) : nullptr;
  formField = other.formField ? CloneFormField(*other.formField) : nullptr;
  formLines = other.formLines;
  anchor = other.anchor ? other.anchor->Clone() : nullptr;
}

void CZone::CopySomeMembers(const CZone& other) { static_cast<ZoneProperties&>(*this) = other; }

void CZone::CopyFormField(const CZone& other) {
  if (other.formField) formField = CloneFormField(*other.formField);
}

void CZone::Attach(CZone& other) {
  CopyZONE(other);
  AttachCZone(other);
}

void CZone::AttachCZone(CZone& other) {
  if (this == &other) return;
  // Taken out first, so that CopySomeMembers copies an empty map instead of duplicating entries
  // that are about to be moved. The name is still copied, and `other` keeps it.
  AttributeMap taken = std::exchange(other.attributes, {});
  CopySomeMembers(other);
  attributes = std::move(taken);
  // Leaves `other` with no list of its own, so its area reads as the `rect` still in its record.
  rects_ = std::exchange(other.rects_, {});
  table = std::move(other.table);
  formPage = std::move(other.formPage);
  formField = std::move(other.formField);
  formLines = std::exchange(other.formLines, {});
  anchor = std::move(other.anchor);
}

void CZone::InitZONE() { ClearZONE(*this); }

void CZone::InitCZone() {
  Free();
  static_cast<ZoneProperties&>(*this) = {};
  zoneid = 0;
}

void CZone::Free() {
  // Without the list the area falls back to `rect`, so a zone of several rectangles becomes their
  // bound.
  rects_.clear();
  name.clear();
  attributes.clear();
  table.reset();
  formPage.reset();
  formField.reset();
  formLines.clear();
  anchor.reset();
}

void CZone::AttachAnchorInfo(std::unique_ptr<CAnchor> new_anchor) {
  anchor = std::move(new_anchor);
  // Types already chosen are kept; only 0, which would defer to the global setting, is replaced.
  if (anchor && anchor->GetType() == AC_BARCODE && barTypes == 0) barTypes = kCommonBarTypes;
}

RECERR CZone::SetBarTypes(const BAR_ENA enabled) {
  if (type != ZT_FLOW && type != ZT_IGNORE) return API_PARAMETER_ERR;
  barTypes = enabled ? ToBarTypeSet(enabled) : 0;
  // Must come before the check below: a null `enabled` always ends here, and all_of would read
  // through it.
  if (barTypes == 0) return REC_OK;
  const bool well_formed = std::all_of(enabled, enabled + BAR_SIZE, [](int value) { return value == 0 || value == 1; });
  // The types are already stored at this point, so an error return does not mean that the old ones
  // were kept.
  return well_formed ? CheckBarTypeSet(barTypes) : SetError(API_PARAMETER_ERR);
}

bool CZone::GetBarTypes(BAR_ENA enabled) const {
  if (barTypes != 0) {
    FromBarTypeSet(barTypes, enabled);
  } else {
    std::ranges::copy(sts_droxBarTypes.Values(), enabled);
  }
  return barTypes != 0;
}

bool CZone::GetBarBinary(bool* is_binary) const {
  *is_binary = barTypes != 0 ? binary : sts_OcrMgrBarBinary.Get();
  return barTypes != 0;
}

FILLINGMETHOD CZone::GetFillingMethod() const {
  if (IsAnchorZone()) {
    if (anchor->GetType() == AC_BARCODE) return BarcodeMethodOf(barTypes);
    return anchor->GetType() == AC_TEXT ? FM_PLIXFONT : FM_NO_OCR;
  }
  // The default is resolved before the barcode test, so a barcode method from the settings is also
  // refined by the zone's types. A zone set to FM_BARCODE2D whose lowest type is one-dimensional
  // gets FM_BARCODE.
  const FILLINGMETHOD method = fm == FM_DEFAULT ? sts_OcrMgrDefaultFillingMethod.As<FILLINGMETHOD>() : fm;
  return method == FM_BARCODE || method == FM_BARCODE2D ? BarcodeMethodOf(barTypes) : method;
}

void ClearZONE(ZONE& record) { record = {}; }

// A value outside the enumeration is written with the letter of a flow zone instead of indexing
// past the string.
char ZoneTypeToChar(ZONETYPE type) { return kZoneLetters[type >= 0 && type < ZT_SIZE ? type : ZT_FLOW]; }

RECT CellOnPage(const CZone& zone, const CELL_INFO& cell) { return Offset(cell.rect, zone.rect.left, zone.rect.top); }

ZONETYPE CharToZoneType(char letter) {
  // Accepted on reading only, since ZoneTypeToChar writes neither letter nor a high byte. Where
  // char is signed, the comparison with 0x80 could not hold without the cast.
  if (letter == 'S' || letter == 'g' || static_cast<unsigned char>(letter) >= 0x80) return ZT_GRAPHIC;
  const size_t type = kZoneLetters.find(letter);
  // The position is the type: '1' gives 0 and 't' gives 1. Case matters, and an unlisted letter is
  // read as flow.
  return type == std::string_view::npos ? ZT_FLOW : static_cast<ZONETYPE>(type);
}

}  // namespace velmora
