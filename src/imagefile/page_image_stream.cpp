/*
 * Turns a page into one tagged stream and back, and loads plain image files through the same entry
 * points. SaveEx writes the magic, the image record, a noise map for II_BW, the attributes and an
 * end tag; the image payloads are complete image files of their own. LoadEx checks the magic:
 * without it the file is loaded as an ordinary image, with it ForEachRecord hands each record to a
 * RecordReader, which changes the page as it goes. FindImageInStream walks the same records only
 * to locate the embedded image file. Each record carries its length, so a reader can pass over
 * tags it does not know.
 */
#include "imagefile/page_image_stream.h"

#include <stdexcept>

#include "core/settings/keys/image.h"
#include "core/tunables/tunable.h"
#include "imagefile/loading.h"
#include "imagefile/saving.h"
#include "imaging/despeckle/despeckle.h"
#include "page/images/stored_measures.h"
#include "page/page.h"
#include "page/pdf/pdf_info.h"
#include "support/function_ref.h"
#include "support/log.h"
#include "support/scope_exit.h"
#include "support/settings/collection.h"
#include "support/system.h"

namespace velmora {
namespace {

using Tag = PageStreamTag;

INT_THRESHOLD img_save_JPGformat("img_save_JPGformat", 0);
// The save's end time is set only on success. The load's is set on every way out once the magic
// has matched, and not for a plain image file.
INT_THRESHOLD img_saveex_start("img_saveex_start", 0);
INT_THRESHOLD img_saveex_end("img_saveex_end", 0);
INT_THRESHOLD img_loadex_start("img_loadex_start", 0);
INT_THRESHOLD img_loadex_end("img_loadex_end", 0);

constexpr std::array<char, 4> kMagic = {'Q', 'V', '0', '1'};

// The bits that each record of preprocessing flags brings back.
constexpr uint32_t kOldFlagsMask = 0x3FF, kFlagsMask = 0xFF;

int Now() { return static_cast<int>(RecGetTime()); }

// II_SIZE is one past the last slot, so it is refused itself.
RECERR CheckSlot(IMAGEINDEX ii) { return ii >= II_BGLAYER && ii < II_SIZE ? REC_OK : SetError(API_PARAMETER_ERR); }

// A stream that no sound writer makes.
struct DamagedStream : std::runtime_error {
  // Logged catches this within LoadEx, so the caller sees API_INTERNAL_ERR and no exception.
  DamagedStream() : std::runtime_error("damaged page-image stream") {}
};

// Runs the body of one of the stream's operations: a failure is logged with `failed`, and an exception ends it with
// `thrown` logged and an internal error recorded as the image error.
RECERR Logged(PlacedFormat failed, PlacedFormat thrown, FunctionRef<RECERR()> body) {
  try {
    const RECERR result = body();
    if (Failed(result)) LogError(LogModule::kPage, failed);
    return result;
  } catch (const std::exception&) {
    LogError(LogModule::kPage, thrown);
    return SetImgErrorCode(API_INTERNAL_ERR);
  }
}

// ---- Writing

template <class... Values>
RECERR WriteValues(File& file, const Values&... values) {
  ByteWriter writer;
  (writer.Write(values), ...);
  return file.Write(writer.Data());
}

// The length is filled in once the payload has reached the end of the file.
RECERR WriteRecord(File& file, Tag tag, FunctionRef<RECERR()> write_payload) {
  RETURN_IF_FAILED(WriteValues(file, tag, uint32_t{0}));
  // With the tag at offset 4, the length stands at 6 and the payload starts at 10. A payload of
  // 100 bytes ends at 110, and 100 is then written at 10 - 4 = 6.
  const uint64_t start = file.Tell();
  RETURN_IF_FAILED(write_payload());
  // The size is taken rather than the position because EmbedImage writes through another handle.
  // The record must therefore be the last thing in the file, or later bytes would count as
  // payload.
  const uint64_t end = file.Size();
  if (end - start > UINT32_MAX) return SetError(IMF_WRITE_ERR);
  file.Seek(start - sizeof(uint32_t));
  RETURN_IF_FAILED(WriteValues(file, static_cast<uint32_t>(end - start)));
  // The next record is written at the current position, which the patched length has just moved
  // back.
  file.Seek(end);
  return REC_OK;
}

// For payloads whose size is known beforehand, so no seek back is needed. The length is the sum of
// sizeof, so pass plain values only: a pointer would be counted as a pointer.
template <class... Values>
RECERR WriteFixedRecord(File& file, Tag tag, const Values&... values) {
  return WriteValues(file, tag, static_cast<uint32_t>((sizeof values + ...)), values...);
}

// Position 0 of the handle is the payload's start, so offsets inside the image file count from
// there and it can be read as a file in its own right.
RECERR EmbedImage(File& file, IMF_FORMAT format, const CImage* image) {
  return ImfSaveEx(file.AtOffset(file.Tell()), format, image);
}

// Picks the format by depth. An 8-bit image with a palette goes to GIF because JPEG holds no
// palette. Other depths give nullopt, which AppendImageTag reports as IMF_NOTSUPPORTED_ERR.
std::optional<IMF_FORMAT> EmbeddedFormatOf(const CImage& image) {
  const IMF_FORMAT jpeg = img_save_JPGformat == 0 ? FF_JPG_LOSSLESS : FF_JPG_GOOD;
  switch (image.GetBitsPerPixel()) {
    case 1: return FF_TIFG4;
    case 4: return FF_TIFLZW;
    case 8: return image.IsPalette() ? FF_GIF : jpeg;
    case 24: return jpeg;
    default: return std::nullopt;
  }
}

RECERR WriteAttributes(const CPage& page, File& file) {
  RETURN_IF_FAILED(
      WriteFixedRecord(file, Tag::kMeasures, page.GetSlope(), page.GetRotation(), page.GetEnhRatePre2Ocr()));
  RETURN_IF_FAILED(WriteFixedRecord(file, Tag::kPreprocFlags, page.GetPreprocFlags(Preproc::kAll)));
  RETURN_IF_FAILED(WriteFixedRecord(file, Tag::kActualSlope, page.GetActSlope()));
  if (const PDFINFO* info = page.GetPdfInfo()) {
    RETURN_IF_FAILED(WriteRecord(file, Tag::kPdfInfo, [&] { return SavePdfInfo(file, info); }));
  }
  // The path is stored with its terminating zero and the page number after it: "a.tif" gives 6 + 4
  // = 10 bytes. ReadSourcePath relies on the number being the last four.
  const char* path = page.GetPathName();
  if (!path) return REC_OK;
  return WriteRecord(file, Tag::kSourcePath, [&]() -> RECERR {
    RETURN_IF_FAILED(file.Write(path, std::strlen(path) + 1));
    return WriteValues(file, page.GetPage());
  });
}

// ---- Reading

template <class Value>
RECERR ReadValue(File& file, Value* value) {
  // A file that ends where a value is due is damaged, so the end of file becomes a read error
  // here.
  const RECERR result = file.Read(value, sizeof *value);
  return result == FILE_EOF_ERR ? SetError(FILE_READ_ERR, file.Path()) : result;
}

// Calls `apply` at the start of each record's payload, until it answers other than REC_OK.
RECERR ForEachRecord(File& file, FunctionRef<RECERR(Tag, uint32_t length)> apply) {
  while (file.Remaining() > 0) {
    Tag tag{};
    uint32_t length = 0;
    RETURN_IF_FAILED(ReadValue(file, &tag));
    // The end tag has no length, so the loop must stop before reading one. A stream that simply
    // runs out after a whole record ends just as well.
    if (tag == Tag::kEnd) break;
    RETURN_IF_FAILED(ReadValue(file, &length));
    if (length > file.Remaining()) return SetError(FILE_READ_ERR, file.Path());
    // Taken before `apply`, which moves the position. Seeking to it afterwards lets `apply` read
    // all, part or none of the payload.
    const uint64_t end = file.Tell() + length;
    // Warnings stop the walk too; FindImageInStream uses one as its signal.
    if (const RECERR result = apply(tag, length)) return result;
    file.Seek(end);
  }
  return REC_OK;
}

// Old bits without an entry are dropped: 0x09 becomes kInverted and kSecondBookPage, while 0x24
// becomes 0.
uint32_t FlagsOfOldForm(uint32_t old_flags) {
  constexpr std::pair<uint32_t, uint32_t> kMeanings[] = {{0x01, Preproc::kInverted},
                                                         {0x02, Preproc::kFaxCorrected},
                                                         {0x08, Preproc::kSecondBookPage},
                                                         {0x10, Preproc::kFirstBookPage},
                                                         {0x40, Preproc::kOcrResOneAndHalf}};
  uint32_t flags = 0;
  for (const auto& [old_flag, flag] : kMeanings) flags |= old_flags & old_flag ? flag : 0;
  return flags;
}

// Applies the records of a stream to a page. The older forms only fill in what the page lacks.
class RecordReader {
 public:
  RecordReader(CPage& page, File& file, IMAGEINDEX slot) : page_(page), file_(file), slot_(slot) {}

