// The older form of letter files, "LCS2": a record of 36 bytes for each character, with blanks and line ends as fields.
#include <velmora/characters.h>

#include <algorithm>

#include "page/letters/letter_file.h"
#include "support/file.h"
#include "text/characters/character_table.h"

namespace velmora {
namespace {

constexpr std::string_view kSignature = "LCS2";

#pragma pack(push, 2)
struct OldRecord {
  uint16_t left, top, width, height;
  uint16_t base_line;  // from the top of the box
  uint8_t blanks_before, blank_uncertainty;
  uint16_t code;
  uint16_t first_choice, second_choice;
  uint16_t zone, cell_index;
  uint32_t info;
  uint8_t aux_byte, flags, uncertainty, style;
  uint8_t text_size;  // in units of three pixels
  uint8_t layout;
  int16_t language, second_language;
};
#pragma pack(pop)
// Records are read as raw bytes, so no field may move. Packing to 2 keeps info at offset 22; its
// natural alignment of 4 would push it to 24.
static_assert(sizeof(OldRecord) == 36 && offsetof(OldRecord, info) == 22);

constexpr int kTextSizeUnit = 3;
constexpr uint8_t kOldLineEnd = 0x01;
// These bits are copied to the new layout unchanged. POS_LINE_END is not among them, as the reader
// adds line ends through AddLineEnd.
constexpr uint8_t kOldEndFlags = POS_PARA_END | POS_WORD_END | POS_ZONE_END | POS_PAGE_END | POS_CELL_END;
constexpr int kOldLeaderShift = 6;
constexpr uint8_t kLeaderKinds[] = {LEADER_BLANK, LEADER_DOTS, LEADER_HYPHENS, LEADER_UNDERSCORES};

// The old numbers of modules and of filling methods, in today's numbering.
constexpr int kOldModuleShift = 22;
// The old number is the index: 10 becomes 18. Numbers from 16 up have no entry here and become 0,
// as do those from 15 up in the next table.
constexpr uint8_t kModules[32] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 18, 13, 12, 15, 0, 16};
constexpr uint8_t kFillingMethods[32] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16};

// The value when_clear serves styles that come in pairs, where a missing bit has a meaning too:
// style byte 0x0A gives italic and bold, and also STY_MONOSPACED because 0x40 is clear.
struct BitRule {
  uint32_t old_bit;
  uint32_t when_set;
  uint32_t when_clear = 0;
};

constexpr BitRule kStyleOfStyle[] = {
    {0x01, STY_SUBSCRIPT},
    {0x02, STY_ITALIC, STY_UPRIGHT},
    {0x04, STY_SUPERSCRIPT},
    {0x08, STY_BOLD, STY_NORMAL},
    {0x10, STY_SANS_SERIF},
    {0x20, STY_SERIF},
    {0x40, STY_PROPORTIONAL, STY_MONOSPACED},
    {0x80, STY_UNDERLINE},
};
constexpr BitRule kStyleOfFlags[] = {{0x04, STY_DROPCAP}, {0x08, STY_ENGINE_MARK_B}};
constexpr BitRule kInfoOfFlags[] = {
    {0x01, CHARINFO_KEEP_CODE}, {0x10, CHARINFO_BULLET}, {0x40, CHARINFO_DECIDED}, {0x80, CHARINFO_VOTED}};
constexpr BitRule kInfoOfInfo[] = {{0x80, CHARINFO_SPELL_MARK}};

uint32_t Translate(uint32_t old_bits, std::span<const BitRule> rules) {
  uint32_t bits = 0;
  for (const BitRule& rule : rules) bits |= old_bits & rule.old_bit ? rule.when_set : rule.when_clear;
  return bits;
}

char16_t ToUnicode(uint16_t code) { return ChrIsInternal(code) ? I2U(code) : code; }

