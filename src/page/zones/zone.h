// A zone of a page: the public record, and everything else that a zone can carry.
#pragma once

#include <velmora/barcodes.h>
#include <velmora/zones.h>

#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "page/form/zone_forms.h"
#include "page/zones/attribute_map.h"

struct RLINE;

namespace velmora {

class CAnchor;
class CTable;
class CXFCheckboxObject;
class CXFCircleTextObject;
class CXFCombObject;
class CXFGroupObject;
class CXFSingleFillObject;
class CZoneFormFieldInfo;
struct PDACROFORMFIELD;
struct POLY_BASE;

static_assert(sizeof(ZONE) == 64 && sizeof(CELL_INFO) == 68);

// The bits of CZone::zflags.
enum ZoneFlag : uint16_t {
  kZoneKeepsPicture = 0x0001,     // its pixels go into an MRC layer unchanged
  kZoneFromUser = 0x0002,         // given by the host, or copied between the user and the OCR zones
  kZoneTableOverOrder = 0x0008,   // its table is searched in the letters of all zones that share its zorder
  kZoneAbsorbedByTable = 0x0020,  // to be deleted once that search is done
  kZoneForm = 0x0080,             // made for the form-recognition module
  kZoneLineNumbers = 0x0100,      // the line-number column of a legal pleading
  kZoneAutoTable = 0x0200,        // its cells were found automatically
  kZoneSkipped = 0x0400,          // left out of the coming recognition pass
  kZoneDropOutColor = 0x1000,     // an ignore zone that samples the colour to drop out
  kZoneNotFitted = 0x2000,        // a user zone that is not fitted to the page's content
  kZoneHiddenText = 0x4000,       // holds hidden text of a PDF page
};

// The options of CZone::SetRects.
enum SetRectsFlag : unsigned {
  kKeepFieldCoords = 0x1,  // do not adjust the form field to the new corner
  kKeepTable = 0x2,        // leave the table alone
  kRescaleField = 0x4,
  kRescaleTable = 0x8,  // rather than re-frame it
};

// The members that CZone::CopySomeMembers copies.
struct ZoneProperties {
  static constexpr int kNoZone = -1;

  void* cbData = nullptr;  // the context of chkfn
  uint32_t charSetMask = 0;
  COLORREF clr = REC_NO_COLOR;
  int zorder = -1;  // the reading order of an OCR zone
  std::array<LANGUAGES, 2> langs = {LANG_NO, LANG_NO};
  std::array<uint8_t, 16> params = {};  // the engine's own
  POLY_BASE* region = nullptr;          // borrowed from the decomposition
  int u_zone_ind = kNoZone;             // the user zone that an OCR zone came from
  uint16_t zflags = 0;                  // ZoneFlag bits
  uint8_t pdfsect = 0;
  uint8_t reserved = 0;
  std::u16string name;  // empty when the zone has none
  REF_ANCHOR_MODE refAnchorMode = RAM_NONE;
  std::array<int, 4> refAnchors = {kNoZone, kNoZone, kNoZone, kNoZone};  // user-zone indexes
  AttributeMap attributes;
  FTE_ZONE_STATE FTEZoneState = FTE_OK;
  uint16_t seq = 0;
  uint16_t savedFm = 0;   // the filling method of a zone that a recognition pass skips
  bool binary = false;    // barcode data is kept in binary form
  uint64_t barTypes = 0;  // a bit for each BAR_TYPE; 0 when the global setting applies
};

// Coordinates are those of the page's black-and-white image. A zone has no lock: its page's lock guards it.
class CZone : public ZONE, public ZoneProperties {
 public:
  static constexpr size_t kMaxRects = 0xFFFF;

  CZone();
  explicit CZone(const ZONE& record);
  // A copy has no zoneid; an assigned zone keeps its own, but loses it when a bare record is assigned.
  CZone(const CZone& other);
  CZone& operator=(const CZone& other);
  CZone& operator=(const ZONE& record);
  ~CZone();

