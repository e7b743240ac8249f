/*
 * Maps the barcode types a zone enables to decoder formats, and a decoded code back to one of
 * those types. Before decoding, FormatsFor picks the formats from the table; afterwards TypeOf
 * goes by the format and, where several types share it, by the text or the symbology identifier.
 * The table and the switch in TypeOf must agree, since a format without a case there is decoded
 * and then dropped. Nothing is kept between calls.
 */
#include "bcread/symbologies.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora::bcread {
namespace {

using ZXing::BarcodeFormat;

// A type may stand in several rows: BAR_EAN turns on both EAN8 and EAN13.
struct Symbology {
  BarTypeSet types;
  BarcodeFormat format;
};

// Each decoder format and the types that are read through it. Several types share a format when they differ only in
// what the code holds.
const Symbology kSymbologies[] = {
    {BarTypesOf({BAR_EAN}), BarcodeFormat::EAN8},
    {BarTypesOf({BAR_EAN, BAR_BOOKLAND}), BarcodeFormat::EAN13},
    {BarTypesOf({BAR_UPC_A}), BarcodeFormat::UPCA},
    {BarTypesOf({BAR_UPC_E}), BarcodeFormat::UPCE},
    {BarTypesOf({BAR_ITF, BAR_ITF14}), BarcodeFormat::ITF},
    {BarTypesOf({BAR_C39, BAR_C39_EXT, BAR_C32}), BarcodeFormat::Code39},
    {BarTypesOf({BAR_C128, BAR_UCC128, BAR_EAN14, BAR_SSCC18}), BarcodeFormat::Code128},
    {BarTypesOf({BAR_CB}), BarcodeFormat::Codabar},
    {BarTypesOf({BAR_93}), BarcodeFormat::Code93},
    {BarTypesOf({BAR_PDF417}), BarcodeFormat::PDF417},
    {BarTypesOf({BAR_DMATRIX}), BarcodeFormat::DataMatrix},
    {BarTypesOf({BAR_QR}), BarcodeFormat::QRCode},
    {BarTypesOf({BAR_DATABAR_EXP}), BarcodeFormat::DataBarExpanded},
};

constexpr int kItf14Digits = 14;
constexpr std::string_view kGs1Code128 = "]C1";  // the symbology identifier of a code that starts with FNC1
constexpr std::string_view kSsccIdentifier = "00";
constexpr int kSsccDigits = 18;
constexpr std::string_view kGtinIdentifier = "01";
constexpr int kGtinDigits = 14;

bool IsBookNumber(std::string_view digits) { return digits.starts_with("978") || digits.starts_with("979"); }

// The data of a GS1 code as one string of element strings, whether or not the decoder wrote the application
// identifiers in parentheses.
std::string Gs1Data(const std::string& text) {
  std::string data;
  // The result serves only to choose the type; the value that ReadZone stores keeps its
  // parentheses.
  std::ranges::copy_if(text, std::back_inserter(data), [](char c) { return c != '(' && c != ')'; });
  return data;
}

// The length must match exactly: "00" and 18 digits make 20 characters. A symbol with a further
// element is longer, fails here and gets a general type.
bool IsElement(std::string_view data, std::string_view identifier, size_t digits) {
  return data.size() == identifier.size() + digits && data.starts_with(identifier) &&
         std::ranges::all_of(data, [](char c) { return c >= '0' && c <= '9'; });
}

// The order of the candidates is their priority: with BAR_C39 and BAR_C39_EXT both enabled,
// BAR_C39 wins.
std::optional<BAR_TYPE> FirstEnabled(BarTypeSet enabled, std::initializer_list<BAR_TYPE> candidates) {
  for (const BAR_TYPE type : candidates) {
    if (HasBarType(enabled, type)) return type;
  }
  return std::nullopt;
}

std::optional<BAR_TYPE> Code128Type(const ZXing::Result& code, BarTypeSet enabled) {
  // A code without the GS1 mark has no type when only BAR_UCC128 is enabled.
  if (code.symbologyIdentifier() != kGs1Code128) return FirstEnabled(enabled, {BAR_C128});
  const std::string data = Gs1Data(code.text());
  if (HasBarType(enabled, BAR_SSCC18) && IsElement(data, kSsccIdentifier, kSsccDigits)) return BAR_SSCC18;
  if (HasBarType(enabled, BAR_EAN14) && IsElement(data, kGtinIdentifier, kGtinDigits)) return BAR_EAN14;
  return FirstEnabled(enabled, {BAR_UCC128, BAR_C128});
}

}  // namespace

