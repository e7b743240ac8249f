// The header stream of a page file: records of an id, a length and the data.
#include <cmath>

#include "page/characters/page_languages.h"
#include "page/file/serializer.h"
#include "page/page_state.h"

namespace velmora {
namespace {

// The records that are more than a field of the page.
enum RecordId : uint16_t {
  kEnd = 0,
  kActualResolution = 229,
  kLanguages = 336,    // its length is a count
  kPdfGraphics = 384,  // its length is a count, or the graphics mode less 2
  kRetired = 480,      // one byte
  kStoredFlag = 1408,
};

// Tells a page without a language set from one whose set lists no languages, which has a count of
// 0.
constexpr uint32_t kNoLanguageSet = 0xFFFFFFFF;
// Keeps small modes apart from a count of rectangles by making them negative: mode 1 is stored as
// -1 and mode -1 as -3.
constexpr int kGraphicsModeBias = 2;
// Also what a record keeps when the stream does not contain it, since reading starts from default
// records.
constexpr uint32_t kNoImage = 8;
// Matters to writing only; reading goes by the id of each record.
constexpr std::array kImageRecordOrder = {II_ORIGINAL, II_CURRENT,  II_BGLAYER,   II_BW,
                                          II_OCR,      II_NOISEMAP, II_THUMBNAIL, II_EXTRA};

#pragma pack(push, 1)
// Copied to and from the stream as raw bytes, hence the packing: with normal alignment it would
// take 28 bytes, not 27. A changed field changes the file format.
struct ImageRecord {
  uint32_t kind = kNoImage;  // of the slot that stores the image
  int32_t width = 0, height = 0;
  uint32_t bytes_per_line = 0;
  int32_t x_resolution = 0, y_resolution = 0;
  uint16_t bits_per_pixel = 0;
  uint8_t reserved = 0;
};
#pragma pack(pop)
static_assert(sizeof(ImageRecord) == 27);

// Marks a field that the file holds as another type.
template <class Stored, class Field>
struct StoredAs {
  // A reference, so that the same wrapper serves to read the field when writing and to assign it
  // when reading.
  Field& field;
};
template <class Stored, class Field>
StoredAs<Stored, Field> As(Field& field) {
  return {field};
}

// Calls `record` with the id and the field of each, in the order of the stream.
template <class Visitor>
void ForEachField(PageState& page, Visitor&& record) {
  PageMeasures& measures = page.measures;
  PreprocSettings& settings = page.settings;
  OriginalImage& original = page.original;
  // One list drives both writing and reading, so a field added here is stored and restored alike.
  // Its id must be unused, and its type in memory is its form in the file unless As names another
  // or the visitors treat the type specially.
  record(16, page.names.path);
  record(32, page.names.page_number);
  record(48, measures.slope);
  record(64, measures.actual_slope);
  record(1424, measures.gradient);
  record(80, measures.rotation);
  record(96, page.preproc_flags);
  record(112, settings.resolution_enhancement);
  record(117, As<uint8_t>(settings.enhance_black_and_white));
  record(128, settings.binarization_mode);
  record(144, settings.threshold);
  record(160, settings.brightness);
  record(368, settings.trade_off);
  record(432, settings.secondary_method);
  record(464, As<STREAM_COMPRESSION>(page.stream.compression));
  record(176, measures.enhancement_rate);
  record(496, original.orientation);
  record(512, page.stream.flags);
  record(528, page.stream.resolution);
  record(400, As<uint32_t>(measures.x_height));
  record(192, settings.despeckle);
  record(208, As<uint8_t>(settings.downsample));
  record(224, original.size);
  record(225, original.resolution);
  record(226, As<uint32_t>(original.has_palette));
  record(227, As<uint32_t>(original.bits_per_pixel));
  record(kActualResolution, original.actual_resolution);
  record(230, measures.estimated_resolution);
  record(416, original.file_type);
  record(240, measures.transparent_color);
  record(256, measures.page_color);
  record(272, measures.matrix);
  record(288, settings.dropout_weights);
  record(1360, measures.detected_filling_method);
  record(1392, measures.descriptor);
  record(304, page.serialization_flags);
  record(320, As<int>(page.last_zone_id));
  record(kLanguages, page.languages);
  record(352, page.page_flags);
  record(448, page.names.form_template);
  record(544, page.names.best_template);
  record(545, page.names.best_template_values[0]);
  record(546, page.names.best_template_values[1]);
  record(kPdfGraphics, page.pdf);
}

struct RecordWriter {
  // The length is not a count of bytes for every record: languages and PDF graphics put a count or
  // a special value there.
  void Begin(uint16_t id, size_t length) {
    out.Write(id);
    out.Write(static_cast<uint32_t>(length));
  }

