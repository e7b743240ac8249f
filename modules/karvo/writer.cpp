// The writing entries of the PDF module, over qpdf: documents created from a property set, pages of pictures coded
// through the library's codecs, an invisible text layer on the words of recognised pages, encryption and metadata.
#include <zlib.h>
#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>
#include <qpdf/QUtil.hh>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "codec/codec.h"
#include "codec/jpeg2000/slope_thresholds.h"
#include "core/settings/keys/image_file.h"
#include "geometry/rect.h"
#include "image/image.h"
#include "imagefile/pdf/karvo_interface.h"
#include "imagefile/pdf/mrc_layers.h"
#include "imagefile/pdf/split_parts.h"
#include "karvo/conformance.h"
#include "karvo/incremental_update.h"
#include "karvo/invisible_letters.h"
#include "karvo/karvo_entry.h"
#include "karvo/mapped_file.h"
#include "karvo/page_units.h"
#include "karvo/qpdf_log.h"
#include "karvo/text_layer.h"
#include "page/page.h"
#include "page/page_flags.h"
#include "page/page_ref.h"
#include "pdfread/poppler_document.h"
#include "support/file.h"
#include "support/format.h"
#include "support/function_ref.h"
#include "support/log.h"
#include "support/text.h"

namespace velmora::karvo {
namespace {

// The JPEG qualities of the colour codes: minimum, good, and the five compression levels.
constexpr int kJpegMinQuality = 30, kJpegGoodQuality = 60;
constexpr int kJpegLevelQuality[5] = {85, 75, 60, 45, 30};
// The JPEG 2000 quality that codes without loss.
constexpr int kJpeg2000Lossless = 100;
constexpr int kJpeg2000LevelQuality[5] = {90, 70, 50, 35, 20};
constexpr int kJpeg2000MinQuality = 20, kJpeg2000GoodQuality = 50;
// The kind of a picture that AddCIMAGE places as a stencil in its colour.
constexpr int kSelectorKind = 1;
// The image-file formats of the mixed raster modes of the properties: least size, good, lossless, and the MRC form of
// image-on-text output.
constexpr IMF_FORMAT kMrcFormats[] = {FF_PDF_MRC_MIN, FF_PDF_MRC_GOOD, FF_PDF_MRC_LOSSLESS, FF_PDF_MRC};
// The layers are written in a scratch copy of the calling thread's settings.
constexpr int kCallersSettings = -1;
// The type of a cross-reference entry of an object kept in an object stream.
constexpr int kObjectStreamEntry = 2;
// The results of compacting a file: done (or nothing to do), or failed with the file left as it was.
constexpr int kCompacted = 0, kCompactionFailed = 1;

std::string PdfVersionText(int version) { return version >= Karvo::kPdf20 ? "2.0" : Format("1.%i", version); }

// The bytes of a picture with what the PDF filter needs to know of them.
struct CodedPicture {
  std::string data;
  std::string filter;  // empty: raw samples, which qpdf compresses
  QPDFObjectHandle parameters = QPDFObjectHandle::newNull();
  int bits_per_component = 8;
  const char* colour_space = "/DeviceRGB";
};

// Rows from the top, red first, without padding.
std::vector<uint8_t> PackedRows(const CImage& image, int bits) {
  const size_t row_bytes = PackedBytes(image.Width(), bits);
  std::vector<uint8_t> rows(row_bytes * image.Height());
  for (int y = 0; y < image.Height(); ++y) {
    const int source_row = image.IsBottomUp() ? image.Height() - 1 - y : y;
    uint8_t* target = rows.data() + row_bytes * y;
    std::memcpy(target, image.Row(source_row), row_bytes);
    if (bits == 24 && image.IsBlueFirst()) {
      for (size_t x = 0; x + 2 < row_bytes; x += 3) std::swap(target[x], target[x + 2]);
    }
  }
  return rows;
}

bool IsGrayPalette(const CImage& image) {
  if (!image.IsPalette()) return true;
  const uint8_t* palette = image.GetPaletteAddress();
  for (int i = 0; i < 256; ++i) {
    if (palette[3 * i] != i || palette[3 * i + 1] != i || palette[3 * i + 2] != i) return false;
  }
  return true;
}

RECERR Encode(const std::vector<uint8_t>& rows, const CImage& image, int bits, CODEC_INFO info, std::string* data) {
  COMP_IMAGEINFO description{.pixels = const_cast<uint8_t*>(rows.data()),
                             .width = static_cast<uint32_t>(image.Width()),
                             .lines = image.Height(),
                             .stride = static_cast<uint32_t>(PackedBytes(image.Width(), bits)),
                             .bits = static_cast<uint16_t>(bits)};
  Bytes coded;
  RETURN_IF_FAILED(CompressImage(description, info, &coded));
  data->assign(coded.begin(), coded.end());
  return REC_OK;
}

RECERR CodeG4(const std::vector<uint8_t>& rows, const CImage& image, CodedPicture* picture) {
  RETURN_IF_FAILED(Encode(rows, image, 1, Group4Codec(image.Width()), &picture->data));
  picture->filter = "/CCITTFaxDecode";
  picture->parameters =
      QPDFObjectHandle::parse(Format("<< /K -1 /Columns %i /Rows %i >>", image.Width(), image.Height()));
  return REC_OK;
}

// The JBIG2 segment types that a PDF stream must not hold, and the file header that it must not begin with.
constexpr uint8_t kEndOfPage = 49, kEndOfFile = 51;
constexpr uint8_t kJbig2FileId[8] = {0x97, 0x4A, 0x42, 0x32, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint8_t kKnownPageCount = 0x02;
constexpr uint32_t kUnknownLength = 0xFFFFFFFF;
constexpr int32_t kJbig2GenericRegion = 2;
// The stream holds one page, and a page information segment must be associated with a page: numbers start at 1.
constexpr uint32_t kJbig2StreamPage = 1;

uint32_t BigEndian(const std::string& data, size_t at, int bytes) {
  uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value = value << 8 | static_cast<uint8_t>(data[at + i]);
  return value;
}

// JBIG2 data of sequential segments as a PDF stream holds it: without a file header and without the segments that end
// a page or the file. Empty when the data are not such segments.
std::string EmbeddedJbig2(const std::string& file) {
  size_t at = 0;
  if (file.size() >= 9 && std::memcmp(file.data(), kJbig2FileId, sizeof kJbig2FileId) == 0) {
    at = 9 + ((static_cast<uint8_t>(file[8]) & kKnownPageCount) ? 0 : 4);
  }
  std::string embedded;
  while (at < file.size()) {
    const size_t start = at;
    if (at + 6 > file.size()) return {};
    const uint32_t number = BigEndian(file, at, 4);
    const uint8_t segment_flags = static_cast<uint8_t>(file[at + 4]);
    at += 5;
    uint32_t referred = static_cast<uint8_t>(file[at]) >> 5;
    if (referred == 7) {
      if (at + 4 > file.size()) return {};
      referred = BigEndian(file, at, 4) & 0x1FFFFFFF;
      at += 4 + (referred + 8) / 8;
    } else {
      at += 1;
    }
    at += referred * (number <= 256 ? 1 : number <= 65536 ? 2 : 4);
    at += (segment_flags & 0x40) ? 4 : 1;
    if (at + 4 > file.size()) return {};
    const uint32_t length = BigEndian(file, at, 4);
    at += 4;
    if (length == kUnknownLength || at + length > file.size()) return {};
    at += length;
    const uint8_t type = segment_flags & 0x3F;
    if (type != kEndOfPage && type != kEndOfFile) embedded.append(file, start, at - start);
  }
  return embedded;
}

RECERR CodeJbig2(const std::vector<uint8_t>& rows, const CImage& image, bool lossless, CodedPicture* picture) {
  CODEC_INFO info = CodecOfType(CODEC_JBIG2);
  info.params.jbig2.width = image.Width();
  info.params.jbig2.height = image.Height();
  info.params.jbig2.xRes = image.GetResolution().cx;
  info.params.jbig2.yRes = image.GetResolution().cy;
  // Pages are coded as one generic region, which loses nothing whatever was asked for.
  (void)lossless;
  info.params.jbig2.lossless = 1;
  info.params.jbig2.losslessMode = kJbig2GenericRegion;
  info.params.jbig2.organisation = 1;
  info.params.jbig2.page = kJbig2StreamPage;
  // The region is coded arithmetically rather than with MMR. Both are valid, but Poppler's JBIG2 decoder misreads MMR
  // rows that take two pass codes in a row (two black runs above a white stretch, as under descenders): it draws the
  // second run again. Poppler and jbig2dec both read the arithmetic-coded region exactly.
  info.params.jbig2.allowArith = 1;
  std::string file;
  RETURN_IF_FAILED(Encode(rows, image, 1, info, &file));
  picture->data = EmbeddedJbig2(file);
  if (picture->data.empty()) return IMF_CODEC_ERR;
  picture->filter = "/JBIG2Decode";
  return REC_OK;
}

int JpegQuality(int code) {
  // A quality that the caller set for the picture wins.
  if (const int set = sts_ImfJPGQuality; set >= 0 && set <= 100) return set;
  if (code == Karvo::kJpegMin) return kJpegMinQuality;
  if (code == Karvo::kJpegGood) return kJpegGoodQuality;
  if (code >= Karvo::kJpegLevel1 && code < Karvo::kJpegLevel1 + 5) return kJpegLevelQuality[code - Karvo::kJpegLevel1];
  return kJpegGoodQuality;
}

int Jpeg2000Quality(int code) {
  if (code == Karvo::kJpeg2000Min) return kJpeg2000MinQuality;
  if (code == Karvo::kJpeg2000Good) return kJpeg2000GoodQuality;
  if (code == Karvo::kJpeg2000Lossless) return kJpeg2000Lossless;
  if (code >= Karvo::kJpeg2000Level1 && code < Karvo::kJpeg2000Level1 + 5) {
    return kJpeg2000LevelQuality[code - Karvo::kJpeg2000Level1];
  }
  return kJpeg2000GoodQuality;
}

RECERR CodeColour(const std::vector<uint8_t>& rows, const CImage& image, int bits, int code, CodedPicture* picture) {
  picture->colour_space = bits == 8 ? "/DeviceGray" : "/DeviceRGB";
  if (code == Karvo::kJpegLossless || code == Karvo::kOtherImages || code == Karvo::kUnset) {
    // Lossless colour is kept as samples, which the writer compresses without loss.
    picture->data.assign(rows.begin(), rows.end());
    return REC_OK;
  }
  if (Karvo::IsJpeg2000Codec(code)) {
    CODEC_INFO info = CodecOfType(CODEC_JPEG2000);
    info.params.jpeg2000.width = image.Width();
    info.params.jpeg2000.height = image.Height();
    info.params.jpeg2000.bitsPerPixel = bits;
    info.params.jpeg2000.resolution = image.GetResolution().cx;
    info.params.jpeg2000.quality = Jpeg2000Quality(code);
    // A byte budget in proportion to the pixels is more than a clean page ever needs, so that every level would code
    // it alike: the quality chooses a distortion instead, which tells the levels apart on any page.
    info.params.jpeg2000.slopeMode = info.params.jpeg2000.quality != kJpeg2000Lossless;
    GetJP2KSlopeThresholds(bits == 24, &info.params.jpeg2000.slopeMin, &info.params.jpeg2000.slopeMax);
    info.params.jpeg2000.rawCodestream = 0;
    RETURN_IF_FAILED(Encode(rows, image, bits, info, &picture->data));
    picture->filter = "/JPXDecode";
    return REC_OK;
  }
  CODEC_INFO info = CodecOfType(CODEC_JPEG);
  info.params.jpeg.width = image.Width();
  info.params.jpeg.height = image.Height();
  info.params.jpeg.bitsPerPixel = bits;
  info.params.jpeg.xRes = image.GetResolution().cx;
  info.params.jpeg.yRes = image.GetResolution().cy;
  info.params.jpeg.quality = JpegQuality(code);
  RETURN_IF_FAILED(Encode(rows, image, bits, info, &picture->data));
  picture->filter = "/DCTDecode";
  return REC_OK;
}

RECERR CodePicture(const CImage& source, int code, CodedPicture* picture) {
  const CImage* image = &source;
  CImage converted;
  int bits = source.GetBitsPerPixel();
  if (bits != 1 && !(bits == 8 && IsGrayPalette(source)) && bits != 24) {
    if (!converted.ConvertImageArea(&source, 24)) return IMG_BITSPERPIXEL_ERR;
    image = &converted;
    bits = 24;
  }
  const std::vector<uint8_t> rows = PackedRows(*image, bits);
  if (bits == 1) {
    picture->bits_per_component = 1;
    picture->colour_space = "/DeviceGray";
    if (code == Karvo::kJbig2Lossless || code == Karvo::kJbig2Lossy) {
      RECERR coded = REC_OK;
      {
        // A refusal of the JBIG2 coder is no failure of the page.
        const SavedError saved;
        coded = CodeJbig2(rows, *image, code == Karvo::kJbig2Lossless, picture);
      }
      if (coded == REC_OK) return REC_OK;
      // A page that the JBIG2 coder refuses is coded as losslessly in G4.
      Trace(LogModule::kImageFile, "JBIG2 coding refused (%#x): the picture is coded in G4", coded);
    }
    return CodeG4(rows, *image, picture);
  }
  return CodeColour(rows, *image, bits, code, picture);
}

// A page that still holds the JPEG or JPEG 2000 picture that it came in, unchanged, gives that picture: coding it
// again would only lose more of it.
bool KeptPicture(const CPage& page, IMAGEINDEX ii, const CImage& image, CodedPicture* picture) {
  std::span<const uint8_t> bytes;
  COMPRESSED_IMG_INFO info{};
  TrInfo relation = TrInfo::kUnrelated;
  const STREAM_COMPRESSION kind = page.GetDataStreamCompression(ii, &relation, nullptr, nullptr, true);
  if ((kind != SC_JPEG && kind != SC_JPEG2000) || relation != TrInfo::kSame ||
      !page.GetDataStream(ii, &bytes, &info, true)) {
    return false;
  }
  const int bits = image.GetBitsPerPixel();
  if (info.Size != image.GetSize() || info.BitsPerPixel != bits || (bits != 8 && bits != 24) || bytes.empty()) {
    return false;
  }
  picture->data.assign(bytes.begin(), bytes.end());
  picture->filter = kind == SC_JPEG ? "/DCTDecode" : "/JPXDecode";
  picture->bits_per_component = 8;
  picture->colour_space = bits == 8 ? "/DeviceGray" : "/DeviceRGB";
  return true;
}

// The image of a page that is written: the one asked for, or else its current image, or else its original.
IMAGEINDEX PageImageIndex(const CPage& page, IMAGEINDEX ii) {
  if (ii >= II_BGLAYER && ii < II_SIZE && page.GetImage(ii)) return ii;
  return page.GetImage(II_CURRENT) ? II_CURRENT : II_ORIGINAL;
}

// The writer puts its own count of objects in the place of the trailer's, and writes none when the trailer has none,
// as after the repair of a file whose trailer lacked it: readers cannot find the objects of a cross-reference stream
// that tells no count. Such a trailer gets one for the writer to replace.
void GiveTrailerASize(QPDF& document) {
  QPDFObjectHandle trailer = document.getTrailer();
  if (!trailer.hasKey("/Size")) {
    trailer.replaceKey("/Size", QPDFObjectHandle::newInteger(static_cast<long long>(document.getObjectCount()) + 1));
  }
}

// Writes `document` as a whole beside `path`, with the writer options that `configure` sets, and puts it in the place
// of `path` only once it is complete, so that a failure leaves the file as it was, and what a killed process left
// beside it goes with the next file written there. The stream is flushed and closed here: qpdf does not tell a failed
// flush, as at a full disk.
template <class Configure>
RECERR WriteWhole(const std::string& path, QPDF& document, const Configure& configure) {
  FileReplacement replacement;
  RETURN_IF_FAILED(replacement.Open(path));
  const std::string& beside = replacement.Output().Path();
  std::unique_ptr<FILE, int (*)(FILE*)> output(std::fopen(beside.c_str(), "wb"), std::fclose);
  if (!output) return SetErrorEx(FILE_WRITE_ERR, errno, path);
  GiveTrailerASize(document);
  QPDFWriter writer(document);
  writer.setOutputFile(beside.c_str(), output.get(), false);
  configure(writer);
  writer.write();
  const bool flushed = std::fflush(output.get()) == 0 && std::ferror(output.get()) == 0;
  const int reason = errno;
  if (std::fclose(output.release()) != 0 || !flushed) return SetErrorEx(FILE_WRITE_ERR, flushed ? errno : reason, path);
  return replacement.Commit();
}

// Whether the file that `document` was read from ends with updates appended to it: its last cross-reference section
// points back to an earlier one.
bool HasAppendedUpdate(QPDF& document) { return document.getTrailer().hasKey("/Prev"); }

// Whether any object of `document` was read from an object stream.
bool UsesObjectStreams(QPDF& document) {
  for (const auto& [object, entry] : document.getXRefTable()) {
    if (entry.getType() == kObjectStreamEntry) return true;
  }
  return false;
}

// Whether the file holds anything: one that an opener created for the document is empty.
bool HoldsBytes(const std::string& path) {
  std::error_code unknown;
  const bool exists = std::filesystem::exists(path, unknown);
  const uintmax_t size = exists ? std::filesystem::file_size(path, unknown) : 0;
  return exists && !unknown && size > 0;
}

bool SameFile(const std::string& one, const std::string& other) {
  std::error_code unknown;
  return one == other || std::filesystem::equivalent(one, other, unknown);
}

// The document's pages as one list under the root of its page tree, each holding what it inherited, so that any run
// of them can stand as the whole tree.
std::vector<QPDFObjectHandle> FlatPages(QPDF& document) {
  document.pushInheritedAttributesToPage();
  std::vector<QPDFObjectHandle> pages = document.getAllPages();
  QPDFObjectHandle tree = document.getRoot().getKey("/Pages");
  for (QPDFObjectHandle& page : pages) page.replaceKey("/Parent", tree);
  return pages;
}

// Makes a run of the flat pages the whole page tree; the others are then written with no file.
void KeepOnly(QPDF& document, const std::vector<QPDFObjectHandle>& pages, SplitPart part) {
  QPDFObjectHandle tree = document.getRoot().getKey("/Pages");
  const auto first = pages.begin() + static_cast<ptrdiff_t>(part.first);
  const auto end = pages.begin() + static_cast<ptrdiff_t>(part.end);
  tree.replaceKey("/Kids", QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>(first, end)));
  tree.replaceKey("/Count", QPDFObjectHandle::newInteger(static_cast<long long>(part.end - part.first)));
  document.updateAllPagesCache();
}

// A document as it stands, read again as a document of its own. qpdf works a linearisation out once for a document
// and keeps it, so each file of a split is written from a copy of its own: the bytes, which the copy reads from,
// go with it. The copy keeps the streams' bytes and has no encryption, which its writer sets.
struct DetachedCopy {
  std::shared_ptr<Buffer> bytes;
  std::unique_ptr<QPDF> document;
};

DetachedCopy CopyOf(QPDF& document) {
  GiveTrailerASize(document);
  QPDFWriter writer(document);
  writer.setOutputMemory();
  writer.setPreserveEncryption(false);
  writer.setStreamDataMode(qpdf_s_preserve);
  writer.setObjectStreamMode(qpdf_o_disable);
  writer.write();
  DetachedCopy copy{writer.getBufferSharedPointer(), std::make_unique<QPDF>()};
  LogToLibrary(*copy.document);
  copy.document->processMemoryFile("part of a split", reinterpret_cast<const char*>(copy.bytes->getBuffer()),
                                   copy.bytes->getSize());
  return copy;
}

class PageGenerator;

// A document being written.
class Document final : public Karvo::APDFDocument {
 public:
  Document(std::string path, const Karvo::CProperties& properties) : path_(std::move(path)), properties_(properties) {}

