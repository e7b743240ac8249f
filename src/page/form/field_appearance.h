// How the frame and the surface of a form field, or of a part of one, look on the printed form.
#pragma once

#include <velmora/zones.h>

#include <string>

#include "core/xml/xml_tree.h"

namespace velmora {

class XMLFileWriter;
struct PDACROFORMFIELD;
struct tagXFAppearanceParms4;

enum FormBorderStyle : uint32_t { FBS_UNKNOWN, FBS_SOLID, FBS_DASHED, FBS_DOTTED, FBS_DASHDOT, FBS_DASHDOTDOT };
// From FBW_1POINT on, each value is one point more. Shadow offsets (FSO_*) are numbered alike.
enum FormBorderWidth : uint32_t {
  FBW_UNKNOWN,
  FBW_HAIRLINE,
  FBW_QTRPOINT,
  FBW_HALFPOINT,
  FBW_3QTRPOINT,
  FBW_1POINT,
  FBW_12POINT = 16,
};
// In eighths of the field's height.
enum FormBorderHeight : uint32_t { FBH_UNKNOWN = 0, FBH_1HALF = 4, FBH_FULL = 8 };
enum FormShadowLocation : uint32_t {
  FSL_UNKNOWN,
  FSL_NONE,
  FSL_LOWERRIGHT,
  FSL_LOWERLEFT,
  FSL_UPPERLEFT,
  FSL_UPPERRIGHT
};

class CFormFieldAppearance {
 public:
  enum Side : uint8_t { kLeft = 1, kRight = 2, kTop = 4, kBottom = 8, kAllSides = 15 };

  CFormFieldAppearance() = default;
  explicit CFormFieldAppearance(const tagXFAppearanceParms4& record);
  // The usual look of the field's kind.
  explicit CFormFieldAppearance(const PDACROFORMFIELD& field);
  bool operator==(const CFormFieldAppearance&) const = default;

  void InitDefault() { *this = {}; }
  void InitDefaultSingleLineFillText();
  // Keeps the colours and the shadow.
  void InitDefaultSingleLineFormFiled();
  void InitDefaultCheckBox();

  bool Has(Side side) const { return (borders & side) != 0; }
  void Set(Side side, bool drawn) { borders = static_cast<uint8_t>(drawn ? borders | side : borders & ~side); }

  // The attributes of a zone file, and the form of a form document. The readers throw xml_exc.
  void WriteXMLAttribs(XMLFileWriter& writer) const;
  void ReadXML(const DOM_ELEMENT& element);
  void ReadQVXML(const DOM_ELEMENT& element);
  std::string Dump() const;

  COLORREF borderColor = REC_NO_COLOR;
  COLORREF backColor = REC_NO_COLOR;
  COLORREF foreColor = REC_NO_COLOR;
  uint32_t shadowLocation = FSL_UNKNOWN;
  uint32_t shadowOffset = FBW_UNKNOWN;
  uint32_t borderStyle = FBS_UNKNOWN;
  uint32_t borderWidth = FBW_UNKNOWN;
  uint32_t leftBorderHeight = FBH_UNKNOWN;
  uint32_t rightBorderHeight = FBH_UNKNOWN;
  uint8_t borders = 0;  // Side bits
};

}  // namespace velmora
