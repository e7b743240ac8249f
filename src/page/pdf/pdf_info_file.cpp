// The stored form of a page's PDF information: a sequence of tagged chunks.
#include <algorithm>

#include "page/letters/letter_file.h"
#include "page/pdf/pdf_info.h"
#include "support/file.h"

namespace velmora {
namespace {

constexpr size_t kTagBytes = 4;
// In the order of the PDF_GTLAYER values, since the position of a tag is the index of its layer.
constexpr std::array<std::string_view, 3> kLayerTags = {"hddn", "vsbl", "anno"};
// The restrictions are stored shifted down: attribs 0x0C00 become 0x0C in the file.
constexpr int kRestrictionShift = 8;
constexpr size_t kOldFontRecordBytes = 88;
// No page comes near it, and sums of coordinates stay within 32 bits.
constexpr int kFarthestCoordinate = 1 << 24;

// A `text` counts from 1 among the strings of the stream; 0 is none.
struct StoredField {
  uint16_t kind, next_kid;
  RECT rect;
  uint32_t text;
  // Holds letterStart and letterEnd of the field.
  std::array<uint32_t, 2> module_data;
  uint16_t module_code;
  // First whether the field is present, of which only the lowest bit is read, then its
  // module_flag.
  std::array<uint8_t, 2> module_flags;
};
struct StoredLink {
  RECT rect;
  uint32_t text;
  // `reserved` fills the record up to 24 bytes and is written as 0, so that no undefined padding
  // reaches the file.
  uint16_t module_code, reserved;
};
// The records go to the file as raw bytes, so their sizes and the order of their members are part
// of the format.
static_assert(sizeof(StoredField) == 36 && sizeof(StoredLink) == 24);

// Older streams hold the records as they lay in memory, where the text took 4 or 8 bytes.
template <size_t kTextWords>
struct OldField {
  uint32_t kind, next_kid;
  RECT rect;
  std::array<uint32_t, kTextWords> text;
  std::array<uint8_t, 4> module_flags;
  uint32_t module_code;
  std::array<uint32_t, 2> module_data;

  explicit operator StoredField() const {
    // Only the first word of the text is kept, and it is taken as a reference into the strings,
    // just as in a newer record.
    return {static_cast<uint16_t>(kind),        static_cast<uint16_t>(next_kid),   rect, text[0], module_data,
            static_cast<uint16_t>(module_code), {module_flags[0], module_flags[1]}};
  }
};
template <size_t kTextWords>
struct OldLink {
  RECT rect;
  std::array<uint32_t, 2> module_code;
  std::array<uint32_t, kTextWords> text;

  explicit operator StoredLink() const { return {rect, text[0], static_cast<uint16_t>(module_code[0]), 0}; }
};
static_assert(sizeof(OldField<2>) == 48 && sizeof(OldField<1>) == 44 && sizeof(OldLink<2>) == 32);

// The older bitmap records: the corners, `unused` bytes, one word, and then perhaps the size and two more words.
struct OldBitmapLayout {
  std::string_view tag;
  size_t bytes, unused;
};
// The bytes add up as corners 32, unused, one word 4, size 8 and two words 8: 32 + 32 + 4 + 8 + 8
// = 84 for BTMR and 52 without the unused part. BTMP ends after the first word, at 36.
constexpr OldBitmapLayout kOldBitmapLayouts[] = {{"BTMR", 84, 32}, {"BTMQ", 52, 0}, {"BTMP", 36, 0}};

class ChunkWriter {
 public:
  Bytes Write(const PDFINFO& info) {
    // Both lists are converted before WriteStrings, since the conversion collects the strings and
    // gives out their references. The collected views point into `info`, which must stay unchanged
    // until the strings are written.
    const std::vector<StoredField> fields = Stored(info.form_fields);
    const std::vector<StoredLink> links = Stored(info.links);
    WriteStrings();
    for (size_t i = 0; i < info.layers.size(); ++i) {
      if (info.layers[i].Empty()) continue;
      // This chunk has no length of its own; the reader relies on the serialized letters to show
      // where they end.
      Tag("TXTL");
      Tag(kLayerTags[i]);
      out_.WriteBytes(info.layers[i].Serialize());
    }
    Records("TAGI", info.tags);
    Records("BTMS", info.bitmaps);
    Records("VNLR", info.character_boxes);
    // Only the restriction bits are stored. kTagged and kNoText are worked out again from the
    // contents on loading.
    Value("PWDF", (info.attribs & PDFINFO::kRestrictionMask) >> kRestrictionShift);
    Value("LOAD", info.load_flags);
    Value("SIZE", std::array{info.image_size, info.resolution});
    Records("AFFI", fields, true);
    Records("LNKI", links, true);
    Records("FSBR", info.filled_shapes);
    // Ends the stream; ReadAll stops at this tag.
    Tag("0000");
    return out_.Release();
  }