  // A zone around a form object or a PDF form field, with the matching form field. Defined with the form fields.
  explicit CZone(const CXFSingleFillObject& object);
  explicit CZone(const CXFCheckboxObject& object);
  explicit CZone(const CXFCombObject& object);
  explicit CZone(const CXFCircleTextObject& object);
  explicit CZone(const CXFGroupObject& object);
  CZone(const PDACROFORMFIELD& field, std::span<const PDACROFORMFIELD> all_fields);

  // The number of live zones, for diagnostics.
  static unsigned GetZoneCount();

  // Copies the record alone, clearing a word check that has unknown bits and terminating chk_sect.
  void CopyZONE(const ZONE& record);
  void AttachZONE(const ZONE& record) { CopyZONE(record); }
  // Copies everything but the record and zoneid.
  void CopyCZone(const CZone& other);
  void CopySomeMembers(const CZone& other);
  // Nothing when `other` has no field.
  void CopyFormField(const CZone& other);
  // As assignment and CopyCZone, but the rectangles, table, form data, anchor and attributes are taken from `other`.
  void Attach(CZone& other);
  void AttachCZone(CZone& other);
  void InitZONE();
  // Every member but the record gets its default.
  void InitCZone();
  // Releases what the zone owns; the record and the plain members stay.
  void Free();

  bool Has(ZoneFlag flag) const { return (zflags & flag) != 0; }
  void Set(ZoneFlag flag, bool on = true) { zflags = static_cast<uint16_t>(on ? zflags | flag : zflags & ~flag); }
  SIZE Size() const { return {rect.right - rect.left, rect.bottom - rect.top}; }

  // Null when the zone has no name.
  const char16_t* GetFieldName() const { return name.empty() ? nullptr : name.c_str(); }
  void SetFieldName(std::u16string_view text) { name = text; }
  void SetSeq(uint16_t value) { seq = value; }
  RECERR SetAttribute(std::u16string_view key, std::u16string_view value) {
    return AttributeMapSet(attributes, key, value);
  }
  const std::u16string* GetAttribute(std::u16string_view key) const { return AttributeMapGet(attributes, key); }
  const AttributeMap::value_type* GetNextAttribute(std::u16string_view key) const {
    return AttributeMapGetNext(attributes, key);
  }

  CAnchor* GetAnchorInfo() const { return anchor.get(); }
  // A barcode anchor gives a zone without barcode types the five common ones.
  void AttachAnchorInfo(std::unique_ptr<CAnchor> new_anchor);
  bool IsAnchorZone() const { return type == ZT_IGNORE && anchor; }

  void SetField(FormFieldPtr field) { formField = std::move(field); }
  void GetFormFieldInfo(CZoneFormFieldInfo& info) const;
  void SetFormFieldInfo(const CZoneFormFieldInfo& info);

  // For flow and ignore zones. Null clears the zone's own types; a set with conflicts is stored, and reported.
  RECERR SetBarTypes(const BAR_ENA enabled);
  // False, with the values of the settings, when the zone has no types of its own.
  bool GetBarTypes(BAR_ENA enabled) const;
  bool GetBarBinary(bool* is_binary) const;
  // The filling method in effect, after the anchor, the default setting and the barcode types have had their say.
  FILLINGMETHOD GetFillingMethod() const;

  // The area: never empty, and `rect` itself for a zone of one rectangle. It is usually a pizza box, a stack of
  // rectangles each of which starts where the one above ends; check-mark zones may have any rectangles.
  // Whoever writes through the span keeps `rect` their bound (CreateBoundaryBox).
  std::span<const RECT> Rects() const { return rects_.empty() ? std::span(&rect, 1) : std::span(rects_); }
  std::span<RECT> Rects() { return rects_.empty() ? std::span(&rect, 1) : std::span(rects_); }
  int RectCount() const { return static_cast<int>(Rects().size()); }
  // Makes these the area, and their bound `rect`, under no rule; the table and the form field are left alone.
  void AssignRects(std::span<const RECT> rects);

