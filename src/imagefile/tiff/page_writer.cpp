/*
 * Appends a page as a directory, the values too long for its entries, and then the pixel data. The
 * fields are gathered in memory, and the data goes to the file behind a gap kept for them. Lines
 * take the path Begin, StartCompression, WriteLines, End; data already compressed takes Begin,
 * WriteData, End; Copy does a whole page alone. Both End and Copy finish in Link, which fills the
 * gap and ties the page to the chain. The gap fits only if no field is added or changes its length
 * after it was measured.
 */
#include "imagefile/tiff/page_writer.h"

#include "imagefile/format_classes.h"

namespace velmora::tiff {
namespace {

using enum FieldType;

constexpr size_t kFlushBytes = 1 << 16;
constexpr uint32_t kHeaderBytes = 8;

// T.4 data with and without 2D coding share one code; the kT4Options entry set by DescribePage
// tells them apart.
uint32_t CompressionOf(IMF_FORMAT format) {
  switch (format) {
    case FF_TIFPB: return kPackBits;
    case FF_TIFHU: return kHuffman;
    case FF_TIFG31:
    case FF_TIFG32: return kT4;
    case FF_TIFG4: return kT6;
    case FF_TIFLZW: return kLzw;
    case FF_TIFJPGNEW: return kJpeg;
    default: return kNone;
  }
}

// For one bit the test is a range, so it depends on the order of the enumerators from FF_TIFNO to
// FF_TIFLZW.
bool CanWrite(IMF_FORMAT format, int bits) {
  if (bits == 1) return format >= FF_TIFNO && format <= FF_TIFLZW;
  return (bits == 4 || bits == 8 || bits == 24) &&
         (format == FF_TIFNO || format == FF_TIFPB || format == FF_TIFLZW || format == FF_TIFJPGNEW);
}

// Inverts RotationOfOrientation by trying the values 1 to 8. The lowest match wins, and a rotation
// without a match is stored as 1.
uint32_t OrientationOf(IMG_ROTATE rotation) {
  constexpr int kLastOrientation = 8;
  for (int orientation = 1; orientation <= kLastOrientation; ++orientation) {
    if (RotationOfOrientation(orientation) == rotation) return orientation;
  }
  return 1;
}

}  // namespace

// Sets chain_, start_ and old_size_. The requested byte order counts only for an empty file;
// otherwise the page must follow the order that the file already has.
RECERR PageWriter::FindEnd(bool append, std::endian order_of_new_file) {
  const uint64_t size = file_.hFile.Size();
  if (size != 0 && !append) return Refuse(IMF_NOTEMPTY_ERR, "File is not empty!");
  if (size != 0 && (Failed(chain_.Read(file_.hFile)) || !chain_.closed))
    return Refuse(IMF_READ_ERR, "SeekLastTIFIFD failed!");
  // Set only after the refusals, so that Abandon leaves a refused file alone. For a new file it is
  // 0, and Abandon then removes the header as well.
  old_size_ = start_ = size;
  if (size != 0) return REC_OK;
  ByteWriter header(order_of_new_file);
  header.WriteBytes(BytesOf(std::string_view(order_of_new_file == std::endian::big ? "MM" : "II")));
  header.Write(kIdentifier);
  // The offset of the first directory stays zero until Link fills it in.
  header.Write(uint32_t{0});
  if (Failed(WriteAt(file_.hFile, 0, header.Data()))) return Refuse(IMF_WRITE_ERR, "imfWrite failed for TIFF header!");
  start_ = kHeaderBytes;
  // Reading the new header back gives chain_ the byte order that DirectoryBytes writes in.
  return chain_.Read(file_.hFile);
}

RECERR PageWriter::Begin(const tagIMAGE& description, bool append, IMF_FORMAT format) {
  if (!CanWrite(format, description.bits_per_pixel)) {
    return Refuse(IMF_NOTSUPPORTED_ERR, "Color compression (%i) is not supported!", static_cast<int>(format));
  }
  // The sides are compared as unsigned numbers, so a negative one counts as at least 2^31.
  if (std::max<uint32_t>(description.size.cx, description.size.cy) > kLongestSide) return IMG_SIZE_ERR;
  RETURN_IF_FAILED(FindEnd(append, std::endian::little));
  format_ = format;
  DescribePage(description);
  // The placeholders already have their final length, so this size holds for the finished
  // directory. An uncompressed one-bit page without a description has 15 fields: 2 + 15 * 12 + 4
  // bytes of table and 16 bytes for the two resolutions make 202, and in a new file the data
  // starts at 8 + 202 = 210.
  data_start_ = end_ = start_ + DirectoryBytes().size();
  return REC_OK;
}

void PageWriter::DescribePage(const tagIMAGE& description) {
  const bool jpeg = format_ == FF_TIFJPGNEW;
  const uint32_t bits = description.bits_per_pixel;
  const bool has_palette = file_.IsPalette() && (bits == 4 || bits == 8);
  // JPEG data has no palette, so such a page is declared as three colour samples and gets no
  // colour map below.
  const bool rgb = bits == 24 || (jpeg && has_palette);
  uint32_t photometric = bits == 1 ? file_.nBWPhotometric : uint32_t{has_palette ? kPalette : kBlackIsZero};
  if (rgb) photometric = jpeg ? kYCbCr : kRgb;
  const auto height = static_cast<uint32_t>(description.size.cy);

  Set(kNewSubfileType, kLong, {0});
  Set(kImageWidth, kShort, {static_cast<uint32_t>(description.size.cx)});
  Set(kImageLength, kShort, {height});
  // A JPEG page has 8 bits per sample even if the image has 4 bits per pixel.
  Set(kBitsPerSample, kShort, std::vector<uint32_t>(rgb ? 3 : 1, rgb || jpeg ? 8 : bits));
  Set(kCompression, kShort, {CompressionOf(format_)});
  Set(kPhotometric, kShort, {photometric});
  Set(kFillOrder, kShort, {CODEC_MSB_FIRST});
  Set(kStripOffsets, kLong, {0});
  Set(kOrientation, kShort, {OrientationOf(file_.nStreamRotation)});
  Set(kSamplesPerPixel, kShort, {rgb ? 3u : 1u});
  Set(kRowsPerStrip, kShort, {height});
  Set(kStripByteCounts, kLong, {0});
  Set(kXResolution, kRational, {static_cast<uint32_t>(description.resolution.cx), 1});
  Set(kYResolution, kRational, {static_cast<uint32_t>(description.resolution.cy), 1});
  // The options belong to T.4 data: on a page of any other compression other readers warn of the entry.
  if (format_ == FF_TIFG31 || format_ == FF_TIFG32) {
    Set(kT4Options, kLong,
        {uint32_t{CCITT_OPTION_ALIGNED_EOL} | (format_ == FF_TIFG32 ? uint32_t{CCITT_OPTION_2D} : 0)});
  }
  Set(kResolutionUnit, kShort, {kInch});
  if (const std::string& text = file_.pDescription; !text.empty()) {
    // The closing zero byte is part of an ASCII value, hence the + 1. A char that is widened with
    // its sign is cut back to its byte in DirectoryBytes.
    Set(kImageDescription, kAscii, std::vector<uint32_t>(text.c_str(), text.c_str() + text.size() + 1));
  }
  if (photometric != kPalette) return;
  // As many colours as the index size can name, each scaled to the full 16 bits, so that other readers see the
  // brightest value as brightest.
  const size_t colours = size_t{1} << bits;
  std::vector<uint32_t> map(3 * colours);
  // The map holds all reds, then all greens, then all blues, while the palette holds triples. With
  // 16 colours, entry 17 reads palette byte 17 % 16 * 3 + 17 / 16 = 4, the green of colour 1. The
  // factor is 257, which takes 255 to 65535.
  for (size_t i = 0; i < map.size(); ++i)
    map[i] = file_.pPalette[i % colours * 3 + i / colours] * (UINT16_MAX / UINT8_MAX);
  Set(kColorMap, kShort, std::move(map));
}

// Keeps fields_ sorted by tag, as TIFF demands of a directory, with one entry for each tag. A
// second call replaces the first, which is how placeholders get their final values.
void PageWriter::Set(uint16_t tag, FieldType type, std::vector<uint32_t> values) {
  auto place = std::ranges::lower_bound(fields_, tag, {}, &Field::tag);
  if (place == fields_.end() || place->tag != tag) place = fields_.emplace(place);
  *place = {tag, type, std::move(values)};
}

Bytes PageWriter::DirectoryBytes() const {
  ByteWriter table(chain_.order), values;
  // Values that do not fit into their entry follow the count, the entries and the link to the next
  // directory. Their offsets count from the start of the file, so start_ must be final before this
  // runs.
  const uint64_t values_start = start_ + sizeof(uint16_t) + fields_.size() * IfdEntry::kSize + sizeof(uint32_t);
  table.Write(static_cast<uint16_t>(fields_.size()));
  for (const Field& field : fields_) {
    const size_t element_size = ElementSize(field.type);
    ByteWriter data(chain_.order);
    for (const uint32_t value : field.values) {
      if (element_size == 1) data.Write(static_cast<uint8_t>(value));
      if (element_size == 2) data.Write(static_cast<uint16_t>(value));
      if (element_size >= 4) data.Write(value);
    }
    table.Write(field.tag);
    table.Write(field.type);
    // The count is in elements, not in stored numbers: a rational is two numbers, 8 bytes, and
    // counts as one.
    table.Write(static_cast<uint32_t>(data.Size() / element_size));
    // Short values stand in the offset's place, at its left end in either byte order, so the zeros
    // come after them.
    if (data.Size() <= IfdEntry::kInlineBytes) {
      table.WriteBytes(data.Data());
      table.WriteZeros(IfdEntry::kInlineBytes - data.Size());
    } else {
      table.Write(static_cast<uint32_t>(values_start + values.Size()));
      values.WriteBytes(data.Data());
    }
  }
  // No next directory: this page becomes the last of the chain.
  table.Write(uint32_t{0});
  table.WriteBytes(values.Data());
  return table.Release();
}

RECERR PageWriter::StartCompression(tagIMAGE* description, IMF_FORMAT jpeg_format) {
  if (format_ == FF_TIFNO) return REC_OK;
  if (format_ == FF_TIFJPGNEW) {
    jpeg_ = NewJpegFile();
    // The JPEG writer works on the same file, shifted to the start of the data, so its output
    // bypasses pending_ and does not move end_.
    jpeg_->hFile = file_.hFile.AtOffset(data_start_);
    jpeg_->pPalette = file_.pPalette;
    return jpeg_->WriteImHeader(description, false, jpeg_format);
  }
  CODEC_INFO info = format_ == FF_TIFLZW  ? LzwCodec()
                    : format_ == FF_TIFPB ? PackBitsCodec()
                                          : Group4Codec(description->size.cx);
  // The format number is passed on below as the kind of CCITT coding, so the two enumerations have
  // to agree.
  static_assert(int{FF_TIFHU} == CCITT_HUFFMAN && int{FF_TIFG32} == CCITT_WRITE_T4_2D && int{FF_TIFG4} == CCITT_T6);
  if (info.type == CODEC_CCITT) info.params.ccitt.kind = format_;
  // The codec's output gathers in pending_, from where Flush takes it to the file.
  WriteTo(&pending_, info);
  return codec_.Init(info);
}

RECERR PageWriter::WriteLines(tagIMAGE* description, const uint8_t* lines, int count) {
  if (count <= 0) return REC_OK;
  lines_ += count;
  if (lines_ > kLongestSide) return IMG_SIZE_ERR;
  if (jpeg_) return jpeg_->WriteImLines(description, lines, count, format_);
  // Only the bytes that hold pixels are stored; the padding up to bytes_per_line is left out.
  const size_t size = PackedBytes(description->size.cx, description->bits_per_pixel);
  for (int i = 0; i < count; ++i) {
    const uint8_t* line = lines + size_t{description->bytes_per_line} * i;
    if (format_ == FF_TIFNO) {
      pending_.insert(pending_.end(), line, line + size);
    } else {
      RETURN_IF_FAILED(codec_.PutData(line, size));
    }
    if (pending_.size() >= kFlushBytes) RETURN_IF_FAILED(Flush());
  }
  return REC_OK;
}

RECERR PageWriter::WriteData(ByteSpan data) {
  if (data.empty()) return REC_OK;
  RETURN_IF_FAILED(WriteAt(file_.hFile, end_, data));
  // end_ moves only after a successful write, so it marks the end of the data that is really
  // there.
  end_ += data.size();
  return REC_OK;
}

RECERR PageWriter::Flush() {
  const RECERR result = WriteData(pending_);
  pending_.clear();
  return result;
}

RECERR PageWriter::End(tagIMAGE* description) {
  if (jpeg_) {
    RETURN_IF_FAILED(jpeg_->WriteImEnd(description, format_));
    // Nothing else has moved end_ on this path, so it still equals data_start_, and the length of
    // the JPEG stream is added to it.
    end_ += jpeg_->Tell();
  }
  // The codec may still hold output and must end before the last Flush.
  RETURN_IF_FAILED(codec_.End());
  RETURN_IF_FAILED(Flush());
  // The lines received decide the height, not the one announced to Begin. Data given through
  // WriteData leaves lines_ at 0, and the announced height stays.
  if (lines_ != 0) {
    Set(kImageLength, kShort, {lines_});
    Set(kRowsPerStrip, kShort, {lines_});
  }
  Set(kStripOffsets, kLong, {static_cast<uint32_t>(data_start_)});
  Set(kStripByteCounts, kLong, {static_cast<uint32_t>(end_ - data_start_)});
  return Link();
}

RECERR PageWriter::Link() {
  // TIFF offsets have 32 bits. This test comes before the directory is written, so a number cut
  // short by the casts in End never reaches the file.
  if (end_ > UINT32_MAX || Failed(WriteAt(file_.hFile, start_, DirectoryBytes())))
    return Refuse(IMF_WRITE_ERR, "Can't write entries!");
  RETURN_IF_FAILED(chain_.WriteLink(file_.hFile, chain_.pages.size(), static_cast<uint32_t>(start_)));
  // The page now belongs to the file, and a later Abandon must not cut it off.
  old_size_ = UINT64_MAX;
  file_.Seek(end_);
  return REC_OK;
}

RECERR PageWriter::Copy(const File& source, std::endian source_order, const Directory& directory,
                        const PageLayout& page) {
  static constexpr Tag kCarried[] = {
      kNewSubfileType, kImageWidth,        kImageLength,         kBitsPerSample,    kPhotometric,
      kFillOrder,      kImageDescription,  kOrientation,         kSamplesPerPixel,  kRowsPerStrip,
      kXResolution,    kYResolution,       kPlanarConfiguration, kT4Options,        kResolutionUnit,
      kPredictor,      kColorMap,          kTileWidth,           kTileLength,       kExtraSamples,
      kJpegTables,     kYCbCrCoefficients, kYCbCrSubSampling,    kYCbCrPositioning, kReferenceBlackWhite};
  // Samples of 16 bits are stored in the byte order of their file and are copied as they are, so a
  // new file takes the order of the source and an existing one must already have it.
  RETURN_IF_FAILED(FindEnd(true, page.sample_bits == 16 ? source_order : std::endian::little));
  if (page.sample_bits == 16 && chain_.order != source_order) return IMF_NOTSUPPORTED_ERR;
  for (const Tag tag : kCarried) {
    const IfdEntry* entry = directory.Find(tag);
    if (entry && !entry->numbers.empty()) Set(tag, entry->type, entry->numbers);
    if (entry && !entry->bytes.empty()) Set(tag, entry->type, {entry->bytes.begin(), entry->bytes.end()});
  }
  Set(kCompression, kShort, {CompressionOf(page.format)});

  // Takes no more segments than the layout needs, even if the source lists more: a page of 10
  // strips with 12 offsets gives 10.
  std::vector<uint32_t> offsets(std::min<uint64_t>(page.offsets.size(), page.SegmentsInPlane() * page.Planes()));
  std::vector<uint32_t> counts = offsets;
  const auto set_tables = [&] {
    Set(page.tiled ? kTileOffsets : kStripOffsets, kLong, offsets);
    Set(page.tiled ? kTileByteCounts : kStripByteCounts, kLong, counts);
  };
  // The tables are set twice: here with zeros, to measure the directory, and after the loop with
  // the real numbers, which take the same room.
  set_tables();
  end_ = start_ + DirectoryBytes().size();
  // Past 4 GB the loop only stops; Link then refuses the page.
  for (size_t i = 0; i < offsets.size() && end_ <= UINT32_MAX; ++i) {
    const Bytes data = ReadRange(source, page.offsets[i], page.counts[i]);
    // A segment with a count of 0 is validly empty; no data for any other count means that reading
    // failed.
    if (data.empty() && page.counts[i] != 0) return IMF_READ_ERR;
    offsets[i] = static_cast<uint32_t>(end_);
    counts[i] = static_cast<uint32_t>(data.size());
    RETURN_IF_FAILED(WriteData(data));
  }
  set_tables();
  return Link();
}

void PageWriter::Abandon() {
  const SavedError keep_the_cause;
  // Without an unfinished page old_size_ is UINT64_MAX, which no file size exceeds, so nothing is
  // cut.
  if (old_size_ < file_.hFile.Size() && Failed(file_.hFile.Resize(old_size_))) {
    Trace(LogModule::kImageFile, "The unfinished page stays in the file, outside the chain.");
  }
  old_size_ = UINT64_MAX;
}

}  // namespace velmora::tiff