 private:
  uint32_t Reference(const std::optional<std::string>& text) {
    if (!text) return 0;
    // Added before the size is taken, so the first string has reference 1 and 0 stays free for
    // none. An empty string gets a reference too and remains distinct from an absent one.
    strings_.push_back(*text);
    return static_cast<uint32_t>(strings_.size());
  }

  std::vector<StoredField> Stored(const std::vector<PDACROFORMFIELD>& fields) {
    std::vector<StoredField> stored;
    for (const PDACROFORMFIELD& field : fields) {
      stored.push_back({static_cast<uint16_t>(field.kind),
                        static_cast<uint16_t>(field.next_kid),
                        field.rect,
                        Reference(field.text),
                        {field.letterStart, field.letterEnd},
                        field.module_code,
                        {field.present, field.module_flag}});
    }
    return stored;
  }

  std::vector<StoredLink> Stored(const std::vector<PDLINKFIELD>& links) {
    std::vector<StoredLink> stored;
    for (const PDLINKFIELD& link : links) stored.push_back({link.rect, Reference(link.text), link.module_code, 0});
    return stored;
  }

  void WriteStrings() {
    Value("STAT", static_cast<uint32_t>(strings_.size()));
    for (const std::string_view text : strings_) {
      // The length includes the closing zero: "Name" is written as 5, its four bytes and a 0.
      out_.Write(static_cast<uint32_t>(text.size() + 1));
      out_.WriteBytes(BytesOf(text));
      out_.WriteZeros(1);
    }
  }

  void Tag(std::string_view tag) { out_.WriteBytes(BytesOf(tag)); }

  template <class T>
  void Value(std::string_view tag, const T& value) {
    Tag(tag);
    out_.Write(value);
  }

  template <class Record>
  void Records(std::string_view tag, const std::vector<Record>& records, bool with_record_size = false) {
    // The length counts bytes, not records: three rectangles of 16 bytes give 48. The record size,
    // where written, follows the length and is not included in it.
    Value(tag, static_cast<uint32_t>(BytesOf(records).size()));
    if (with_record_size) out_.Write(uint32_t{sizeof(Record)});
    out_.WriteBytes(BytesOf(records));
  }

  ByteWriter out_;
  std::vector<std::string_view> strings_;
};

// Streams from before letters had origins get the start of each letter's base line.
void SupplyOrigins(CLetterCont& store) {
  const auto has_origin = [&](const LETTER& letter) { return store.GetExt(letter).origin != 0; };
  // One letter with an origin shows that the stream knew origins, and then none is supplied. A
  // store without any extensions is left as it is.
  if (store.Exts().empty() || std::ranges::any_of(store, has_origin)) return;
  for (LETTER& letter : store) {
    // For horizontal text the base line is a y coordinate and the start is the left edge. For
    // vertical text it is an x coordinate, so the two change places.
    POINT origin = {letter.left, letter.baseLine};
    if (IsVertical(letter)) origin = {letter.baseLine, letter.top};
    if ((letter.layout & POS_VERTICAL_MASK) == POS_DIR_UPWARD) origin.y = letter.left + letter.height;
    store.CreateExt(letter).SetOrigin(origin);
  }
}

void KeepInRange(std::initializer_list<int32_t*> values) {
  // A coordinate of 20000000 becomes 16777216, and two at the limit add up to 33554432, far within
  // 32 bits.
  for (int32_t* value : values) *value = std::clamp(*value, -kFarthestCoordinate, kFarthestCoordinate);
}
void KeepInRange(RECT& rect) { KeepInRange({&rect.left, &rect.top, &rect.right, &rect.bottom}); }

// A failure is thrown as its RECERR.
class ChunkReader {
 public:
  explicit ChunkReader(File& file) : file_(file) {}

  PDFINFO ReadAll() {
    for (std::string tag = ReadTag(); tag != "0000"; tag = ReadTag()) ReadChunk(tag);
    return Finish();
  }

  PDFINFO ReadLettersOnly() {
    ReadChunk("LTTR");
    return Finish();
  }

 private:
  static void Check(RECERR result) {
    // Results that are not failures, such as warnings, let the reading go on.
    if (Failed(result)) throw result;
  }