  // The file's own error when an existing file cannot take pages.
  RECERR Open();
  Karvo::CPDFGen* GetPageGenerator() override;
  int Close() override;
  int AddPage(int, int, int, double width, double height) override;
  void GetProperties(const Karvo::CProperties** properties) override { *properties = &properties_; }
  int WritePage(HPAGE page, IMAGEINDEX ii, int, int format, Karvo::CImageCompression* compressions) override;
  int MergeTextToPage(HPAGE* pages, IMAGEINDEX ii, const Karvo::APageOrderParams* order) override;
  int BeginTaggedDocument(int) override { return 0; }
  int EndTaggedDocument(int) override { return 0; }

  // `coded`, when given, is the picture as it is to be stored; otherwise the image is coded as the block says.
  RECERR AddPicture(const std::string& name, const CImage& image, const Karvo::CPDF_Rectangle& rect, int kind,
                    int mask_reference, const Karvo::CompressionBlock* block, int* reference, uint32_t colour,
                    const CodedPicture* coded = nullptr);
  const Karvo::CProperties& Properties() const { return properties_; }

 private:
  void FinishPage();
  RECERR CheckPagesKept(const std::string& existing, const char* password);
  // The password of the existing document in the form that the document takes.
  ProtectedText AppendPasswordFor(const std::string& existing) const;
  RECERR WriteFile();
  // With split limits the pages go to the files of the split, whose numbers start at first_part_.
  bool Splits() const { return Limits().Any(); }
  SplitLimits Limits() const { return {properties_.GetSplitMaxPages(), properties_.GetSplitMaxSize()}; }
  std::string FileToContinue(const std::string& existing);
  RECERR WriteParts(FunctionRef<void(QPDFWriter&)> configure);
  void SetInformation(const QUtil::QPDFTime& created);
  void SetEncryption(QPDFWriter& writer);
  TextLayerFonts& TextFonts();
  // The text is placed to a hundredth of a point at least.
  int TextPrecision() const { return std::clamp(properties_.GetRealPrecision(), 2, 5); }