  RECERR Apply(Tag tag, uint32_t length) {
    switch (tag) {
      case Tag::kOldImage: return ReadOldImage();
      case Tag::kImage:
        // Passes over the slot number that AppendImageTag wrote. The slot the caller asked for
        // decides, not the stored one.
        file_.Seek(file_.Tell() + sizeof(uint16_t));
        return ReadImage(slot_ == II_BW && !page_.GetImage(II_CURRENT) ? II_CURRENT : slot_);
      case Tag::kNoiseMap: return ReadNoiseMap();
      case Tag::kOldPdfInfo:
      case Tag::kPdfInfo:
      case Tag::kOtherPdfInfo: return ReadPdfInfo(tag);
      case Tag::kSourcePath: return ReadSourcePath(length);
      case Tag::kOldestMeasures:
      case Tag::kOldMeasures:
      case Tag::kMeasures:
      case Tag::kOldPreprocFlags:
      case Tag::kPreprocFlags:
      case Tag::kActualSlope: return ReadNumbers(tag, length);
      default: return REC_OK;
    }
  }

 private:
  // The images come back as they were written: the host's wish for converted images does not apply, and a noise map
  // is an eighth of its image, so it may be smaller than the least image the host would load.
  RECERR LoadEmbedded(ImagePtr* image) {
    const TemporaryCollection settings;
    sts_ImgBinarizationPrimaryMode = CNV_NO;
    sts_ImgMinPixX = 1;
    sts_ImgMinPixY = 1;
    return ImfLoadEx(file_.AtOffset(file_.Tell()), 0, image);
  }