  Bytes ReadBytes(uint64_t size) {
    Bytes bytes;
    Check(file_.ReadBytes(size, &bytes));
    return bytes;
  }
  template <class T>
  T Read() {
    return ByteReader(ReadBytes(sizeof(T))).Read<T>();
  }
  // A 32-bit length in bytes, then that many bytes; most chunks have this form.
  Bytes ReadCounted() { return ReadBytes(Read<uint32_t>()); }
  std::string ReadTag() {
    const Bytes tag = ReadBytes(kTagBytes);
    return {tag.begin(), tag.end()};
  }

  static size_t CountOf(ByteSpan data, size_t record_bytes) {
    // A length that leaves part of a record over is refused: 40 bytes are no whole number of
    // 16-byte rectangles.
    if (data.size() % record_bytes != 0) ThrowError(IMF_FILETYPE_ERR);
    return data.size() / record_bytes;
  }
  template <class Record, class As = Record>
  static std::vector<As> RecordsOf(ByteSpan data) {
    std::vector<As> records(CountOf(data, sizeof(Record)));
    ByteReader reader(data);
    for (As& record : records) record = static_cast<As>(reader.Read<Record>());
    return records;
  }
  template <class Record>
  std::vector<Record> ReadSizedRecords() {
    const auto [length, record_bytes] = Read<std::array<uint32_t, 2>>();
    // An empty list passes whatever record size it names. Otherwise the size must match exactly,
    // since the records are read in their present form.
    if (length != 0 && record_bytes != sizeof(Record)) ThrowError(IMF_FILETYPE_ERR);
    return RecordsOf<Record>(ReadBytes(length));
  }
  // A length that fits both sizes counts as the wider.
  template <template <size_t> class Old, class As>
  std::vector<As> ReadOldRecords() {
    const Bytes data = ReadCounted();
    // For fields, 528 bytes are both 11 records of 48 and 12 of 44, and are read as 11. A length
    // that fits neither size fails in CountOf.
    return data.size() % sizeof(Old<2>) == 0 ? RecordsOf<Old<2>, As>(data) : RecordsOf<Old<1>, As>(data);
  }

  void ReadChunk(std::string_view tag) {
    CLetterCont& visible = info_.Layer(PDF_GTLAYER::kVisible);
    if (tag == "STAT") return ReadStrings();
    if (tag == "TXTL") return ReadLayer();
    // LCON and LTTR hold page letters without a layer tag, and both go to the visible layer.
    if (tag == "LCON") return Check(visible.Read(file_));
    if (tag == "LTTR") return Check(OcrReadLcs2R(visible, ReadCounted()));
    for (const OldBitmapLayout& layout : kOldBitmapLayouts) {
      if (tag == layout.tag) return ReadOldBitmaps(layout);
    }
    if (tag == "TAGI") {
      info_.tags = RecordsOf<PDTAG>(ReadCounted());
    } else if (tag == "BTMS") {
      info_.bitmaps = RecordsOf<PDBITMAP>(ReadCounted());
    } else if (tag == "VNLR" || tag == "FSBR") {
      (tag == "VNLR" ? info_.character_boxes : info_.filled_shapes) = RecordsOf<RECT>(ReadCounted());
    } else if (tag == "PWDF") {
      // The shift binds before the mask, so 0x0C becomes 0x0C00 and bits outside the restrictions
      // are dropped.
      info_.attribs = Read<uint32_t>() << kRestrictionShift & PDFINFO::kRestrictionMask;
    } else if (tag == "LOAD") {
      info_.load_flags = Read<uint32_t>();
    } else if (tag == "SIZE") {
      info_.image_size = Read<SIZE>();
      info_.resolution = Read<SIZE>();
    } else if (tag == "AFFI" || tag == "AFFS") {
      // Fields and links wait in their stored form until Finish, so their strings may come earlier
      // or later in the stream.
      fields_ = tag == "AFFI" ? ReadSizedRecords<StoredField>() : ReadOldRecords<OldField, StoredField>();
    } else if (tag == "LNKI" || tag == "LINK") {
      links_ = tag == "LNKI" ? ReadSizedRecords<StoredLink>() : ReadOldRecords<OldLink, StoredLink>();
    } else {
      // Unknown chunks are skipped by their length, so a new kind of chunk must begin with one to
      // be passed over here. A record size of 1 divides every length, while FONT must hold whole
      // records.
      CountOf(ReadCounted(), tag == "FONT" ? kOldFontRecordBytes : 1);
    }
  }