  std::string path_;
  Karvo::CProperties properties_;
  // The file that the document continues, which qpdf reads for as long as it lives.
  std::unique_ptr<MappedFile> existing_;
  QPDF qpdf_;
  std::unique_ptr<PageGenerator> generator_;
  QPDFObjectHandle page_ = QPDFObjectHandle::newNull();
  std::string content_;
  double page_height_ = 0;
  std::vector<QPDFObjectHandle> pictures_;  // by reference, from 1
  std::unique_ptr<TextLayerFonts> fonts_;
  int picture_number_ = 0;
  bool closed_ = false;
  // Set when the page tree could not take a page: the file is then left as it was.
  bool broken_ = false;
  // Set while what is added to the file that was read can go as an update appended to it.
  std::optional<AppendPoint> update_;
  // The words laid onto each of the file's pages, by page number, since the document was opened.
  std::map<int, WordCounts> laid_;
  int first_part_ = 1;
};

class PageGenerator final : public Karvo::CPDFGen {
 public:
  explicit PageGenerator(Document& document) : document_(document) {}
  const Karvo::CProperties& Properties() const override { return document_.Properties(); }
  Document& Owner() { return document_; }

 private:
  Document& document_;
};

RECERR Document::Open() {
  generator_ = std::make_unique<PageGenerator>(*this);
  LogToLibrary(qpdf_);
  const std::string existing =
      Splits() ? FileToContinue(properties_.GetAppendFromFile()) : properties_.GetAppendFromFile();
  if (!existing.empty() && HoldsBytes(existing)) {
    const ProtectedText::Open password(AppendPasswordFor(existing));
    const char* given = password.view().empty() ? nullptr : password.c_str();
    existing_ = std::make_unique<MappedFile>(existing);
    if (existing_->Source()) {
      qpdf_.processInputSource(existing_->Source(), given);
    } else {
      qpdf_.processFile(existing.c_str(), given);
    }
    RETURN_IF_FAILED(CheckPagesKept(existing, given));
    // Pages added to a file are appended to it, so that each page costs the same, unless the whole file must be
    // written again: for another name, for a version, an encryption or a linearisation that it lacks, or to repair it.
    std::error_code different;
    const bool in_place = std::filesystem::equivalent(existing, path_, different);
    const bool can_append = in_place && !Splits() && !properties_.IsEncrypted() && !properties_.GetLinearized() &&
                            CanTakeUpdate(qpdf_, PdfVersionText(properties_.GetVersion()));
    TextFonts().AdoptFontsOf(qpdf_);
    if (can_append && !qpdf_.anyWarnings()) update_ = AppendPointOf(qpdf_);
  } else {
    qpdf_.emptyPDF();
  }
  return REC_OK;
}

// The file whose pages a split document continues. A document that continues its own name is the file of that name
// when it holds pages, which then go to the parts after those that exist; without that file, the new pages follow
// those of the last part, which is written again with them. Any other file is read as it is, and the parts start at 1.
std::string Document::FileToContinue(const std::string& existing) {
  if (existing.empty() || !SameFile(existing, path_)) return existing;
  const int on_disk = SplitPartsOnDisk(path_);
  if (HoldsBytes(existing) || on_disk == 0) {
    first_part_ = on_disk + 1;
    return existing;
  }
  first_part_ = on_disk;
  return SplitPartName(path_, on_disk);
}

// A repair of a damaged file may give a catalog whose page tree lost pages that the reader still finds, by walking the
// objects of the file: pages written into that tree would replace the file's own. Such a file is refused.
ProtectedText Document::AppendPasswordFor(const std::string& existing) const {
  if (properties_.GetAppendPassword().Empty()) return {};
  // A password given as wide text takes the form of the document's revision, which its dictionary tells unlocked.
  return properties_.GetAppendPassword(pdfread::Document::Open(existing, nullptr)->HasUnicodePasswords());
}

RECERR Document::CheckPagesKept(const std::string& existing, const char* password) {
  size_t kept = 0;
  try {
    QPDFObjectHandle tree = qpdf_.getRoot().getKey("/Pages");
    if (!tree.isDictionary() || !tree.getKey("/Kids").isArray()) {
      Trace(LogModule::kImageFile, "%s has no page tree", existing);
      return SetError(IMF_READ_ERR, existing);
    }
    kept = QPDFPageDocumentHelper(qpdf_).getAllPages().size();
  } catch (const std::exception& error) {
    Trace(LogModule::kImageFile, "The page tree of %s cannot be read: %s", existing, error.what());
    return SetError(IMF_READ_ERR, existing);
  }
  const std::unique_ptr<pdfread::Document> reader = pdfread::Document::Open(existing, password);
  const int found = reader->PageCount();
  if (found > 0 && kept < static_cast<size_t>(found)) {
    Trace(LogModule::kImageFile, "The page tree of %s holds %i of its %i pages", existing, static_cast<int>(kept),
          found);
    return SetError(IMF_READ_ERR, existing);
  }
  return REC_OK;
}

Karvo::CPDFGen* Document::GetPageGenerator() { return generator_.get(); }

int Document::AddPage(int, int, int, double width, double height) {
  if (closed_ || broken_ || width <= 0 || height <= 0) return 1;
  try {
    FinishPage();
    page_ = qpdf_.makeIndirectObject(QPDFObjectHandle::parse(
        Format("<< /Type /Page /MediaBox [0 0 %.4f %.4f] /Resources << /XObject << >> >> >>", width, height)));
    page_height_ = height;
    QPDFPageDocumentHelper(qpdf_).addPage(QPDFPageObjectHelper(page_), false);
  } catch (const std::exception& error) {
    Trace(LogModule::kImageFile, "No page can be added to %s: %s", path_, error.what());
    broken_ = true;
    page_ = QPDFObjectHandle::newNull();
    SetError(IMF_READ_ERR, path_);
    return 1;
  }
  return 0;
}

void Document::FinishPage() {
  if (page_.isNull()) return;
  page_.replaceKey("/Contents", qpdf_.newStream(content_));
  content_.clear();
  page_ = QPDFObjectHandle::newNull();
}

RECERR Document::AddPicture(const std::string& name, const CImage& image, const Karvo::CPDF_Rectangle& rect, int kind,
                            int mask_reference, const Karvo::CompressionBlock* block, int* reference, uint32_t colour,
                            const CodedPicture* coded) {
  if (page_.isNull()) return IMF_WRITE_ERR;
  const int code = block && block->compression ? block->compression->Code() : Karvo::kUnset;
  CodedPicture picture;
  if (coded) {
    picture = *coded;
  } else if (image.HasPixels()) {
    RETURN_IF_FAILED(CodePicture(image, code, &picture));
  } else {
    return IMF_WRITE_ERR;
  }
  const bool stencil = kind == kSelectorKind && image.GetBitsPerPixel() == 1;
  QPDFObjectHandle dictionary = QPDFObjectHandle::parse(
      Format("<< /Type /XObject /Subtype /Image /Width %i /Height %i >>", image.Width(), image.Height()));
  // The library's bilevel pixels have a set bit for black. The G4 and JBIG2 filters both give them back as 0, which
  // is black, and which a stencil paints.
  if (stencil) {
    dictionary.replaceKey("/ImageMask", QPDFObjectHandle::newBool(true));
  } else {
    dictionary.replaceKey("/ColorSpace", QPDFObjectHandle::newName(picture.colour_space));
    dictionary.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(picture.bits_per_component));
  }
  if (!picture.filter.empty()) {
    dictionary.replaceKey("/Filter", QPDFObjectHandle::newName(picture.filter));
    if (!picture.parameters.isNull()) dictionary.replaceKey("/DecodeParms", picture.parameters);
  }
  if (mask_reference > 0 && mask_reference <= static_cast<int>(pictures_.size()) && !stencil) {
    dictionary.replaceKey("/Mask", pictures_[mask_reference - 1]);
  }
  QPDFObjectHandle stream = qpdf_.newStream();
  const bool filtered = !picture.filter.empty();
  stream.replaceStreamData(picture.data, filtered ? dictionary.getKey("/Filter") : QPDFObjectHandle::newNull(),
                           filtered ? dictionary.getKey("/DecodeParms") : QPDFObjectHandle::newNull());
  for (const std::string& key : dictionary.getKeys()) {
    if (key != "/Filter" && key != "/DecodeParms") stream.getDict().replaceKey(key, dictionary.getKey(key));
  }
  pictures_.push_back(stream);
  const std::string resource = Format("/Im%i", ++picture_number_);
  page_.getKey("/Resources").getKey("/XObject").replaceKey(resource, stream);