LETTER ConvertRecord(const OldRecord& record) {
  LETTER letter{.left = record.left, .top = record.top, .width = record.width, .height = record.height};
  letter.baseLine = static_cast<uint16_t>(record.top + record.base_line);
  letter.textSize = kTextSizeUnit * record.text_size;
  letter.zone = record.zone;
  letter.cellIndex = record.cell_index;
  letter.uncertainty = record.uncertainty;
  letter.auxByte = record.aux_byte;
  letter.language = record.language;
  letter.secondLanguage = record.second_language;
  letter.layout = record.layout & kOldEndFlags;

  letter.code = record.code == '\t' ? u' ' : ToUnicode(record.code);
  // A tab stands for a space with a leader, whose kind is in the top two bits of layout: 0x80
  // gives index 2, LEADER_HYPHENS.
  if (record.code == '\t') letter.leaderKind = kLeaderKinds[record.layout >> kOldLeaderShift];

  SetStyle(letter, Translate(record.style, kStyleOfStyle) | Translate(record.flags, kStyleOfFlags));
  SetInfo(letter, Translate(record.flags, kInfoOfFlags) | Translate(record.info, kInfoOfInfo));
  // The shift leaves ten bits; the remainder keeps the lower five, so the index stays inside the
  // table.
  SetModuleId(letter, kModules[(record.info >> kOldModuleShift) % std::size(kModules)]);
  SetFillingMethodId(letter, kFillingMethods[(record.info & CHARINFO_FILLING_MASK) >> CHARINFO_FILLING_SHIFT]);
  return letter;
}

// Must run before the record's own letter is added: Last() is first the letter before the blanks,
// then the new space.
void AddBlanksBefore(CLetterCont& store, const OldRecord& record) {
  SetLayout(store.Last(), POS_WORD_END);
  store.AddSpace(record.left, record.blanks_before, false);
  store.Last().uncertainty = record.blank_uncertainty;
}

}  // namespace

RECERR OcrReadLcs2R(CLetterCont& store, ByteSpan records) {
  // Checked before Free, so that data of a wrong size leaves the store as it was; empty data
  // passes and empties it.
  if (records.size() % sizeof(OldRecord) != 0) return SetError(IMF_FILETYPE_ERR);
  store.Free();
  bool at_line_start = true;
  for (ByteReader reader(records); !reader.AtEnd();) {
    const auto record = reader.Read<OldRecord>();
    if (!at_line_start && record.blanks_before != 0) AddBlanksBefore(store, record);

    LETTER letter = ConvertRecord(record);
    const auto add_choice = [&](uint16_t code) { store.AddChoice(letter, std::u16string(1, ToUnicode(code))); };
    // A second choice without a first gets an entry for code 0 ahead of it, which keeps it in
    // second place.
    if (record.first_choice != 0 || record.second_choice != 0) add_choice(record.first_choice);
    if (record.second_choice != 0) add_choice(record.second_choice);
    store.AddLetter(letter);

    at_line_start = (record.layout & kOldLineEnd) != 0;
    if (at_line_start) store.AddLineEnd();
  }
  return REC_OK;
}

RECERR OcrReadLcs2(CLetterCont& store, File& file) {
  char signature[kSignature.size()];
  RETURN_IF_FAILED(file.Read(signature, sizeof signature));
  if (std::string_view(signature, sizeof signature) != kSignature) return SetError(API_FILEFORMAT_ERR, file.Path());
  uint32_t count = 0;
  RETURN_IF_FAILED(file.Read(&count, sizeof count));
  // A file that holds fewer records than it announces gives those that it holds.
  Bytes records;
  // The product is taken in 64 bits, as 36 times a large count overflows 32. The limit also keeps
  // a wrong count from asking for more than the file has: count 10 with 72 bytes left reads 72,
  // two records.
  RETURN_IF_FAILED(file.ReadBytes(std::min(uint64_t{count} * sizeof(OldRecord), file.Remaining()), &records));
  return OcrReadLcs2R(store, records);
}

RECERR OcrReadLcs2(CLetterCont& store, const std::string& name) {
  File file;
  RETURN_IF_FAILED(file.Open(name, OpenMode::kRead));
  return OcrReadLcs2(store, file);
}

}  // namespace velmora