// Takes the characters as base-32 digits, the first the highest. "0CSSBD" stands for 0, 11, 24,
// 24, 10, 12, which makes 12345676 and gives "A012345676".
std::optional<std::string> Code32Number(std::string_view code39) {
  constexpr std::string_view kDigits = "0123456789BCDFGHJKLMNPQRSTUVWXYZ";
  constexpr size_t kSymbolLength = 6, kNumberLength = 9;
  if (code39.size() != kSymbolLength) return std::nullopt;
  int64_t value = 0;
  for (const char c : code39) {
    const size_t digit = kDigits.find(c);
    if (digit == std::string_view::npos) return std::nullopt;
    value = value * kDigits.size() + static_cast<int64_t>(digit);
  }
  std::string number = std::to_string(value);
  // Six characters reach 1073741823, one digit too many. Without this test the padding count below
  // would wrap around.
  if (number.size() > kNumberLength) return std::nullopt;
  number.insert(0, kNumberLength - number.size(), '0');
  // The digits at odd places count once, those at even places twice with the digits of the double added.
  int sum = 0;
  // The last digit is left out, being the check digit. For 012345676 the sum is 0+2+4+6 and, from
  // the doubles, 2+6+1+5: 26, which ends in 6 as the number does.
  for (size_t i = 0; i + 1 < kNumberLength; ++i) {
    const int digit = number[i] - '0';
    sum += i % 2 == 0 ? digit : 2 * digit / 10 + 2 * digit % 10;
  }
  if (sum % 10 != number.back() - '0') return std::nullopt;
  return "A" + number;
}

BarTypeSet ReadableTypes() {
  BarTypeSet readable = 0;
  for (const Symbology& symbology : kSymbologies) readable |= symbology.types;
  return readable;
}

ZXing::BarcodeFormats FormatsFor(BarTypeSet enabled) {
  ZXing::BarcodeFormats formats;
  for (const Symbology& symbology : kSymbologies) {
    // One enabled type is enough, so codes of the row's other types are decoded too and TypeOf
    // must sort them out.
    if (enabled & symbology.types) formats |= symbology.format;
  }
  return formats;
}

std::optional<BAR_TYPE> TypeOf(const ZXing::Result& code, BarTypeSet enabled) {
  const std::string text = code.text();
  switch (code.format()) {
    case BarcodeFormat::EAN8: return FirstEnabled(enabled, {BAR_EAN});
    case BarcodeFormat::EAN13:
      // With BAR_BOOKLAND off, a book number still counts as BAR_EAN.
      if (IsBookNumber(text) && HasBarType(enabled, BAR_BOOKLAND)) return BAR_BOOKLAND;
      return FirstEnabled(enabled, {BAR_EAN});
    case BarcodeFormat::UPCA: return FirstEnabled(enabled, {BAR_UPC_A});
    case BarcodeFormat::UPCE: return FirstEnabled(enabled, {BAR_UPC_E});
    case BarcodeFormat::ITF:
      if (text.size() == kItf14Digits && HasBarType(enabled, BAR_ITF14)) return BAR_ITF14;
      return FirstEnabled(enabled, {BAR_ITF});
    case BarcodeFormat::Code39:
      // ReadZone dereferences Code32Number for BAR_C32 without a test, and relies on the same text
      // having passed here.
      if (HasBarType(enabled, BAR_C32) && Code32Number(text)) return BAR_C32;
      return FirstEnabled(enabled, {BAR_C39, BAR_C39_EXT});
    case BarcodeFormat::Code128: return Code128Type(code, enabled);
    case BarcodeFormat::Codabar: return FirstEnabled(enabled, {BAR_CB});
    case BarcodeFormat::Code93: return FirstEnabled(enabled, {BAR_93});
    case BarcodeFormat::PDF417: return FirstEnabled(enabled, {BAR_PDF417});
    case BarcodeFormat::DataMatrix: return FirstEnabled(enabled, {BAR_DMATRIX});
    case BarcodeFormat::QRCode: return FirstEnabled(enabled, {BAR_QR});
    case BarcodeFormat::DataBarExpanded: return FirstEnabled(enabled, {BAR_DATABAR_EXP});
    default: return std::nullopt;
  }
}

}  // namespace velmora::bcread
