/*
 * Decodes the strips or tiles of a page row by row and hands them out as lines of packed, 8-bit or
 * RGB pixels. A LineReader keeps a Plane for each plane of the page; a Plane has its
 * SegmentDecoder open one segment after another and returns a pointer to the next raw row.
 * ReadSamples widens that row to a byte for each sample, and ConvertSamples or ReadFromAllPlanes
 * brings it to the delivered form. All state moves forward only, so lines come in order and once,
 * and a returned row pointer lasts only until the next row is asked for.
 */
#include "imagefile/tiff/line_reader.h"

#include <algorithm>

#include "codec/codec.h"
#include "codec/coder.h"
#include "imagefile/image_file.h"
#include "imagefile/line_routines.h"

namespace velmora::tiff {
namespace {

// A sample of up to 8 bits; `row` may be read one byte beyond it.
unsigned PackedSample(const uint8_t* row, size_t index, int bits) {
  // Two bytes joined to 16 bits hold a sample of up to 8 bits wherever it starts. For index 1 of 6
  // bits, bit is 6 and the shift is 16 - 6 - 6 = 4, which leaves the last two bits of the first
  // byte and the top four of the second.
  const size_t bit = index * bits;
  return (row[bit / 8] << 8 | row[bit / 8 + 1]) >> (16 - bits - bit % 8) & ((1u << bits) - 1);
}

void UndoPredictor(const PageLayout& page, std::endian order, std::span<uint8_t> row) {
  if (page.sample_bits != 16) {
    // At 8 bits a difference refers to the same colour of the pixel before, three bytes back in
    // interleaved RGB. The first pixel stands as it is.
    const size_t step = page.sample_bits == 8 ? page.SamplesInPlane() : 1;
    for (size_t i = step; i < row.size(); ++i) row[i] += row[i - step];
    return;
  }
  // Interpreter admits 16 bits only with one sample per pixel, so one running sum serves the row.
  // Little-endian FF 00 01 00 is 255 and a difference of 1, and becomes FF 00 00 01, which is 255
  // and 256.
  const size_t high = order == std::endian::big ? 0 : 1;
  unsigned sum = 0;
  for (size_t i = 0; i + 1 < row.size(); i += 2) {
    sum += row[i + high] << 8 | row[i + 1 - high];
    row[i + high] = static_cast<uint8_t>(sum >> 8);
    row[i + 1 - high] = static_cast<uint8_t>(sum);
  }
}

// Decodes the rows of one strip or tile after another.
class SegmentDecoder {
 public:
  SegmentDecoder(const File& file, std::endian order, const PageLayout& page, const JpegStreams& jpeg)
      : file_(file), order_(order), page_(page), jpeg_(jpeg) {}

  // Whatever the segment before had left unread is dropped here.
  RECERR Open(uint64_t segment) {
    if (segment >= page_.offsets.size()) return Refuse(IMF_READ_ERR, "The page has too few strips!");
    if (page_.format == FF_TIFJPGNEW) return OpenJpeg(segment);
    data_ = ReadRange(file_, page_.offsets[segment], page_.counts[segment]);
    unread_ = data_;
    if (page_.fill_order == CODEC_LSB_FIRST) ReverseBitOrder(data_);
    if (page_.format == FF_TIFNO) return REC_OK;
    // Reinit goes on with the codec as it was set up for an earlier segment, so unread_ must show
    // the new data by now. PackBits is set up anew for each segment.
    if (!codec_.IsOpen() || page_.format == FF_TIFPB) return InitDecomp();
    codec_.Reinit();
    return REC_OK;
  }

  RECERR ReadRow(std::span<uint8_t> row) {
    if (page_.format == FF_TIFNO) {
      if (unread_.size() < row.size()) {
        return Refuse(IMF_READ_ERR, "In FF_TIFNO in standard mode the xread returned with error (read %i needed %i)!",
                      unread_.size(), row.size());
      }
      std::copy_n(unread_.begin(), row.size(), row.begin());
      unread_ = unread_.subspan(row.size());
      return REC_OK;
    }
    // PackBits and LZW know nothing of pixels and are asked for bytes, the other codecs for
    // pixels. A row of 100 RGB pixels at 8 bits is 300 to LZW but 100 to JPEG.
    const bool counts_bytes = page_.format == FF_TIFPB || page_.format == FF_TIFLZW;
    uint32_t done = 0;
    const RECERR result = codec_.GetData(row.data(), counts_bytes ? row.size() : page_.segment_width, &done);
    // A result that is neither REC_OK nor a failure becomes IMF_CODEC_ERR, so that a caller
    // testing for failure stops as well.
    if (result != REC_OK)
      return Refuse(Failed(result) ? result : IMF_CODEC_ERR, "There is some kind of error: %x!", result);
    if (done == 0) return Refuse(IMF_CODEC_ERR, "In FF_TIFLZW the ret is 0!");
    if (codec_.LostData()) {
      lost_data_ = true;
      // A page too large for its rows to be made up ends where its data did.
      if (!MayBeMadeUpFreely({static_cast<int32_t>(page_.width), static_cast<int32_t>(page_.height)}))
        return Refuse(IMF_READ_ERR, "The coded data of the strip or tile broke off!");
    }
    if (page_.differenced) UndoPredictor(page_, order_, row);
    return REC_OK;
  }