  const double width = rect.right - rect.left, height = rect.top - rect.bottom;
  std::string colour_operator;
  if (stencil && colour < Karvo::kNoColour) {
    colour_operator = Format("%.4f %.4f %.4f rg ", (colour & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                             ((colour >> 16) & 0xFF) / 255.0);
  }
  content_ += Format("q %s%.4f 0 0 %.4f %.4f %.4f cm %s Do Q\n", colour_operator, width, height, rect.left, rect.bottom,
                     resource);
  if (reference) *reference = static_cast<int>(pictures_.size());
  (void)name;
  return REC_OK;
}

TextLayerFonts& Document::TextFonts() {
  if (!fonts_) {
    // A PDF/A file carries its fonts whatever was asked.
    const bool embed = !properties_.GetNoFontEmbedding() || properties_.GetPdfAKind() != 0;
    fonts_ = std::make_unique<TextLayerFonts>(qpdf_, FindTextLayerFont(properties_.GetUsableFonts()), embed);
  }
  return *fonts_;
}

int Document::WritePage(HPAGE handle, IMAGEINDEX ii, int, int, Karvo::CImageCompression* compressions) {
  const CPageRef page(handle);
  if (!page) return 1;
  ii = PageImageIndex(*page, ii);
  CImage* image = page->GetImage(ii);
  if (!image || image->Width() <= 0 || image->GetResolution().cx <= 0 || image->GetResolution().cy <= 0) return 1;
  const SIZE resolution = image->GetResolution();
  const double width = image->Width() * kPointsPerInch / resolution.cx;
  const double height = image->Height() * kPointsPerInch / resolution.cy;
  if (AddPage(0, 0, 0, width, height) != 0) return 1;
  const Karvo::CPDF_Rectangle rect{0, height, width, 0};
  const int mrc_mode = properties_.GetMRCMode();
  if (!image->HasPixels()) {
    // A page loaded without its pixels, to be read from its text layer alone, is written as its text.
  } else if (mrc_mode >= 0 && mrc_mode < static_cast<int>(std::size(kMrcFormats)) && image->GetBitsPerPixel() > 1 &&
             image == page->GetImage(II_CURRENT)) {
    // A colour page of the mixed raster formats goes as the layers that the engine separates from it.
    if (Failed(SaveMRCLayers(kCallersSettings, "image", page.Get(), nullptr, kMrcFormats[mrc_mode], rect,
                             GetPageGenerator()))) {
      return 1;
    }
  } else {
    Karvo::CImageCompression* compression =
        compressions ? &compressions[image->GetBitsPerPixel() == 1 ? 0 : 1] : nullptr;
    const Karvo::CompressionBlock block{.compression = compression};
    int reference = 0;
    if (Failed(AddPicture("image", *image, rect, 2, 0, &block, &reference, Karvo::kNoColour))) return 1;
  }
  content_ += InvisibleText(handle, ii, resolution, height, TextPrecision(), TextFonts(), page_);
  return 0;
}

// A page of a PDF as a reader shows it: its media box turned clockwise by the quarter turns of its /Rotate, which
// may be inherited from the page tree, and the matrix that takes points of the shown page, from its bottom left
// corner, to points of the unturned media box, from its own.
struct ShownPage {
  double width = 0, height = 0;
  double turn[6] = {1, 0, 0, 1, 0, 0};
};

constexpr int kDegreesPerQuarterTurn = 90;
constexpr int kQuarterTurns = 4;

ShownPage ShownPageOf(QPDFPageObjectHelper& page, const QPDFObjectHandle::Rectangle& box) {
  const double width = box.urx - box.llx, height = box.ury - box.lly;
  QPDFObjectHandle rotate = page.getAttribute("/Rotate", false);
  // A reader takes a turn that is not a whole number of quarter turns as none.
  int degrees = 0;
  if (rotate.isInteger()) {
    const long long value = rotate.getIntValue();
    if (value % kDegreesPerQuarterTurn == 0) degrees = static_cast<int>(value % 360);
  }
  switch ((degrees / kDegreesPerQuarterTurn + kQuarterTurns) % kQuarterTurns) {
    case 1:  // the left edge at the top
      return {height, width, {0, 1, -1, 0, width, 0}};
    case 2:  // upside down
      return {width, height, {-1, 0, 0, -1, width, height}};
    case 3:  // the left edge at the bottom
      return {height, width, {0, -1, 1, 0, 0, height}};
    default: return {width, height};
  }
}

int Document::MergeTextToPage(HPAGE* pages, IMAGEINDEX ii, const Karvo::APageOrderParams* order) {
  if (!pages || !order || order->GetCount() < 1) return 1;
  FinishPage();
  // Text laid onto the file's own pages changes them, which an update of the page list does not cover.
  update_.reset();
  std::vector<QPDFPageObjectHelper> all = QPDFPageDocumentHelper(qpdf_).getAllPages();
  const int number = order->GetTo(0);
  if (number < 1 || number > static_cast<int>(all.size())) return SetError(IMF_PAGENUMBER_ERR), 0;
  const CPageRef page(pages[0]);
  if (!page) return 0;
  ii = PageImageIndex(*page, ii);
  CImage* image = page->GetImage(ii);
  if (!image || image->GetResolution().cy <= 0) return 0;
  QPDFPageObjectHelper target = all[number - 1];
  const QPDFObjectHandle::Rectangle box = target.getMediaBox().getArrayAsRectangle();
  const ShownPage shown = ShownPageOf(target, box);
  const double height = shown.height;
  // The recognised page and the PDF page cover the same paper, as the page is shown: a page of no size, or one so
  // small that the picture would be finer than a resolution holds, has no place for the text.
  const std::optional<int32_t> across = DotsPerInch(image->Width(), shown.width);
  const std::optional<int32_t> down = DotsPerInch(image->Height(), height);
  if (!across || !down) return 1;
  const SIZE resolution = {*across, *down};
  // A page that carries invisible text already, such as the text layer of an earlier reading, keeps it, and gets
  // only the words that it lacks: a second layer of the same words would make every reader find them twice.
  const ProtectedText::Open password(AppendPasswordFor(properties_.GetAppendFromFile()));
  const CLetterCont invisible = InvisibleLettersOf(
      properties_.GetAppendFromFile(), password.view().empty() ? nullptr : password.c_str(), number - 1, resolution);
  WordCounts held = WordsOf(invisible.Letters());
  // The file is read as it was opened: what this document laid on the page before is not in it yet.
  WordCounts& laid = laid_[number];
  for (const auto& [word, count] : laid) held[word] += count;
  const std::string text = InvisibleText(pages[0], ii, resolution, height, TextPrecision(), TextFonts(),
                                         target.getObjectHandle(), FileText::kLeaveOut, held, &laid);
  if (text.empty()) return 0;
  // The page's own content may leave a transformation in force, as a scale or a flip that it never restores: it runs
  // inside a saved state, so that the words stand on the paper from the corner of the media box, turned as the page
  // is shown, as it was read.
  target.addPageContents(qpdf_.newStream(std::string("q\n")), true);
  const double* turn = shown.turn;
  // An unturned page keeps its content as before: only a turned one gets the turn.
  const std::string turned =
      turn[0] == 1 ? std::string()
                   : Format("%g %g %g %g %.4f %.4f cm\n", turn[0], turn[1], turn[2], turn[3], turn[4], turn[5]);
  target.addPageContents(
      qpdf_.newStream(Format("Q\nq 1 0 0 1 %.4f %.4f cm\n", box.llx, box.lly) + turned + text + "Q\n"), false);
  return 0;
}

void Document::SetInformation(const QUtil::QPDFTime& created) {
  QPDFObjectHandle trailer = qpdf_.getTrailer();
  QPDFObjectHandle info = trailer.getKey("/Info");
  if (!info.isDictionary()) {
    info = qpdf_.makeIndirectObject(QPDFObjectHandle::newDictionary());
    trailer.replaceKey("/Info", info);
  }
  const std::pair<const char*, const std::u16string*> entries[] = {
      {"/Title", &properties_.title},       {"/Author", &properties_.author},   {"/Subject", &properties_.subject},
      {"/Keywords", &properties_.keywords}, {"/Creator", &properties_.creator}, {"/Producer", &properties_.producer},
  };
  for (const auto& [key, value] : entries) {
    if (const std::u16string text = DescriptionText(*value); !text.empty()) {
      info.replaceKey(key, QPDFObjectHandle::newUnicodeString(ToUtf8(text)));
    }
  }
  info.replaceKey("/CreationDate", QPDFObjectHandle::newString(QUtil::qpdf_time_to_pdf_time(created)));
}

void Document::SetEncryption(QPDFWriter& writer) {
  if (!properties_.IsEncrypted()) return;
  const ProtectedText::Open user(properties_.GetUserPassword());
  const ProtectedText::Open owner(properties_.GetOwnerPassword());
  const auto allowed = [&](Karvo::Permission bit) { return properties_.Permitted(bit); };
  const qpdf_r3_print_e print = allowed(Karvo::kPrintHighQuality) ? qpdf_r3p_full
                                : allowed(Karvo::kPrint)          ? qpdf_r3p_low
                                                                  : qpdf_r3p_none;
  const bool accessibility = allowed(Karvo::kExtract), extract = allowed(Karvo::kCopy);
  const bool assemble = allowed(Karvo::kAssemble), annotate = allowed(Karvo::kAdd), forms = allowed(Karvo::kForms);
  const bool modify = allowed(Karvo::kModify), metadata = allowed(Karvo::kEncryptMetadata);
  const int key = properties_.GetKeyLength();
  if (properties_.GetEncryptMethod() == Karvo::kAes && key >= 32) {
    writer.setR6EncryptionParameters(user.c_str(), owner.c_str(), accessibility, extract, assemble, annotate, forms,
                                     modify, print, metadata);
  } else if (properties_.GetEncryptMethod() == Karvo::kAes) {
    writer.setR4EncryptionParametersInsecure(user.c_str(), owner.c_str(), accessibility, extract, assemble, annotate,
                                             forms, modify, print, metadata, true);
  } else if (key > 5) {
    writer.setR3EncryptionParametersInsecure(user.c_str(), owner.c_str(), accessibility, extract, assemble, annotate,
                                             forms, modify, print);
  } else {
    writer.setR2EncryptionParametersInsecure(user.c_str(), owner.c_str(), print != qpdf_r3p_none, modify, extract,
                                             annotate);
  }
}

RECERR Document::WriteFile() {
  // The information and the metadata that repeats it tell the same time.
  const QUtil::QPDFTime created = QUtil::get_current_qpdf_time();
  SetInformation(created);
  const bool compress_streams = !properties_.GetStreamCompression(0).Codes().empty();
  if (update_) return AppendUpdate(qpdf_, path_, *update_, compress_streams);
  AddConformance(qpdf_, properties_, created);
  const auto configure = [&](QPDFWriter& writer) {
    writer.setMinimumPDFVersion(PdfVersionText(properties_.GetVersion()));
    writer.setCompressStreams(compress_streams);
    const bool object_streams = properties_.GetCompressedXref() && properties_.GetVersion() >= Karvo::kPdf15;
    writer.setObjectStreamMode(object_streams ? qpdf_o_generate : qpdf_o_disable);
    SetEncryption(writer);
    if (properties_.GetLinearized()) writer.setLinearization(true);
  };
  if (Splits()) return WriteParts(configure);
  return WriteWhole(path_, qpdf_, configure);
}

RECERR Document::WriteParts(FunctionRef<void(QPDFWriter&)> configure) {
  const std::vector<QPDFObjectHandle> pages = FlatPages(qpdf_);
  // Each part is written as the whole document would be, with the encryption of a file that it continues when the
  // properties set none.
  const auto configure_part = [&](QPDFWriter& writer) {
    if (!properties_.IsEncrypted() && qpdf_.isEncrypted()) writer.copyEncryptionParameters(qpdf_);
    configure(writer);
  };
  const auto bytes_of = [&](SplitPart part) -> uint64_t {
    KeepOnly(qpdf_, pages, part);
    const DetachedCopy copy = CopyOf(qpdf_);
    QPDFWriter writer(*copy.document);
    writer.setOutputMemory();
    configure_part(writer);
    writer.write();
    return writer.getBufferSharedPointer()->getSize();
  };
  bool oversized = false;
  const std::vector<SplitPart> parts = PlanSplit(pages.size(), Limits(), bytes_of, &oversized);
  int number = first_part_;
  for (const SplitPart& part : parts) {
    KeepOnly(qpdf_, pages, part);
    const DetachedCopy copy = CopyOf(qpdf_);
    RETURN_IF_FAILED(WriteWhole(SplitPartName(path_, number++), *copy.document, configure_part));
  }
  // The pages live in the parts now: a file of the document's own name, which held them or was opened empty for
  // them, would hold them twice or hold nothing.
  if (FileExists(path_)) {
    const SavedError unrelated;
    RemoveFile(path_);
  }
  // A page that alone is larger than the limit still has a part of its own: all pages are written, one part is over.
  if (oversized) return SetError(API_SETTINGS_WARN, "a page is larger than the split size");
  return REC_OK;
}

int Document::Close() {
  if (closed_) return 0;
  closed_ = true;
  if (broken_) return 1;
  try {
    FinishPage();
    if (QPDFPageDocumentHelper(qpdf_).getAllPages().empty()) return 0;
    return Failed(WriteFile()) ? 1 : 0;
  } catch (const std::exception& error) {
    Trace(LogModule::kImageFile, "PDF writing failed: %s", error.what());
    SetError(FILE_WRITE_ERR, path_);
    return 1;
  }
}

Document* DocumentOf(Karvo::CPDFGen* generator) {
  auto* ours = dynamic_cast<PageGenerator*>(generator);
  return ours ? &ours->Owner() : nullptr;
}

}  // namespace
}  // namespace velmora::karvo

