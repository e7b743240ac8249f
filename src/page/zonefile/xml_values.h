// The values that the XML zone files share. Readers throw xml_exc for what is missing or malformed.
#pragma once

#include <velmora/zones.h>

#include <array>
#include <optional>
#include <span>
#include <vector>

#include "core/xml/xml_writer.h"
#include "page/zonefile/zone_tokens.h"
#include "support/function_ref.h"

namespace velmora {

class CPage;

// The words of an enumeration, indexed by its values.
using WordList = std::span<const std::string_view>;
inline constexpr auto kZoneTypeWords = std::to_array<std::string_view>(
    {"flow", "table", "graphic", "auto", "ignore", "form", "vertical", "lefttext", "righttext"});
inline constexpr auto kCellSideWords = std::to_array<std::string_view>({"left", "top", "right", "bottom"});

std::optional<int> FindWord(WordList words, std::string_view word);

[[noreturn]] inline void RefuseContent() { throw xml_exc(xml_exc::kMalformed); }

// The child elements in order. Text between them is passed over; with `strict`, only when it is blank.
std::vector<const DOM_ELEMENT*> ChildElements(const DOM_ELEMENT& parent, bool strict);

int IntOr(const DOM_ELEMENT& element, int attribute, int absent);
std::u16string WideValue(const XML_READER::TOKEN& attribute);

// Between 0x00BBGGRR and the 0x00RRGGBB of the files; the top byte stays.
constexpr COLORREF SwapRedBlue(COLORREF color) {
  return (color & 0xFF00FF00) | (color & 0xFF) << 16 | (color >> 16 & 0xFF);
}

// The attributes "left", "top", "right" and "bottom", which are in twips.
void AddRectAttributes(XMLFileWriter& writer, const RECT& rect, const CPage& page);
RECT ReadRectAttributes(const DOM_ELEMENT& element, const CPage& page);

// Any key as an XML name in ASCII: a unit that cannot stand in one becomes _xHHHH_.
std::u16string EncodeXmlName(std::u16string_view key);
std::u16string DecodeXmlName(std::u16string_view name);

// Replaces a file by what `write` makes; FILE_OPEN_ERR or FILE_WRITE_ERR leave it as it was.
RECERR StoreZoneFile(const std::string& path, FunctionRef<RECERR(File&)> write);
RECERR StoreXmlFile(const std::string& path, CODEPAGE code_page, FunctionRef<void(XMLFileWriter&)> write);

// Parses a file and hands its root to `read`. An xml_exc becomes API_FILEFORMAT_ERR.
RECERR ReadXmlFile(const std::string& path, XML_READER::Table tokens, FunctionRef<RECERR(const DOM_ELEMENT&)> read);

}  // namespace velmora