  // Whether rows handed out so far were partly made up where a strip's or tile's data fell short.
  bool LostData() const { return lost_data_; }

 private:
  RECERR InitDecomp() {
    // The fax formats share the Group 4 settings; Huffman and T.4 change only what differs.
    CODEC_INFO info = Group4Codec(page_.segment_width);
    if (page_.format == FF_TIFPB) {
      info = PackBitsCodec();
    } else if (page_.format == FF_TIFLZW) {
      info = LzwCodec();
    } else if (page_.format != FF_TIFG4) {
      info.params.ccitt.kind = page_.compression == kHuffman ? CCITT_HUFFMAN : CCITT_T4;
      info.params.ccitt.options = page_.t4_options;
      info.params.ccitt.eolEveryLine = page_.compression == kT4;
      info.params.ccitt.detectEndOfPage = false;
    }
    ReadFrom(&unread_, info);
    return codec_.Init(info);
  }

  RECERR OpenJpeg(size_t segment) {
    RETURN_IF_FAILED(jpeg_.Stream(file_, page_, segment, &data_));
    unread_ = data_;
    CODEC_INFO info = CodecOfType(CODEC_JPEG);
    if (page_.SamplesInPlane() == 3)
      info.params.jpeg.colourSpace = page_.photometric == kRgb ? JPEG_SPACE_RGB : JPEG_SPACE_YCBCR;
    ReadFrom(&unread_, info);
    RETURN_IF_FAILED(codec_.Init(info));
    // Init has filled in the frame's own width and depth. The row buffer is sized by the layout,
    // so a frame of another width or number of samples cannot be read into it.
    if (info.params.jpeg.width == page_.segment_width && info.outBits == 8 * page_.SamplesInPlane()) return REC_OK;
    return Refuse(IMF_READ_ERR, "The JPEG frame does not fit its strip or tile!");
  }

  const File& file_;
  const std::endian order_;
  const PageLayout& page_;
  const JpegStreams& jpeg_;
  Bytes data_;
  // The part of data_ still to be decoded. The codec is given the address of this member, so the
  // decoder must stay where it is; LineReader holds its planes by pointer, which keeps them in
  // place.
  ByteSpan unread_;
  Decompressor codec_;
  // Open does not clear it: one short segment marks the plane for good.
  bool lost_data_ = false;
};

}  // namespace

// The rows of one plane as the file holds them. Tiles that stand side by side are decoded a band at a time.
class LineReader::Plane {
 public:
  Plane(const File& file, std::endian order, const PageLayout& page, const JpegStreams& jpeg, int index)
      : page_(page), decoder_(file, order, page, jpeg), next_segment_(index * page.SegmentsInPlane()) {}

  RECERR NextRow(const uint8_t** row) {
    const size_t row_bytes = page_.SegmentRowBytes();
    const size_t row_in_band = y_ % page_.segment_height;
    if (page_.SegmentsAcross() == 1) {
      if (row_in_band == 0) RETURN_IF_FAILED(decoder_.Open(next_segment_++));
      // With one segment across, each row overwrites the one before. The spare byte is for
      // PackedSample, which looks one byte past the last sample.
      band_.resize(row_bytes + 1);
      RETURN_IF_FAILED(decoder_.ReadRow({band_.data(), row_bytes}));
      *row = band_.data();
    } else {
      if (row_in_band == 0) RETURN_IF_FAILED(DecodeBand());
      *row = band_.data() + row_in_band * row_bytes * page_.SegmentsAcross();
    }
    ++y_;
    return REC_OK;
  }

  bool LostData() const { return decoder_.LostData(); }

 private:
  RECERR DecodeBand() {
    const size_t row_bytes = page_.SegmentRowBytes();
    const size_t across = page_.SegmentsAcross();
    // The last band ends with the page: with tiles of 64 rows and a page of 100 it has 36, and the
    // padding rows below are not decoded.
    const size_t rows = std::min(page_.segment_height, page_.height - y_);
    // The band grows with the rows that its tiles really hold, so that tiles stated far larger than their data cost
    // no more memory than what they decode to.
    band_.clear();
    for (size_t column = 0; column < across; ++column) {
      RETURN_IF_FAILED(decoder_.Open(next_segment_++));
      for (size_t y = 0; y < rows; ++y) {
        // A tile fills its own column of the band, and the tiles to its right fill the gaps later.
        // With three tiles across of 64 bytes each, row 2 of tile 1 starts at (2 * 3 + 1) * 64 =
        // 448.
        const size_t start = (y * across + column) * row_bytes;
        // Growing can move the band, so the row's address is taken only afterwards.
        GrowBand(start + row_bytes + 1, rows * across * row_bytes + 1);
        RETURN_IF_FAILED(decoder_.ReadRow({&band_[start], row_bytes}));
      }
    }
    return REC_OK;
  }

