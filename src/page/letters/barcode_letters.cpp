// The data of a barcode, bytes in some code page, as letters.
#include <velmora/code_pages.h>

#include <algorithm>

#include "core/settings/keys/recognition.h"
#include "page/letters/letter_store.h"
#include "support/log.h"
#include "support/text.h"

namespace velmora {
namespace {

// For barcodes this page stands for "no conversion".
constexpr int kCodePageBytes = CODEPAGE_BIT7;

constexpr uint16_t kBarcodeTextSize = 30;

// In UTF-8 data, this byte and a count announce that many bytes of binary data.
constexpr uint8_t kBinaryEscape = 0xFF;

bool IsValidUtf8(ByteSpan data) {
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  return ToUtf8(ToUtf16(text)) == text;
}

// Blanks and control characters would be lost in text, so they move to a range where they stay visible.
bool IsControl(char16_t code) { return code <= ' ' || (code >= 0x7F && code <= 0xA0); }

// An offset of zero or more is added to the code, while a negative one replaces every code by its
// absolute value: with 100, code 10 becomes 110; with -63, each code becomes 63, a question mark.
char16_t MapControl(char16_t code) {
  const int64_t offset = sts_OcrMgrCodesCtrlOffset.Get();
  return static_cast<char16_t>(offset >= 0 ? code + offset : -offset);
}

class BarcodeText {
 public:
  BarcodeText(CLetterCont& store, const CLetterCont::BarcodePlace& place, int code_page, bool raw)
      : store_(store), pattern_(MakeLetter(0)), code_page_(code_page), raw_(raw) {
    pattern_.left = place.left;
    pattern_.top = place.top;
    pattern_.width = place.width;
    pattern_.height = place.height;
    pattern_.baseLine = place.base_line;
    pattern_.zone = place.zone;
    pattern_.uncertainty = place.uncertainty;
    pattern_.charInfo = place.char_info;
    pattern_.layout = place.layout;
    pattern_.textSize = kBarcodeTextSize;
    pattern_.style = STY_PROPORTIONAL;
  }

  // The loop ends because each step uses at least one byte. Data that is empty or holds only line
  // breaks still gets one letter, CODE_NO_CHARACTERS.
  void Add(ByteSpan data) {
    while (!data.empty()) data = data.subspan(AddNext(data));
    if (!has_characters_) AddCode(CODE_NO_CHARACTERS);
    store_.AddLineEnd();
    SetLayout(store_.Last(), POS_PARA_END);
  }

 private:
  // These return the number of bytes that they used.

  size_t AddNext(ByteSpan data) {
    if (code_page_ == kCodePageBytes) return AddBinary(data);
    if (code_page_ == CODEPAGE_UTF8 && data[0] == kBinaryEscape) {
      // The bytes FF 02 41 42 are used up together and add two letters. A count that runs past the
      // data is logged, and the FF is then handled like any other byte.
      if (data.size() >= 2 && data.size() - 2 >= data[1]) return 2 + AddBinary(data.subspan(2, data[1]));
      Log(LogModule::kPage, LogLevel::kWarning, "AddBarChars: Invalid 0xff in UTF-8 string");
    }
    // One byte at a time, so that the next step can still find an escape in UTF-8 data. Line
    // breaks become letters here, as the tests for them come later.
    if (raw_) return AddBinary(data.first(1));
    if (data[0] == '\n') return BreakLine(POS_BREAK_LF, 1);
    if (data.size() >= 2 && data[0] == '\r' && data[1] == '\n') return BreakLine(POS_BREAK_CRLF, 2);
    return AddDecoded(data);
  }

  size_t AddBinary(ByteSpan data) {
    for (const uint8_t byte : data) {
      // Without has_characters_, Last() could be a letter from before this barcode, or there could
      // be none at all.
      if (raw_ && byte == ' ' && has_characters_ && !IsSpace(store_.Last())) SetLayout(store_.Last(), POS_WORD_END);
      AddCode(!raw_ && IsControl(byte) ? MapControl(byte) : byte);
    }
    return data.size();
  }

  size_t BreakLine(unsigned kind, size_t length) {
    store_.AddBarcodeLineEnd(pattern_, kind);
    at_line_start_ = true;
    return length;
  }

