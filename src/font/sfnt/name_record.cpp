#include "font/sfnt/name_record.h"

#include <string_view>

#include "font/tables/glyph_names.h"
#include "support/bytes.h"
#include "support/error.h"
#include "support/text.h"
#include "velmora/code_pages.h"

namespace velmora::font {
namespace {

constexpr size_t kNameHeaderSize = 6;
constexpr size_t kNameRecordSize = 12;
constexpr size_t kLargestCharacterBytes = 4;  // one UTF-16 unit or a surrogate pair

enum Platform : uint16_t { kPlatformMacintosh = 1, kPlatformWindows = 3 };

// How the text of a record is stored.
enum class TextForm { kNone, kUtf16BigEndian, kMacRoman, kCodePage };

// The East Asian code pages, by their Windows numbers.
enum WindowsCodePage : uint32_t {
  kShiftJis = 932,
  kGbk = 936,
  kUhc = 949,
  kBig5 = 950,
  kJohab = 1361,
};

struct Decoding {
  TextForm form = TextForm::kNone;
  WindowsCodePage codePage = kShiftJis;
};

Decoding DecodingOf(uint16_t platform, uint16_t encoding) {
  if (platform == kPlatformWindows) {
    switch (encoding) {
      case 0:
      case 1:
      case 10: return {TextForm::kUtf16BigEndian};
      case 2: return {TextForm::kCodePage, kShiftJis};
      case 3: return {TextForm::kCodePage, kGbk};
      case 4: return {TextForm::kCodePage, kBig5};
      case 5: return {TextForm::kCodePage, kUhc};
      case 6: return {TextForm::kCodePage, kJohab};
      default: return {};
    }
  }
  if (platform == kPlatformMacintosh) {
    switch (encoding) {
      case 0: return {TextForm::kMacRoman};
      case 1: return {TextForm::kCodePage, kShiftJis};
      case 2: return {TextForm::kCodePage, kBig5};
      case 3: return {TextForm::kCodePage, kUhc};
      case 25: return {TextForm::kCodePage, kGbk};
      default: return {};
    }
  }
  return {};
}

std::u16string FromUtf16BigEndian(ByteSpan bytes) {
  std::u16string text;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) text.push_back(static_cast<char16_t>(bytes[i] << 8 | bytes[i + 1]));
  return text;
}

std::u16string FromMacRoman(ByteSpan bytes) {
  uint32_t count = 0;
  const uint16_t* to_unicode = get_macostou(&count);
  std::u16string text;
  for (const uint8_t byte : bytes) text.push_back(static_cast<char16_t>(to_unicode[byte]));
  return text;
}

std::u16string FromCodePage(WindowsCodePage windows_code_page, ByteSpan bytes) {
  int code_page = -1;
  if (Failed(ChrFindCodePageByMSID(windows_code_page, &code_page, nullptr)) || code_page < 0) return {};
  std::u16string text;
  for (size_t position = 0; position < bytes.size();) {
    WCHAR units[kLargestCharacterBytes / sizeof(WCHAR)] = {};
    size_t consumed = 0, written = 0;
    if (Failed(ChrConvCPBuffer2UnicodeBuffer(code_page, bytes.data() + position, bytes.size() - position, &consumed,
                                             units, sizeof units, &written)))
      return {};
    if (consumed == 0) break;
    for (size_t i = 0; i < written / sizeof(WCHAR); ++i) text.push_back(static_cast<char16_t>(units[i]));
    position += consumed;
  }
  return text;
}

}  // namespace

NameRecord::NameRecord(const TableLoader& table, size_t index, uint16_t stringOffset) : table(&table) {
  ByteReader reader(ByteSpan(table.data(), table.size()), std::endian::big);
  reader.Seek(kNameHeaderSize + kNameRecordSize * index);
  platformID = reader.Read<uint16_t>();
  encodingID = reader.Read<uint16_t>();
  languageID = reader.Read<uint16_t>();
  nameID = reader.Read<uint16_t>();
  length = reader.Read<uint16_t>();
  textOffset = uint64_t{stringOffset} + reader.Read<uint16_t>();
}

bool NameRecord::isUsable() const { return platformID == kPlatformWindows && textOffset + length <= table->size(); }

std::u16string NameRecord::toUtf16() const {
  if (textOffset + length > table->size()) return {};
  const ByteSpan bytes(table->data() + textOffset, length);
  const Decoding decoding = DecodingOf(platformID, encodingID);
  switch (decoding.form) {
    case TextForm::kUtf16BigEndian: return FromUtf16BigEndian(bytes);
    case TextForm::kMacRoman: return FromMacRoman(bytes);
    case TextForm::kCodePage: return FromCodePage(decoding.codePage, bytes);
    case TextForm::kNone: break;
  }
  return {};
}

std::string NameRecord::toUtf8() const {
  std::u16string text = toUtf16();
  if (const size_t end = text.find(u'\0'); end != std::u16string::npos) text.resize(end);
  return ToUtf8(text);
}

}  // namespace velmora::font