  // At least `needed` bytes, doubling towards the whole band's `full` size.
  void GrowBand(size_t needed, size_t full) {
    if (band_.size() < needed) band_.resize(std::min(full, std::max(needed, 2 * band_.size())));
  }

  const PageLayout& page_;
  SegmentDecoder decoder_;
  uint64_t next_segment_;
  uint32_t y_ = 0;
  Bytes band_;
};

LineReader::LineReader(const File& file, std::endian order, const PageLayout& page, const JpegStreams& jpeg)
    : page_(page), order_(order) {
  for (int i = 0; i < page.Planes(); ++i) planes_.push_back(std::make_unique<Plane>(file, order, page, jpeg, i));
}

// Defined here because destroying a Plane needs its full type, which the header only declares.
LineReader::~LineReader() = default;

bool LineReader::LostData() const {
  return std::ranges::any_of(planes_, [](const auto& plane) { return plane->LostData(); });
}

RECERR LineReader::Read(uint8_t* line) {
  const uint32_t plane = lines_read_++ / page_.height;
  if (plane >= (DeliversPlanes(page_) ? 3 : 1)) return IMF_READ_ERR;
  if (page_.separate_planes && !DeliversPlanes(page_)) return ReadFromAllPlanes(line);
  const uint8_t* samples = nullptr;
  // Pixels of 1 or 4 bits stay packed: 13 pixels of 1 bit take (13 + 7) / 8 = 2 bytes.
  if (const int bits = page_.DeliveredBits(); bits < 8) {
    RETURN_IF_FAILED(planes_[0]->NextRow(&samples));
    std::copy_n(samples, (size_t{page_.width} * bits + 7) / 8, line);
    return REC_OK;
  }
  RETURN_IF_FAILED(ReadSamples(*planes_[plane], &samples));
  ConvertSamples(samples, page_.SamplesInPlane(), line);
  return REC_OK;
}

// The plane's next row with a byte for each sample.
RECERR LineReader::ReadSamples(Plane& plane, const uint8_t** samples) {
  // At 8 bits the result points into the plane's band, otherwise into widened_, which the next
  // call overwrites whichever plane it is for.
  RETURN_IF_FAILED(plane.NextRow(samples));
  const int bits = page_.sample_bits;
  if (bits == 8) return REC_OK;
  const uint8_t* const row = *samples;
  const unsigned largest = page_.palette.empty() ? (1u << bits) - 1 : UINT8_MAX;  // an index is not scaled
  widened_.resize(size_t{page_.width} * page_.SamplesInPlane());
  for (size_t i = 0; i < widened_.size(); ++i) {
    // Of 16 bits the high byte is kept, which comes second in little-endian files. Smaller samples
    // are stretched to the full range: a 2-bit 2 gives 2 * 255 / 3 = 170.
    widened_[i] =
        bits == 16 ? row[2 * i + (order_ == std::endian::little)] : PackedSample(row, i, bits) * UINT8_MAX / largest;
  }
  *samples = widened_.data();
  return REC_OK;
}

RECERR LineReader::ReadFromAllPlanes(uint8_t* line) {
  const size_t count = planes_.size();
  interleaved_.resize(page_.width * count);
  for (size_t plane = 0; plane < count; ++plane) {
    const uint8_t* samples = nullptr;
    RETURN_IF_FAILED(ReadSamples(*planes_[plane], &samples));
    for (size_t x = 0; x < page_.width; ++x) interleaved_[x * count + plane] = samples[x];
  }
  if (page_.photometric != kYCbCr) {
    ConvertSamples(interleaved_.data(), page_.samples, line);
    return REC_OK;
  }
  // The JPEG decoder has seen each plane alone, as gray.
  for (size_t i = 0; i < interleaved_.size(); i += 3) {
    // The added half makes the truncating cast round, and the clamp keeps the value within what
    // the cast can convert. Y 128, Cb 128 and Cr 255 give about 306.6, 37.8 and 128.5, stored as
    // 255, 37 and 128.
    const double luma = interleaved_[i] + 0.5, blue = interleaved_[i + 1] - 128, red = interleaved_[i + 2] - 128;
    for (const double value : {luma + 1.402 * red, luma - 0.344136 * blue - 0.714136 * red, luma + 1.772 * blue}) {
      *line++ = static_cast<uint8_t>(std::clamp(value, 0.0, 255.0));
    }
  }
  return REC_OK;
}

void LineReader::ConvertSamples(const uint8_t* samples, int per_pixel, uint8_t* line) const {
  // Counts the samples taken in, not the bytes written: 100 pixels of four samples are 400 in and
  // 300 out.
  const size_t size = size_t{page_.width} * per_pixel;
  if (per_pixel == 4) {
    (page_.photometric == kCmyk ? CmykToRgb : Rgb32ToRgb24)(samples, line, size);
  } else if (per_pixel == 2) {
    Gray16ToGray8(samples, line, size);
  } else {
    std::copy_n(samples, size, line);
  }
}

}  // namespace velmora::tiff