  size_t AddDecoded(ByteSpan data) {
    char16_t units[2] = {data[0], 0};
    size_t used = 1;
    if (code_page_ != CODEPAGE_AUTO) {
      const SavedError bad_bytes_are_no_error;
      // A byte that cannot be converted becomes one letter, moved by MapControl whatever its
      // value, and decoding goes on at the byte after it.
      if (ChrConvCP2UnicodeBuffer(code_page_, data.data(), data.size(), &used, units) != REC_OK || used == 0) {
        AddCode(MapControl(data[0]));
        return 1;
      }
    }
    // A blank at the start of a line has no letter before it that could end a word, so it becomes
    // a letter itself; of three leading blanks, the other two then form one space.
    if (units[0] == ' ' && !at_line_start_) return AddBlanks(data, used);
    AddCode(IsControl(units[0]) ? MapControl(units[0]) : units[0]);
    if (const bool high_surrogate = (units[0] & 0xFC00) == 0xD800; high_surrogate && units[1] != 0) AddCode(units[1]);
    return used;
  }

  size_t AddBlanks(ByteSpan data, size_t blank_size) {
    const ByteSpan blank = data.first(blank_size);
    size_t count = 1;
    // Blanks are compared as bytes because one may take several: 20 00 20 00 41 00 with a
    // blank_size of 2 gives a count of 2 and uses 4 bytes. The count must fit 16 bits; a longer
    // run goes on in the next step.
    while (count < UINT16_MAX && (count + 1) * blank_size <= data.size() &&
           std::ranges::equal(data.subspan(count * blank_size, blank_size), blank)) {
      ++count;
    }
    SetLayout(store_.Last(), POS_WORD_END);
    store_.AddSpace(CLetterCont::kNeighbourBox, static_cast<uint16_t>(count), false);
    return count * blank_size;
  }

  void AddCode(char16_t code) {
    store_[store_.AddLetter(pattern_)].code = code;
    has_characters_ = true;
    at_line_start_ = false;
  }

  CLetterCont& store_;
  LETTER pattern_;
  int code_page_;  // CODEPAGE_AUTO: text whose bytes are its characters
  bool raw_;
  bool at_line_start_ = true;
  bool has_characters_ = false;
};

// The empty name when the active page is automatic or is no form of Unicode.
std::string ActiveBarcodeCodePage() {
  char name[CHR_CP_NAME_SIZE] = {};
  CODEPAGE_TYPE kind = CODEPAGE_TYPE_OTHER;
  if (ChrActCPIsAuto()) return {};
  ChrGetActCPInfo(name, sizeof name, nullptr, 0, &kind, nullptr, nullptr);
  if (kind == CODEPAGE_TYPE_UNICODE) return name;
  Log(LogModule::kPage, LogLevel::kWarning, "Invalid barcode CodePage: %s. Auto is used!", name);
  return {};
}

}  // namespace

int CLetterCont::AddBarcodeLineEnd(const LETTER& pattern, unsigned flags) {
  // A line end needs a space to carry it. A space that already ends a line is not used again, so
  // two breaks in a row give two line ends, the second for an empty line.
  if (Empty() || !IsSpace(Last()) || EndsLine(Last())) {
    LETTER space = pattern;
    space.code = CODE_SPACE;
    space.width = 0;
    if (!Empty() && !IsSpace(Last())) SetLayout(Last(), POS_WORD_END);
    AddLetter(space);
  }
  SetLayout(Last(), flags | POS_LINE_END);
  return Count() - 1;
}

int CLetterCont::AddBarChars(ByteSpan data, const BarcodePlace& place, int code_page, bool raw) {
  // Data with binary escapes is not recognised here, since FF never occurs in valid UTF-8; it
  // needs CODEPAGE_UTF8 from the caller.
  if (code_page == CODEPAGE_AUTO && IsValidUtf8(data)) code_page = CODEPAGE_UTF8;
  BarcodeText(*this, place, code_page, raw).Add(data);
  return Count();
}

int UserSpecifiedCodePage(std::string_view name, bool use_active) {
  if (EqualsNoCase(name, "Auto")) return CODEPAGE_AUTO;
  if (EqualsNoCase(name, "Byte")) return kCodePageBytes;
  const std::string wanted =
      name.empty() && use_active ? ActiveBarcodeCodePage() : std::string(name.substr(0, CHR_CP_NAME_SIZE - 1));

  const SavedError unknown_name_is_no_error;
  int code_page = CODEPAGE_AUTO;
  if (ChrFindCodePage(wanted.c_str(), &code_page) == REC_OK) return code_page;
  Log(LogModule::kPage, LogLevel::kWarning, "Unknown barcode CodePage: %s. Auto is used!", wanted);
  return CODEPAGE_AUTO;
}

}  // namespace velmora