  template <class Field>
  void operator()(uint16_t id, const Field& field) {
    // Types without an overload of their own go out as raw bytes, which makes their size and
    // layout part of the format.
    Begin(id, sizeof field);
    out.Write(field);
  }
  template <class Stored, class Field>
  void operator()(uint16_t id, const StoredAs<Stored, Field>& value) {
    (*this)(id, static_cast<Stored>(value.field));
  }
  void operator()(uint16_t id, const FlagWord& flags) { (*this)(id, flags.Get()); }

  void operator()(uint16_t id, const std::string& text) {
    // No record is written for an empty text, so reading leaves that field as it was.
    if (text.empty()) return;
    // The length includes the closing zero that the reader looks for: "abc" has length 4.
    Begin(id, text.size() + 1);
    out.WriteBytes(BytesOf(text));
    out.WriteZeros(1);
  }

  void operator()(uint16_t id, const PageLanguages& languages) {
    const PAGELANGINFO* set = languages.characters.get();
    std::vector<uint32_t> enabled;
    // A set in another mode is written with a count of 0, whatever languages it has enabled.
    for (uint32_t i = 0; set && set->language_mode == LanguageLevel::kRecognition && i < LANG_SIZE; ++i) {
      if (set->languages[i] == 1) enabled.push_back(i);
    }
    Begin(id, set ? enabled.size() : kNoLanguageSet);
    out.WriteBytes(BytesOf(enabled));
    // Follows in every case, even without a set, and is not covered by the length. Two languages
    // give length 2, then 8 bytes of numbers, then the status.
    out.Write(languages.detection_status);
  }

  void operator()(uint16_t id, const PagePdf& pdf) {
    // Here the length itself carries the mode and no data follows.
    if (pdf.graphics_mode < 0 || pdf.graphics_rects.empty()) return Begin(id, pdf.graphics_mode - kGraphicsModeBias);
    Begin(id, pdf.graphics_rects.size());
    out.WriteBytes(BytesOf(pdf.graphics_rects));
  }

  ByteWriter out;
};

// Reads the data of one record into the field that has its id.
struct RecordReader {
  template <class Field>
  void operator()(uint16_t field_id, Field&& field) {
    // The whole field list is run for each record, and only the field with the matching id takes
    // data from the stream.
    if (field_id != id) return;
    Read(field);
    // Tells ReadHeaderStream that the data is consumed; otherwise it would skip over them a second
    // time.
    known = true;
  }

  template <class Field>
  void Read(Field& field) {
    // The number of bytes taken comes from the field's type, not from the record's length. The
    // next record is read right behind it, so the type has to be as wide as what was written.
    field = in.Read<Field>();
  }
  template <class Stored, class Field>
  void Read(StoredAs<Stored, Field>& value) {
    value.field = in.Read<Stored>();
  }
  void Read(FlagWord& flags) { flags.Assign(in.Read<uint32_t>()); }

  void Read(std::string& text) {
    const ByteSpan bytes = in.Take(length);
    const auto end = std::ranges::find(bytes, 0);
    // Text without a closing zero marks the reader as failed, which ReadHeaderStream finds out
    // after its loop.
    if (end == bytes.end()) return in.Fail();
    text.assign(bytes.begin(), end);
  }

  void Read(PageLanguages& languages) {
    languages.characters.reset();
    if (length != kNoLanguageSet) {
      languages.characters = std::make_unique<PAGELANGINFO>();
      PAGELANGINFO& set = *languages.characters;
      for (const uint32_t language : in.ReadArray<uint32_t>(length)) {
        // The number comes from the file and is used as an index in the next line.
        if (language >= LANG_SIZE) ThrowError(API_PARAMETER_ERR, "language");
        // A language listed twice counts once: 5, 5, 7 gives a count of 2, because the second
        // exchange returns 1.
        set.language_count += std::exchange(set.languages[language], 1) == 0;
        // Set only when a language is listed; an empty list leaves the mode of a new set.
        set.language_mode = LanguageLevel::kRecognition;
      }
    }
    languages.detection_status = in.Read<RECERR>();
  }

