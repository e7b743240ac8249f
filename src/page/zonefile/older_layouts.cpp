// The binary zone layouts that the library reads but no longer writes.
#include "page/page.h"
#include "page/zonefile/binary_zones.h"
#include "page/zones/zone.h"
#include "support/function_ref.h"

namespace velmora {
namespace {

// Decodes four older binary layouts into CZone objects and adds them to the page's user zones.
// Each loader gives LoadRecords a decoder that picks fields by byte offset; the loop, the checks
// for a short file and the choice of which zones to keep stay in LoadRecords. RT, RC and WZ files
// with 16-byte records go to the short layout instead, which has no table section. The longer RC
// and WZ records are followed by one, and it is read after the last record.
constexpr size_t kSmallestRecord = 4;
constexpr size_t kShortRecord = 16;

// With a table section, zones outside the image must keep their places until it has been read.
enum class Tables { kNone, kFollow };

RECERR LoadRecords(BinaryZoneFile& file, Tables tables, FunctionRef<void(const ZoneRecord&, CZone&)> decode) {
  if (file.RecordSize() < kSmallestRecord) return file.Damaged();
  CPage& page = file.Page();
  for (int i = 0; i < file.RecordCount(); ++i) {
    const ZoneRecord record = file.NextRecord();
    // The reader is tested before decoding, so a record cut off by the end of the file never
    // becomes a zone. Damaged also drops the zones already added.
    if (!file.Reader().Ok()) return file.Damaged();
    CZone zone;
    decode(record, zone);
    // Table entries give a zone by its position, so with kFollow a zone off the image is added as
    // well. If the second of three zones were left out here, a grid for zone 2 would find no zone.
    // FinishWithTables removes such zones afterwards.
    if (tables == Tables::kFollow || file.IsInImage(zone.rect)) page.InsertUserZone(page.UserZoneCount(), zone);
  }
  return tables == Tables::kFollow ? file.FinishWithTables() : REC_OK;
}

void DecodeShortRecord(const ZoneRecord& record, CZone& zone) {
  zone.rect = {record.At<uint16_t>(0), record.At<uint16_t>(2), record.At<uint16_t>(4), record.At<uint16_t>(6)};
  zone.fm = static_cast<FILLINGMETHOD>(record.At<int16_t>(10));
  zone.filter = static_cast<CHR_FILTER>(record.At<int16_t>(12));
  zone.type = CharToZoneType(record.At<char>(14));
  record.Read(15, zone.reserved);
}

RECERR UserZoneLoadShort(BinaryZoneFile& file) {
  return LoadRecords(file, Tables::kNone, [&](const ZoneRecord& record, CZone& zone) {
    DecodeShortRecord(record, zone);
    zone.rect = file.ToPixels(zone.rect);
  });
}

CHR_FILTER FilterOfRzCode(int code) {
  switch (code) {
    case 1: return FILTER_ALL;
    case 2: return FILTER_NUMBERS;
    case 3: return FILTER_ALPHA;
    case 6: return FILTER_DIGIT;
    default: return static_cast<CHR_FILTER>(code);
  }
}

// What the "RC" layout keeps in one number.
struct RecognitionKind {
  FILLINGMETHOD fm;
  RECOGNITIONMODULE rm = RM_AUTO;
};
// The position is the number in the file: 5 and 6 are both FM_HANDPRINT and differ in the module.
constexpr RecognitionKind kRecognitionKinds[] = {
    {FM_DEFAULT},           {FM_PLIXFONT},          {FM_DRAFTDOT9}, {FM_BARCODE},   {FM_OMR},
    {FM_HANDPRINT, RM_HNR}, {FM_HANDPRINT, RM_YOD}, {FM_NO_OCR},    {FM_DRAFDOT24}, {FM_NO_OCR}};

}  // namespace

RECERR UserZoneLoadRT(BinaryZoneFile& file) {
  if (file.RecordSize() == kShortRecord) return UserZoneLoadShort(file);
  return LoadRecords(file, Tables::kNone, [&](const ZoneRecord& record, CZone& zone) {
    zone.rect = file.ToPixels(record.At<RECT>(0));
    record.Read(20, zone.fm);
    record.Read(24, zone.filter);
    zone.type = CharToZoneType(record.At<char>(28));
    record.Read(29, zone.reserved);
  });
}

RECERR UserZoneLoadRZ(BinaryZoneFile& file) {
  return LoadRecords(file, Tables::kNone, [](const ZoneRecord& record, CZone& zone) {
    // The edges are used as they stand, without the ToPixels step of the other layouts.
    DecodeShortRecord(record, zone);
    zone.filter = FilterOfRzCode(zone.filter);
  });
}

RECERR UserZoneLoadRC(BinaryZoneFile& file) {
  if (file.RecordSize() == kShortRecord) return UserZoneLoadShort(file);
  // Kept outside the decoder so that it lasts from record to record: the numbers 1, 12, 3 give
  // FM_PLIXFONT, FM_PLIXFONT again, then FM_BARCODE. An unknown number in the first record gives
  // FM_DEFAULT with RM_AUTO.
  RecognitionKind kind = kRecognitionKinds[0];  // an unknown one repeats the last
  return LoadRecords(file, Tables::kFollow, [&](const ZoneRecord& record, CZone& zone) {
    zone.rect = file.ToPixels(record.At<RECT>(0));
    if (const auto number = record.At<uint32_t>(20); number < std::size(kRecognitionKinds))
      kind = kRecognitionKinds[number];
    zone.fm = kind.fm;
    zone.rm = kind.rm;
    record.Read(24, zone.filter);
    zone.type = CharToZoneType(record.At<char>(28));
  });
}

RECERR UserZoneLoadWZ(BinaryZoneFile& file) {
  if (file.RecordSize() == kShortRecord) return UserZoneLoadShort(file);
  return LoadRecords(file, Tables::kFollow, [&](const ZoneRecord& record, CZone& zone) {
    zone.rect = file.ToPixels(record.At<RECT>(4));
    record.Read(24, zone.fm);
    if (zone.fm == FM_CMC7) zone.fm = FM_NO_OCR;  // which had this number then
    record.Read(28, zone.rm);
    record.Read(32, zone.filter);
    zone.type = CharToZoneType(record.At<char>(36));
    record.Read(37, zone.reserved);
    record.Read(40, zone.userdata);
    record.Read(44, zone.chk_ctrl);
    record.Read(60, zone.chk_sect);
    record.Read(92, zone.params);
    record.Read(112, zone.charSetMask);
    record.Read(116, zone.clr);
    record.Read(120, zone.langs);
    record.Read(128, zone.u_zone_ind);
    zone.zflags = record.At<uint8_t>(132);
  });
}

}  // namespace velmora