  RECERR ReadImage(IMAGEINDEX slot) {
    ImagePtr image;
    RETURN_IF_FAILED(LoadEmbedded(&image));
    return ImgResult(page_.Attach(slot, std::move(image)));
  }

  // The old form has no noise map: its black-and-white image is despeckled as it is read.
  RECERR ReadOldImage() {
    // The image must be attached first, since the despeckling below works on the page's own II_BW
    // image.
    RETURN_IF_FAILED(ReadImage(slot_));
    if (slot_ != II_BW) return REC_OK;
    ImagePtr noise;
    const bool is_clean = page_.GetPreprocFlags(Preproc::kDespeckleMask) == Preproc::kNoSpecks;
    if (page_.GetDespeckle() && !page_.isTextualPdf() && !is_clean) {
      if (!page_.SeparateImage(II_BW)) return GetImgErrorCode();
      RETURN_IF_FAILED(DespeckleEx(page_.GetImage(II_BW), &noise, true, false, false));
    }
    // When despeckling was skipped, this passes null.
    return page_.SetNoiseMap(noise.release());
  }

  RECERR ReadNoiseMap() {
    ImagePtr noise;
    RETURN_IF_FAILED(LoadEmbedded(&noise));
    return page_.SetNoiseMap(noise.release());
  }

  // The record is parsed even when the page already has its information, but that information is
  // then kept.
  RECERR ReadPdfInfo(Tag tag) {
    std::shared_ptr<PDFINFO> info;
    RETURN_IF_FAILED(tag == Tag::kOldPdfInfo ? LoadPdfInfo_12(file_, &info) : LoadPdfInfo(file_, &info));
    if (!page_.isPdfInfo()) page_.SetPdfInfo(std::move(info));
    return REC_OK;
  }

  RECERR ReadSourcePath(uint32_t length) {
    int32_t number = 0;
    // Without this check the subtraction below would wrap round to a huge size. A length of
    // exactly 4 is an empty path.
    if (length < sizeof number) throw DamagedStream();
    std::string path(length - sizeof number, '\0');
    RETURN_IF_FAILED(file_.Read(path.data(), path.size()));
    RETURN_IF_FAILED(ReadValue(file_, &number));
    if (!page_.GetPathName()) page_.SetPathName(path.c_str(), number);
    return REC_OK;
  }