using namespace velmora;
using namespace velmora::karvo;

KARVO_ENTRY int CreatePDFCapiInstance(const char* path, Karvo::AProperties* properties, Karvo::APDFDocument** document,
                                      int* library_error) {
  if (library_error) *library_error = 0;
  auto* given = dynamic_cast<Karvo::CProperties*>(properties);
  if (!path || !given || !document) return 1;
  // A password that could not be converted would lock the document with an unknown key.
  if (given->PasswordRefused()) return 1;
  // Nor is a document written with a weaker encryption than asked for.
  if (given->EncryptionRefused()) return 1;
  // The library error is the code of the failure: the file's, or the one of its password.
  try {
    auto created = std::make_unique<karvo::Document>(path, *given);
    if (const RECERR opened = created->Open(); opened != REC_OK) {
      if (library_error) *library_error = static_cast<int>(opened);
      return 1;
    }
    *document = created.release();
    return 0;
  } catch (const QPDFExc& error) {
    Trace(LogModule::kImageFile, "PDF document refused: %s", error.what());
    if (library_error)
      *library_error = static_cast<int>(error.getErrorCode() == qpdf_e_password ? IMF_PROTECTED_ERR : IMF_READ_ERR);
    return 1;
  } catch (const std::exception& error) {
    Trace(LogModule::kImageFile, "PDF document refused: %s", error.what());
    if (library_error) *library_error = static_cast<int>(IMF_READ_ERR);
    return 1;
  }
}