  void ReadStrings() {
    for (auto left = Read<uint32_t>(); left > 0; --left) {
      const Bytes text = ReadCounted();
      // The text ends at its first zero, or at the end of the bytes when there is none.
      strings_.emplace_back(text.begin(), std::ranges::find(text, 0));
    }
  }

  void ReadLayer() {
    const auto known = std::ranges::find(kLayerTags, ReadTag());
    // A layer with an unknown tag cannot be skipped like other chunks, because no length precedes
    // its letters.
    if (known == kLayerTags.end()) ThrowError(IMF_FILETYPE_ERR);
    CLetterCont& layer = info_.layers[known - kLayerTags.begin()];
    Check(layer.Read(file_));
    SupplyOrigins(layer);
  }

  void ReadOldBitmaps(const OldBitmapLayout& layout) {
    const Bytes data = ReadCounted();
    info_.bitmaps.assign(CountOf(data, layout.bytes), {});
    ByteReader records(data);
    for (PDBITMAP& bitmap : info_.bitmaps) {
      ByteReader record(records.Take(layout.bytes));  // what a short record lacks reads as 0
      bitmap.corners = record.Read<std::array<POINT, 4>>();
      record.Skip(layout.unused);
      // The words stand in another order than in PDBITMAP: the one right after the corners and
      // unused bytes belongs to module_data[2], and those after the size to [0] and [1].
      bitmap.module_data[2] = record.Read<uint32_t>();
      bitmap.size = record.Read<SIZE>();
      bitmap.module_data[0] = record.Read<uint32_t>();
      bitmap.module_data[1] = record.Read<uint32_t>();
    }
  }

  std::optional<std::string> Text(uint32_t reference) const {
    // A reference beyond the strings that were read gives no text instead of failing the load.
    if (reference == 0 || reference > strings_.size()) return std::nullopt;
    return strings_[reference - 1];
  }

  // Runs once all chunks are read: it resolves the string references, brings coordinates into
  // range and sets the attributes that follow from the contents.
  PDFINFO Finish() {
    for (StoredField& field : fields_) {
      KeepInRange(field.rect);
      // The initializers follow the order of PDACROFORMFIELD's members, so a change of order there
      // must be repeated here.
      info_.form_fields.push_back({field.kind, field.next_kid, field.rect, Text(field.text),
                                   (field.module_flags[0] & 1) != 0, field.module_flags[1] != 0, field.module_code,
                                   field.module_data[0], field.module_data[1]});
    }
    for (StoredLink& link : links_) {
      KeepInRange(link.rect);
      info_.links.push_back({link.rect, link.module_code, Text(link.text)});
    }
    for (RECT& shape : info_.filled_shapes) KeepInRange(shape);
    for (RECT& box : info_.character_boxes) KeepInRange(box);
    for (PDBITMAP& bitmap : info_.bitmaps) {
      for (POINT& corner : bitmap.corners) KeepInRange({&corner.x, &corner.y});
    }
    // Added to the restrictions that PWDF may have set, which must be kept.
    if (!info_.tags.empty()) info_.attribs |= PDFINFO::kTagged;
    if (!info_.HasPageText()) info_.attribs |= PDFINFO::kNoText;
    // Moves the record out, so a reader serves for one load only.
    return std::move(info_);
  }

  File& file_;
  PDFINFO info_;
  std::vector<std::string> strings_;
  std::vector<StoredField> fields_;
  std::vector<StoredLink> links_;
};

RECERR Load(File& file, PDFINFO (ChunkReader::*read)(), std::shared_ptr<PDFINFO>* info) {
  // Cleared first, so that a failure leaves null and no half-read record reaches the caller.
  info->reset();
  try {
    ChunkReader reader(file);
    *info = std::make_shared<PDFINFO>((reader.*read)());
    return REC_OK;
  } catch (const RECERR failure) {
    return failure;
  }
}

}  // namespace

RECERR SavePdfInfo(File& file, const PDFINFO* info) { return info ? file.Write(ChunkWriter().Write(*info)) : REC_OK; }

RECERR LoadPdfInfo(File& file, std::shared_ptr<PDFINFO>* info) { return Load(file, &ChunkReader::ReadAll, info); }

RECERR LoadPdfInfo_12(File& file, std::shared_ptr<PDFINFO>* info) {
  // This form begins directly with the length of the letters, with neither a tag before them nor
  // an end tag after them.
  return Load(file, &ChunkReader::ReadLettersOnly, info);
}

}  // namespace velmora