  // Works on a copy of the page's measures and stores it only if the payload was long enough and
  // the outcome is sound, so a bad record changes none of them. The rate is checked whichever
  // record is read.
  RECERR ReadNumbers(Tag tag, uint32_t length) {
    Bytes payload;
    RETURN_IF_FAILED(file_.ReadBytes(length, &payload));
    ByteReader reader(payload);
    StoredMeasures measures = GetStoredMeasures(page_);
    TakeNumbers(tag, reader, measures);
    if (!reader.Ok() || !AreSound(measures)) return SetError(FILE_READ_ERR, file_.Path());
    SetStoredMeasures(page_, measures);
    return REC_OK;
  }

  // Only kMeasures and kPreprocFlags overwrite; the others go through FillIn. The default case
  // serves the two old measure records, the only other tags that Apply sends here.
  void TakeNumbers(Tag tag, ByteReader& reader, StoredMeasures& measures) const {
    switch (tag) {
      case Tag::kMeasures:
        measures.slope = reader.Read<int32_t>();
        measures.rotation = reader.Read<IMG_ROTATE>();
        measures.enhancement_rate = reader.Read<float>();
        break;
      case Tag::kPreprocFlags: measures.preproc_flags = reader.Read<uint32_t>() & kFlagsMask; break;
      case Tag::kOldPreprocFlags: FillIn(measures.preproc_flags, reader.Read<uint32_t>() & kOldFlagsMask); break;
      case Tag::kActualSlope: FillIn(measures.actual_slope, reader.Read<int32_t>(), kSlopeNotMeasured); break;
      default: TakeOldMeasures(tag == Tag::kOldestMeasures, reader, measures);
    }
  }

  // The reads must follow the stored order and widths. The oldest form takes 4 + 1 + 1 = 6 bytes;
  // the later one has four-byte flags and a rate, 4 + 1 + 4 + 4 = 13.
  void TakeOldMeasures(bool oldest, ByteReader& reader, StoredMeasures& measures) const {
    FillIn(measures.slope, reader.Read<int32_t>());
    FillIn(measures.rotation, IMG_ROTATE{reader.Read<uint8_t>()}, ROT_AUTO);
    FillIn(measures.preproc_flags, FlagsOfOldForm(oldest ? reader.Read<uint8_t>() : reader.Read<uint32_t>()));
    if (oldest) return;
    // Read for every slot, so that a payload too short for it is noticed even where the rate is
    // not used.
    const float rate = reader.Read<float>();
    if (slot_ == II_BW || slot_ == II_OCR) measures.enhancement_rate = rate;
  }

  // A field equal to `unset`, zero by default, counts as lacking: a slope of 0 takes a stored 12,
  // a slope of 5 stays.
  template <class Value>
  static void FillIn(Value& field, Value value, Value unset = {}) {
    if (field == unset) field = value;
  }

  // Coordinates are multiplied and divided by the rate.
  static bool AreSound(const StoredMeasures& measures) {
    // Zero, negative rates and NaN fail the comparison as well.
    constexpr float kWildestRate = 1024;
    return measures.enhancement_rate >= 1 / kWildestRate && measures.enhancement_rate <= kWildestRate;
  }