// Writes a file that ends with appended updates again as one piece, with the same objects, streams and version, and
// its objects packed into object streams when the file kept any there. A file in which no update was appended, an
// encrypted or a linearised one, or one that needed repair to be read, stays as it is.
KARVO_ENTRY int CompactPDFFile(const char* path) {
  if (!path) return kCompactionFailed;
  try {
    QPDF document;
    document.setSuppressWarnings(true);
    document.processFile(path);
    if (!HasAppendedUpdate(document) || document.isEncrypted() || document.isLinearized() || document.anyWarnings()) {
      return kCompacted;
    }
    const bool object_streams = UsesObjectStreams(document);
    const RECERR written = WriteWhole(path, document, [&](QPDFWriter& writer) {
      // The streams keep their bytes: the pages' pictures and text as they were coded.
      writer.setStreamDataMode(qpdf_s_preserve);
      writer.setObjectStreamMode(object_streams ? qpdf_o_generate : qpdf_o_disable);
    });
    return written == REC_OK ? kCompacted : kCompactionFailed;
  } catch (const std::exception& error) {
    Trace(LogModule::kImageFile, "PDF compaction failed: %s", error.what());
    return kCompactionFailed;
  } catch (...) {
    return kCompactionFailed;
  }
}

// The module keeps no settings collection of its own: its pages are written in the caller's.
KARVO_ENTRY int GetPDFLIB_SID() { return -1; }

