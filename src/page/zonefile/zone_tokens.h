// The element and attribute names of XML zone files and form documents, which the form fields read too.
#pragma once

#include <array>
#include <string_view>

#include "core/xml/xml_tree.h"

namespace velmora {

// A token's id is its position. The first stands for text, the last for every other name.
// clang-format off
inline constexpr auto kZoneTokenNames = std::to_array<const char*>({
    "", "Zones", "Zone", "PageAnchor", "BBox", "SubRect", "Props", "OCRProps", "Table", "Cell", "Border", "Rect",
    "Image", "Letters", "Letter", "userzones", "znum", "left", "top", "right", "bottom", "type", "clr", "userdata",
    "chk_ctrl", "fm", "rm", "filt", "chk_sect", "name", "langs", "zoneid", "u_zone_ind", "zorder", "params", "zflags",
    "pdfsect", "rotate", "reserved", "sizex", "sizey", "cellnum", "cn", "flags", "pos", "style", "width", "idx",
    "sizeX", "sizeY", "dpiX", "dpiY", "bitsPerSample", "padding", "code", "cntChoices", "choice*", "Undef",
    "FormFillTextField", "FormCheckBoxField", "FormCombField", "FormCircleTextField", "FormGroupField", "InputLine",
    "EnvLetters", "FormCombFillTextComponent", "FormCombTextComponent", "EnvLetterRelDisplX", "EnvLetterRelDisplY", "l",
    "t", "r", "b", "BorderColor", "BackColor", "ForeColor", "ShadowLocation", "ShadowOffset", "BorderStyle",
    "BorderWidth", "LeftBorderHeight", "RightBorderHeight", "LeftBorder", "RightBorder", "TopBorder", "BottomBorder",
    "Name", "value", "Text", "Barcode", "driftX", "driftY", "regExp", "RefZone", "ref", "refHorizontal", "refVertical",
    "refLeft", "refTop", "refRight", "refBottom", "use", "refPoint", "recognize", "checked", "dropoutColor",
    "Attributes", "barTypes", "binary", "FTEZoneState", "document", "formGroup", "checkBox", "leftBorder",
    "rightBorder", "topBorder", "bottomBorder", "wd", "circleText", "ln", "formId", "nextForm", "backColor",
    "foreColor", "color", "inputDataName", "inputLine", "*"
});
// clang-format on

// A table that numbers `names` by their positions, and the number of one of them; any other name does not compile.
template <size_t kCount>
constexpr auto NumberedTokens(const std::array<const char*, kCount>& names) {
  std::array<XML_READER::TOKEN_ID, kCount> table{};
  for (size_t i = 0; i < kCount; ++i) table[i] = {names[i], static_cast<int>(i)};
  return table;
}
template <size_t kCount>
consteval int TokenIn(const std::array<const char*, kCount>& names, std::string_view name) {
  int id = 0;
  while (names.at(id) != name) ++id;
  return id;
}

inline constexpr auto kZoneTokens = NumberedTokens(kZoneTokenNames);
inline constexpr int kTextToken = 0;
consteval int ZoneToken(std::string_view name) { return TokenIn(kZoneTokenNames, name); }

}  // namespace velmora