  void Read(PagePdf& pdf) {
    const auto value = static_cast<int32_t>(length);
    // Undoes the writer's bias, so -3 becomes mode -1 again. A value of 3 means three rectangles
    // follow, and the mode becomes 3 as well.
    pdf.graphics_mode = value < 0 ? value + kGraphicsModeBias : value;
    pdf.graphics_rects = in.ReadArray<RECT>(std::max(value, 0));
  }

  // ReadHeaderStream fills these members by position, so their order matters.
  ByteReader& in;
  uint16_t id;
  uint32_t length;
  bool known = false;
};

// What the page's arithmetic relies on.
bool IsPlausible(const PageState& page) {
  constexpr float kLargestRate = 64;
  constexpr int kLongestSide = 1 << 24, kFinestResolution = 1 << 16;
  const auto within = [](SIZE size, int limit) {
    return std::min(size.cx, size.cy) >= 0 && std::max(size.cx, size.cy) <= limit;
  };
  const float rate = page.measures.enhancement_rate;
  // A rate that is not a number fails these comparisons and is refused too. The matrix has no
  // range to compare with, so it is tested for finite values.
  return rate >= 1 / kLargestRate && rate <= kLargestRate && page.last_zone_id < INT32_MAX / 2 &&
         std::ranges::all_of(page.measures.matrix, [](double value) { return std::isfinite(value); }) &&
         within(page.original.size, kLongestSide) && within(page.original.resolution, kFinestResolution) &&
         within(page.original.actual_resolution, kFinestResolution);
}

using ImageRecords = std::array<ImageRecord, kStoredSlots.size()>;

// The type comes from the member alone, so the value converts to it. When nothing matches, the
// result is the number of slots, which callers must not use as an index unchecked.
template <class Value>
size_t FindSlot(Value StoredSlot::*key, std::type_identity_t<Value> value) {
  return std::ranges::find(kStoredSlots, value, key) - kStoredSlots.begin();
}

ImageRecord RecordOf(const CImage* image, const StoredSlot* owner) {
  if (!image) return {};
  // The kind is that of the slot that stores the image, not of the slot described, so slots that
  // share an image write the same kind. The owner must not be null when there is an image.
  return {owner->kind,
          image->Width(),
          image->Height(),
          static_cast<uint32_t>(image->GetBytesPerLine()),
          image->GetResolution().cx,
          image->GetResolution().cy,
          static_cast<uint16_t>(image->GetBitsPerPixel())};
}

RECERR DescribeImage(const ImageRecord& record, const StoredSlot& slot, PageContainer& container, ImagePtr& image) {
  image = std::make_unique<CImage>();
  const tagIMAGE description = {.size = {record.width, record.height},
                                .bytes_per_line = record.bytes_per_line,
                                .resolution = {record.x_resolution, record.y_resolution},
                                .bits_per_pixel = record.bits_per_pixel};
  // Only the description is set up here; the pixels are not read from the container.
  if (!image->Attach(description)) return SetError(API_FILEFORMAT_ERR, "image description");
  Bytes palette;
  if (slot.palette) RETURN_IF_FAILED(container.Read(*slot.palette, &palette));
  // A missing palette reads as empty and, like one of any other length, leaves the image's palette
  // alone.
  if (palette.size() == IMG_PALETTE_BYTES) image->SetPalette(palette.data());
  return REC_OK;
}

RECERR GiveImages(const ImageRecords& records, PageContainer& container, CPage& page) {
  std::array<ImagePtr, kStoredSlots.size()> images;
  for (size_t i = 0; i < images.size(); ++i) {
    // Only a record that names its own slot's kind gets an image. One that names another kind
    // refers to that slot's image, and is resolved in the next loop, when all images exist.
    if (records[i].kind != kStoredSlots[i].kind) continue;
    RETURN_IF_FAILED(DescribeImage(records[i], kStoredSlots[i], container, images[i]));
  }
  ImageSlots& slots = page.State().images;
  for (size_t i = 0; i < images.size(); ++i) {
    const size_t owner = FindSlot(&StoredSlot::kind, records[i].kind);
    if (owner == images.size()) continue;
    // The noise map is never one of the page's images.
    const bool involves_map = kStoredSlots[i].index == II_NOISEMAP || kStoredSlots[owner].index == II_NOISEMAP;
    // If the current image's record names the kind of the original, both slots point to the one
    // image made for the original.
    if (owner == i || !involves_map) slots.Set(kStoredSlots[i].index, images[owner].get());
  }
  if (slots[II_BGLAYER] && slots[II_CURRENT] && slots[II_CURRENT]->IsPalette()) {
    // The background takes over the current image's palette, unless the two are the same image.
    if (slots[II_BGLAYER] != slots[II_CURRENT]) slots[II_BGLAYER]->SetPalette(slots[II_CURRENT]->GetPaletteAddress());
  }
  for (size_t i = 0; i < images.size(); ++i) {
    // Until this point the local array owns the images, so a failed description above frees them
    // all and leaves the page's slots untouched.
    CImage* image = images[i].release();
    if (!image) continue;
    image->SetParentPage(&page);
    image->SetImageIndex(kStoredSlots[i].index);
    // The marks are cleared after the palettes have been set, so that an image just described from
    // its file does not count as changed.
    image->SetChanged(false);
    image->SetPaletteChanged(false);
    image->ClearLoaded();
  }
  return REC_OK;
}

}  // namespace

Bytes WriteHeaderStream(const CPage& page, const SlotOwners& owners) {
  PageState& state = page.State();
  RecordWriter write;
  // The writer is passed by reference, so these records and those written below end up in the same
  // buffer.
  ForEachField(state, write);
  for (const IMAGEINDEX ii : kImageRecordOrder) {
    const size_t slot = FindSlot(&StoredSlot::index, ii);
    write(kStoredSlots[slot].record, RecordOf(state.images[ii], owners[slot]));
  }
  write(kStoredFlag, As<uint32_t>(state.measures.stored_flag));
  // The end is an id alone, without a length.
  write.out.Write(kEnd);
  return write.out.Release();
}

RECERR ReadHeaderStream(PageContainer& container, CPage& page) try {
  PageState& state = page.State();
  Bytes stream;
  RETURN_IF_FAILED(container.Read(PageStreamId::kHeader, &stream));
  ByteReader in(stream);
  ImageRecords images;
  bool has_actual_resolution = false, has_languages = false;
  for (auto id = in.Read<uint16_t>(); id != kEnd; id = in.Read<uint16_t>()) {
    RecordReader read{in, id, in.Read<uint32_t>()};
    // Records may come in any order, and a repeated one overwrites the earlier value. Fields are
    // filled in directly, so a header refused later leaves the page partly changed.
    ForEachField(state, read);
    for (size_t i = 0; i < images.size(); ++i) read(kStoredSlots[i].record, images[i]);
    read(kStoredFlag, As<uint32_t>(state.measures.stored_flag));
    // The retired record is passed over by its fixed size of one byte, whatever its length says.
    if (!read.known) in.Skip(id == kRetired ? 1 : read.length);
    has_actual_resolution |= id == kActualResolution;
    has_languages |= id == kLanguages;
  }
  // Comes before the images are made, so a damaged header gives the page none.
  if (!in.Ok() || !IsPlausible(state)) return SetError(API_FILEFORMAT_ERR, "page header");

  // Decided after the loop, because the two resolutions may come in either order.
  if (!has_actual_resolution) state.original.actual_resolution = state.original.resolution;
  // A page without a language record gets the languages of the settings. A record that says there
  // is no set counts as present and leaves the page without one.
  if (!has_languages) {
    page.ChrStrucInit();
    ChrStateSetLanguages(*page.GetLangInfo(), LanguagesOfSettings().data());
    page.GetLangInfo()->language_mode = LanguageLevel::kRecognition;
  }
  return GiveImages(images, container, page);
} catch (const RECERR refusal) {
  // Turns what is thrown during reading, such as the refusal of a language number, into an
  // ordinary return value.
  return refusal;
}

}  // namespace velmora