  // These refuse, with API_PARAMETER_ERR recorded, an area that the zone's kind cannot have. `pizza` lets the area
  // be completed to a pizza box; `keep_pizza` cuts only what leaves one.
  bool AddRect(const RECT& added, bool pizza);
  bool SubRect(const RECT& removed, bool keep_pizza, bool silent);
  bool SetRects(std::span<const RECT> rects, unsigned flags = 0);
  // The area becomes the union of `rects`, as disjoint boxes band by band; true when those are `rects` themselves.
  bool CreateDisjunctBoxes(std::span<const RECT> rects);
  bool CreateBoundaryBox();

  // Whether `rects` cover exactly the zone's area, however they divide it.
  bool CompareRects(std::span<const RECT> rects) const;
  bool operator==(const CZone& other) const;
  // A rectangle without width or without height is tested as a line.
  bool RectInZone(const RECT& tested) const;
  bool IntersectRect(const RECT& tested) const;
  bool IntersectRects(std::span<const RECT> tested) const;
  bool PntInRect(int index, POINT point) const { return PntAroundRect(index, point, 0); }
  bool PntAroundRect(int index, POINT point, int margin) const;
  // The index of the first rectangle that holds the point, or -1.
  int PntInZone(POINT point) const { return PntAroundZone(point, 0); }
  int PntAroundZone(POINT point, int margin) const;
  // The corners of the outline, clockwise from the top left.
  std::vector<POINT> GetNodeArray() const;

  // A comb is a flow zone whose form field is a comb field; the calls on another zone give API_PARAMETER_ERR.
  bool IsComb() const { return type == ZT_FLOW && formField && IsCombField(*formField); }
  // Replaces the form field by a comb without cells.
  RECERR CreateCombInfo(bool has_top_border, COMB_SPLITTER_HEIGHT height);
  RECERR SetCombInfo(bool has_top_border, COMB_SPLITTER_HEIGHT height);
  RECERR GetCombInfo(bool* has_top_border, COMB_SPLITTER_HEIGHT* height) const;
  // Cells are set relative to the zone's left edge, and read in page coordinates.
  RECERR SetCombCells(std::span<const COMB_CELL_INFO> cells);
  RECERR GetCombCells(std::vector<COMB_CELL_INFO>* cells) const;
  int GetCombCellCount() const;
  // Keeps the cells of a comb field in place when the zone's corner moves by `offset` and its size changes.
  void ResizeComb(POINT offset, SIZE size);

  int zoneid = 0;  // given by the page
  std::unique_ptr<CTable> table;
  FormPagePtr formPage;
  std::vector<RLINE> formLines;
  FormFieldPtr formField;
  std::unique_ptr<CAnchor> anchor;

 private:
  // Check-mark zones keep their rectangles as they are given.
  bool TakesAnyRects() const;
  // AssignRects, and the form field follows the corner.
  bool ReplaceArea(std::span<const RECT> rects, bool adjust_field = true);
  bool SetSingleRect(RECT new_rect, unsigned flags);

  std::vector<RECT> rects_;  // empty for a zone of one rectangle
};

void ClearZONE(ZONE& record);

// The text zones whose lines run up or down the page, read after a quarter turn.
constexpr bool IsTurnedText(ZONETYPE type) { return type == ZT_LEFTTEXT || type == ZT_RIGHTTEXT; }

// A cell of a table zone in the coordinates of its page: the cells are kept relative to the zone's top left corner.
RECT CellOnPage(const CZone& zone, const CELL_INFO& cell);

// The one-letter codes of the plain-text and the older binary zone files.
char ZoneTypeToChar(ZONETYPE type);
ZONETYPE CharToZoneType(char letter);

}  // namespace velmora