KARVO_ENTRY RECERR AddCIMAGE(int, const char* name, CImage* image, const Karvo::CPDF_Rectangle* rect, int kind,
                             int mask_reference, const Karvo::CompressionBlock* block, Karvo::CPDFGen* generator,
                             int* reference, uint32_t colour) {
  return KarvoGuarded([&] {
    karvo::Document* document = DocumentOf(generator);
    if (!document || !image || !rect) return API_PARAMETER_ERR;
    return document->AddPicture(name ? name : "", *image, *rect, kind, mask_reference, block, reference, colour);
  });
}

KARVO_ENTRY RECERR AddHPAGE(int, const char* name, HPAGE handle, IMAGEINDEX ii, const Karvo::CPDF_Rectangle* rect,
                            int kind, int mask_reference, const Karvo::CompressionBlock* block,
                            Karvo::CPDFGen* generator, int* reference, uint32_t colour) {
  return KarvoGuarded([&] {
    karvo::Document* document = DocumentOf(generator);
    const CPageRef page(handle);
    if (!document || !page || !rect) return API_PARAMETER_ERR;
    CImage* image = page->GetImage(ii);
    if (!image) return IMG_NOIMAGE_ERR;
    // The page's stream is written as it is; without one, the picture is coded from its pixels.
    CodedPicture kept;
    const bool reused = KeptPicture(*page, ii, *image, &kept);
    if (!reused && !image->HasPixels() && Failed(page->DecompressDataStream())) return IMG_NOIMAGE_ERR;
    if (!reused && !image->HasPixels()) return IMG_NOIMAGE_ERR;
    return document->AddPicture(name ? name : "", *image, *rect, kind, mask_reference, block, reference, colour,
                                reused ? &kept : nullptr);
  });
}

// Marked content is written only for tagged documents, which this module does not make.
KARVO_ENTRY RECERR AddArtifactMC(int, int, Karvo::CPDFGen* generator) { return generator ? REC_OK : API_PARAMETER_ERR; }
KARVO_ENTRY RECERR EndCurrentArtifactMC(int, Karvo::CPDFGen* generator) {
  return generator ? REC_OK : API_PARAMETER_ERR;
}

// The text layer's one font covers all of Unicode, so no language needs fonts of its own.
KARVO_ENTRY int AddDefaultLanguageFonts(Karvo::AProperties* properties, const uint8_t*, int) {
  return dynamic_cast<Karvo::CProperties*>(properties) ? 0 : 1;
}
