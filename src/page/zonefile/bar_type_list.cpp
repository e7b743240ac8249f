/*
 * Turns a set of barcode types into a comma-separated list and back. Formatting writes the
 * identifiers that BarTypeId gives; parsing splits the list, finds a type for each item by its
 * beginning and joins the types found. The general parser tries the identifiers before kAliases
 * and has CheckBarTypeSet pass the set after each addition, while the simple one goes by "Auto"
 * and kSimpleNames alone. Nothing is kept between calls.
 */
#include "page/zonefile/bar_type_list.h"

#include <span>
#include <vector>

#include "support/error.h"
#include "support/text.h"

namespace velmora {
namespace {

struct Alias {
  BAR_TYPE type;
  std::string_view name;
};

// The names that zone files have used. The order decides between those that begin alike.
constexpr Alias kAliases[] = {
    {BAR_EAN, "EAN 8/13"},
    {BAR_EAN_SUPPL, "Deprecated. EAN/UPC  with 2 & 5 digit supplement"},
    {BAR_UPC_A, "UPC-A"},
    {BAR_UPC_E, "UPC-E"},
    {BAR_ITF, "ITF"},
    {BAR_ITF, "ITF (Interleaved 2 of 5)"},
    {BAR_ITF_CDT, "Deprecated. ITF with check digit control"},
    {BAR_C39, "Code 39"},
    {BAR_C39_EXT, "Code 39 Extended"},
    {BAR_C39_CDT, "Deprecated. Code 39 with check digit control"},
    {BAR_C39_SST, "Deprecated. Code 39 with start-stop char transmission"},
    {BAR_C39_NSS, "Code 39 without start-stop char"},
    {BAR_C128, "Code 128"},
    {BAR_C128_CDT, "Deprecated. Code 128 with check digit transmission"},
    {BAR_CB, "CODABAR"},
    {BAR_CB_NO_SST, "Deprecated. CODABAR with start-stop char transmission"},
    {BAR_POSTNET, "Postnet"},
    {BAR_A2of5, "Airline 2 of 5"},
    {BAR_UCC128, "UCC Code 128"},
    {BAR_UCC128, "UCC/EAN Code 128"},
    {BAR_2of5, "Code 2 of 5"},
    {BAR_2of5, "Code 2 of 5 Standard"},
    {BAR_93, "Code 93"},
    {BAR_93, "Code 93 Extended"},
    {BAR_PATCH, "Patch Code"},
    {BAR_PDF417, "PDF417"},
    {BAR_PLANET, "Planet"},
    {BAR_PLANET, "Planet Code"},
    {BAR_C32, "Code 32"},
    {BAR_C32, "Deprecated. Code 32"},
    {BAR_DMATRIX, "Data Matrix"},
    {BAR_4STATE, "Deprecated. 4-State Barcodes"},
    {BAR_4STATE, "4-State Barcodes"},
    {BAR_QR, "Quick Response (QR Code)"},
    {BAR_QR, "QR Code (Quick Response)"},
    {BAR_MAT25, "Matrix 2 of 5"},
    {BAR_4STATE_DK1, "4 state custom"},
    {BAR_4STATE_DK1, "Deprecated. 4-State Denmark"},
    {BAR_4STATE_DK1, "4-State Denmark"},
    {BAR_AZTEC, "Aztec"},
    {BAR_AZTEC, "Deprecated. Aztec"},
    {BAR_CODE11, "Code 11"},
    {BAR_ITAPOST25, "Italian Postal 2 of 5"},
    {BAR_MSI, "MSI"},
    {BAR_BOOKLAND, "Bookland EAN"},
    {BAR_ITF14, "ITF 14"},
    {BAR_EAN14, "EAN-14"},
    {BAR_SSCC18, "SSCC18/EAN-18"},
    {BAR_DATABAR_LTD, "GS1-Databar Limited"},
    {BAR_DATABAR_EXP, "GS1-Databar Expanded"},
    {BAR_4STATE_USPS, "One Code"},
    {BAR_4STATE_USPS, "USPS 4-State (OneCode)"},
    {BAR_4STATE_USPS, "USPS 4-State"},
    {BAR_4STATE_AUSPOST, "Australia Post Code"},
    {BAR_4STATE_AUSPOST, "Australia Post 4-State"},
    {BAR_4STATE_AUSPOST, "Australia Post"},
};

// The order matters here too: "P" gives BAR_POSTNET because Postnet stands before PDF417, and
// "UPC" gives BAR_UPC_A.
constexpr Alias kSimpleNames[] = {
    {BAR_EAN, "EAN"},   {BAR_UPC_A, "UPCA"}, {BAR_UPC_E, "UPCE"},      {BAR_ITF, "ITF"},       {BAR_C39, "C39"},
    {BAR_C128, "C128"}, {BAR_CB, "Codabar"}, {BAR_POSTNET, "Postnet"}, {BAR_UCC128, "UCC128"}, {BAR_PDF417, "PDF417"}};

// A list with n commas gives n + 1 items, some of them perhaps empty. The items are views into the
// caller's text, which must outlive them, and spaces next to a comma stay part of an item.
std::vector<std::string_view> ItemsOf(std::string_view list) {
  std::vector<std::string_view> items;
  for (size_t comma; (comma = list.find(',')) != std::string_view::npos; list.remove_prefix(comma + 1)) {
    items.push_back(list.substr(0, comma));
  }
  items.push_back(list);
  return items;
}

// substr stops at the end of the name, so an item longer than the name cannot match. "code 39 ext"
// matches the first 11 characters of "Code 39 Extended".
bool Abbreviates(std::string_view item, std::string_view name) {
  return EqualsNoCase(item, name.substr(0, item.size()));
}

// Takes the first match, not the closest: in kAliases, "Code 3" begins both "Code 39" and "Code
// 32" and gives BAR_C39, which stands earlier.
std::optional<BAR_TYPE> FindAlias(std::span<const Alias> aliases, std::string_view item) {
  for (const Alias& alias : aliases) {
    if (Abbreviates(item, alias.name)) return alias.type;
  }
  return std::nullopt;
}

std::optional<BAR_TYPE> FindType(std::string_view item) {
  // Identifiers go first, in the order of the types, so an alias counts only when no identifier
  // begins with the item.
  for (int type = 0; type < BAR_SIZE; ++type) {
    if (Abbreviates(item, BarTypeId(type))) return static_cast<BAR_TYPE>(type);
  }
  return FindAlias(kAliases, item);
}

}  // namespace

std::string FormatBarTypes(BarTypeSet types) {
  std::string list;
  for (int type = 0; type < BAR_SIZE; ++type) {
    // An identifier reads back as its own type only while it does not begin the identifier of an
    // earlier type, as FindType takes the first match.
    if (HasBarType(types, type)) list.append(list.empty() ? "" : ",").append(BarTypeId(type));
  }
  return list;
}

RECERR ParseBarTypes(std::string_view list, BarTypeSet* types) {
  *types = 0;
  for (const std::string_view item : ItemsOf(list)) {
    const std::optional<BAR_TYPE> type = FindType(item);
    if (!type) return SetError(API_PARAMETER_ERR, item);
    // Conflicts lie between types, so the check needs the union, and it comes before the union is
    // stored.
    const BarTypeSet widened = *types | BarTypesOf({*type});
    RETURN_IF_FAILED(CheckBarTypeSet(widened));
    *types = widened;
  }
  return REC_OK;
}

// Unlike ParseBarTypes, this tries no identifiers and makes no check for conflicts. "Auto,C128"
// adds BAR_C128 to kCommonBarTypes.
std::optional<BarTypeSet> ParseSimpleBarTypes(std::string_view list) {
  BarTypeSet types = 0;
  for (const std::string_view item : ItemsOf(list)) {
    if (Abbreviates(item, "Auto")) {
      types |= kCommonBarTypes;
    } else if (const std::optional<BAR_TYPE> type = FindAlias(kSimpleNames, item)) {
      types |= BarTypesOf({*type});
    } else {
      return std::nullopt;
    }
  }
  return types;
}

}  // namespace velmora