  CPage& page_;
  File& file_;
  IMAGEINDEX slot_;
};

}  // namespace

// A save that fails leaves the earlier file as it was.
RECERR CPage::Save(IMAGEINDEX ii, const char* path) {
  FileReplacement file;
  RETURN_IF_FAILED(file.Open(path));
  RETURN_IF_FAILED(SaveEx(ii, file.Output()));
  return file.Commit();
}

// The stream starts at the file's current position, but LoadEx seeks to 0, so hand over a file or
// handle positioned at its start. The slot and the image are checked before anything is written.
RECERR CPage::SaveEx(IMAGEINDEX ii, File& file) {
  Trace(LogModule::kPage, "iiImg=%i, hFile=%p", ii, &file);
  RETURN_IF_FAILED(CheckSlot(ii));
  if (!GetImage(ii)) {
    LogError(LogModule::kPage, "Image (%d) not found.\n", ii);
    return SetError(IMG_NOIMAGE_ERR);
  }
  img_saveex_start = Now();
  return Logged("CPage::SaveEx RECERR exception\n", "CPage::SaveEx exception\n", [&]() -> RECERR {
    RETURN_IF_FAILED(WriteValues(file, kMagic));
    RETURN_IF_FAILED(AppendImageTag(ii, file));
    if (const CImage* noise = ii == II_BW ? GetNoiseMap() : nullptr) {
      RETURN_IF_FAILED(WriteRecord(file, Tag::kNoiseMap, [&] { return EmbedImage(file, FF_TIFLZW, noise); }));
    }
    RETURN_IF_FAILED(WriteAttributes(*this, file));
    RETURN_IF_FAILED(WriteValues(file, Tag::kEnd));
    img_saveex_end = Now();
    return REC_OK;
  });
}

// An empty slot is no error and writes nothing. An unsupported depth is refused before the record
// is begun.
RECERR CPage::AppendImageTag(IMAGEINDEX ii, File& file) {
  const CImage* image = GetImage(ii);
  if (!image) return REC_OK;
  return Logged("CPage::AppendImageTag RECERR exception\n", "CPage::AppendImageTag exception\n", [&]() -> RECERR {
    const std::optional<IMF_FORMAT> format = EmbeddedFormatOf(*image);
    if (!format) return SetError(IMF_NOTSUPPORTED_ERR);
    return WriteRecord(file, Tag::kImage, [&]() -> RECERR {
      RETURN_IF_FAILED(WriteValues(file, static_cast<uint16_t>(ii)));
      return EmbedImage(file, *format, image);
    });
  });
}

RECERR CPage::Load(const char* path, int page, IMAGEINDEX ii) {
  File file;
  RETURN_IF_FAILED(file.Open(path, OpenMode::kRead));
  return LoadEx(file, page, ii);
}

RECERR CPage::LoadEx(File& file, int page, IMAGEINDEX ii) {
  Trace(LogModule::kPage, "hfile=%p, npage=%i, iiImg=%i", &file, page, ii);
  RETURN_IF_FAILED(CheckSlot(ii));
  img_loadex_start = Now();
  return Logged("CPage::LoadEx RECERR exception\n", "CPage::LoadEx exception\n", [&]() -> RECERR {
    std::array<char, 4> magic{};
    file.Seek(0);
    RETURN_IF_FAILED(ReadValue(file, &magic));
    if (magic != kMagic) {
      ImagePtr image;
      RETURN_IF_FAILED(ImfLoadEx(file, page, &image));
      return ImgResult(Attach(ii, std::move(image)));
    }
    const ScopeExit stamp([] { img_loadex_end = Now(); });
    // A stream holds a single page, so only 0 or a negative number is accepted.
    if (page > 0) return SetError(API_PARAMETER_ERR);
    RecordReader reader(*this, file, ii);
    // Records take effect as they are read: after a failure the page keeps what the earlier ones
    // brought.
    return ForEachRecord(file, [&](Tag tag, uint32_t length) { return reader.Apply(tag, length); });
  });
}

RECERR FindImageInStream(const File& file, File* image_file) {
  // A warning serves as the stop signal because it is neither REC_OK, which continues the walk,
  // nor a failure, which means a damaged stream.
  constexpr RECERR kFound = IMG_NOMORE_WARN;
  // A handle of its own does the reading, since `file` is const.
  File stream = file.AtOffset(0);
  std::array<char, 4> magic{};
  if (Failed(ReadValue(stream, &magic))) return SetError(IMF_READ_ERR);
  *image_file = file.AtOffset(0);
  if (magic != kMagic) return REC_OK;
  // The first image record wins. In a stream from SaveEx its file starts at 4 + 2 + 4 + 2 = 12:
  // magic, tag, length, slot number. The old form has no slot number to pass over.
  const RECERR result = ForEachRecord(stream, [&](Tag tag, uint32_t) -> RECERR {
    if (tag != Tag::kOldImage && tag != Tag::kImage) return REC_OK;
    *image_file = stream.AtOffset(stream.Tell() + (tag == Tag::kImage ? sizeof(uint16_t) : 0));
    return kFound;
  });
  // A walk that ends with REC_OK met no image record, and that is reported as a wrong file type.
  return result == kFound ? REC_OK : SetError(Failed(result) ? IMF_READ_ERR : IMF_FILETYPE_ERR);
}

}  // namespace velmora
