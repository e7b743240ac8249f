// JPEG 2000 codestreams through OpenJPEG. Both directions hold the whole image.
#include <openjpeg.h>

#include <algorithm>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "codec/coder.h"
#include "codec/jpeg2000/boxes.h"
#include "core/settings/keys/image.h"
#include "support/log.h"

namespace velmora {
namespace {

template <auto Destroy>
struct Destroyer {
  template <class Object>
  void operator()(Object* object) const {
    Destroy(object);
  }
};
using CodecPtr = std::unique_ptr<opj_codec_t, Destroyer<opj_destroy_codec>>;
using StreamPtr = std::unique_ptr<opj_stream_t, Destroyer<opj_stream_destroy>>;
using PlanesPtr = std::unique_ptr<opj_image_t, Destroyer<opj_image_destroy>>;

constexpr size_t kStreamBufferBytes = 1 << 16;
constexpr auto kStreamFailed = static_cast<OPJ_SIZE_T>(-1);

template <class Object>
Object* Allocated(Object* object) {
  if (!object) throw std::bad_alloc();
  return object;
}

// The library's messages during an operation, under its name: warnings are logged as they come, errors once the
// operation has ended, after the line that tells that it failed.
class LibraryMessages {
 public:
  void Listen(const char* operation, opj_codec_t* codec) {
    operation_ = operation;
    opj_set_error_handler(
        codec, [](const char* text, void* self) { static_cast<LibraryMessages*>(self)->errors_.emplace_back(text); },
        this);
    opj_set_warning_handler(
        codec,
        [](const char* text, void* self) {
          const char* operation = static_cast<LibraryMessages*>(self)->operation_;
          Log(LogModule::kImageFile, LogLevel::kDetail, "JPEG 2000 warning in %s: %s", operation, text);
        },
        this);
  }

  // Gives `succeeded`.
  bool Ended(bool succeeded) {
    if (!succeeded) LogError(LogModule::kApi, "exception in %s", operation_);
    for (const std::string& text : errors_) LogError(LogModule::kApi, "JPEG 2000 error in %s: %s", operation_, text);
    errors_.clear();
    return succeeded;
  }

 private:
  const char* operation_ = "";
  std::vector<std::string> errors_;
};

// Reading a header makes the library allocate for every component of every tile, whatever data there is for them.
bool HasPlausibleTiling(ByteSpan codestream) {
  constexpr uint32_t kStartAndSizeMarkers = 0xFF4FFF51;
  constexpr double kAlwaysAllowed = 4096;
  constexpr double kLeastBytesPerPart = 4;
  ByteReader reader(codestream, std::endian::big);
  if (reader.Read<uint32_t>() != kStartAndSizeMarkers) return false;
  reader.Skip(2 * sizeof(uint16_t));
  enum Field { kRight, kBottom, kLeft, kTop, kTileWidth, kTileHeight, kTileLeft, kTileTop, kFields };
  const std::vector<uint32_t> size = reader.ReadArray<uint32_t>(kFields);
  const double components = reader.Read<uint16_t>();
  if (!reader.Ok() || size[kTileWidth] == 0 || size[kTileHeight] == 0) return false;
  const double across = (size[kRight] - size[kTileLeft] - 1) / size[kTileWidth] + 1.0;
  const double down = (size[kBottom] - size[kTileTop] - 1) / size[kTileHeight] + 1.0;
  return across * down * components <= std::max(kAlwaysAllowed, codestream.size() / kLeastBytesPerPart);
}

// Decoding sets aside room for every sample of every plane that the header describes before it reads the data: a few
// bytes may describe billions, while a blank page compresses to almost nothing, so the bytes cannot bound them. Each
// plane is held to the largest image taken, and all of them to as many such planes as a colour picture with
// transparency, or one of four inks, has.
bool WithinLargestPicture(const opj_image_t& planes) {
  constexpr uint64_t kMostPlanes = 4;
  uint64_t samples = 0;
  for (const opj_image_comp_t& plane : std::span(planes.comps, planes.numcomps)) {
    if (!WithinLargestImage(plane.w, plane.h)) return false;
    samples += uint64_t{plane.w} * plane.h;
  }
  const uint64_t largest = uint64_t(std::max(0, int{sts_ImgMaxPixX})) * uint64_t(std::max(0, int{sts_ImgMaxPixY}));
  return largest == 0 || samples <= kMostPlanes * largest;
}

constexpr uint16_t kStartOfTilePart = 0xFF90;
constexpr size_t kMarkerBytes = 2, kLengthBytes = 2, kTilePartLengthAt = 6, kTilePartHeaderBytes = 12;

uint16_t Read16(std::span<const uint8_t> codestream, size_t at) {
  return static_cast<uint16_t>(codestream[at] << 8 | codestream[at + 1]);
}

bool IsTilePartAt(std::span<const uint8_t> codestream, size_t at) {
  return at + kTilePartHeaderBytes <= codestream.size() && Read16(codestream, at) == kStartOfTilePart;
}

// A tile-part declares its length, and the library sets aside that much for its data before reading it: a few bytes
// that declare gigabytes would take them. A tile-part at `at` that declares more than the codestream holds after it is
// made to run to the codestream's end, as the last tile-part of a file cut short does. Gives its length, 0 where it
// runs to the end.
uint32_t EndTilePartWithinTheData(std::span<uint8_t> codestream, size_t at) {
  uint8_t* field = codestream.data() + at + kTilePartLengthAt;
  const uint32_t length = uint32_t{field[0]} << 24 | uint32_t{field[1]} << 16 | uint32_t{field[2]} << 8 | field[3];
  if (length <= codestream.size() - at) return length;
  std::fill_n(field, 4, uint8_t{0});
  return 0;
}

// Past bytes that are no marker segment the library looks on for the next marker that it knows, so every tile-part
// marker from `from` on is ended within the data. Tile data never holds the two bytes of that marker: a coder stuffs
// a bit after each byte of all ones there.
void EndTilePartsFoundFrom(std::span<uint8_t> codestream, size_t from) {
  for (size_t at = from; at + kTilePartHeaderBytes <= codestream.size(); ++at) {
    if (IsTilePartAt(codestream, at)) EndTilePartWithinTheData(codestream, at);
  }
}

// The marker segments that a main header may hold: those of the core coding system, of its capabilities and
// profiles, and of multiple component transforms. A segment of any other code the library does not step over by its
// length but reads through two bytes at a time for a marker that it knows, and a tile-part marker found there starts
// the tile-parts.
bool IsMainHeaderSegment(uint16_t code) {
  constexpr uint16_t kSegments[] = {0xFF50, 0xFF51, 0xFF52, 0xFF53, 0xFF55, 0xFF57, 0xFF58, 0xFF59, 0xFF5C, 0xFF5D,
                                    0xFF5E, 0xFF5F, 0xFF60, 0xFF61, 0xFF63, 0xFF64, 0xFF74, 0xFF75, 0xFF77, 0xFF78};
  return std::ranges::find(kSegments, code) != std::end(kSegments);
}

// Every tile-part of a codestream ends within its data: walked through marker segment by marker segment and tile-part
// by tile-part, and searched for where the walk meets damage or a segment that the library reads through.
void EndTilePartsWithinTheData(std::span<uint8_t> codestream) {
  constexpr uint16_t kStartOfCodestream = 0xFF4F, kEndOfCodestream = 0xFFD9;
  if (codestream.size() < kMarkerBytes || Read16(codestream, 0) != kStartOfCodestream) return;
  size_t at = kMarkerBytes;
  // The main header's marker segments, up to the first tile-part.
  while (at + kMarkerBytes + kLengthBytes <= codestream.size() && Read16(codestream, at) != kStartOfTilePart) {
    const size_t next = at + kMarkerBytes + Read16(codestream, at + kMarkerBytes);
    if (!IsMainHeaderSegment(Read16(codestream, at)) || next > codestream.size()) {
      return EndTilePartsFoundFrom(codestream, at);
    }
    at = next;
  }
  while (IsTilePartAt(codestream, at)) {
    const uint32_t length = EndTilePartWithinTheData(codestream, at);
    if (length == 0) return;  // runs to the end
    at += length;
    if (at + kMarkerBytes <= codestream.size() && Read16(codestream, at) == kEndOfCodestream) return;
  }
  if (at + kMarkerBytes <= codestream.size()) EndTilePartsFoundFrom(codestream, at);
}

StreamPtr StreamFrom(ByteReader& reader) {
  StreamPtr stream(Allocated(opj_stream_create(kStreamBufferBytes, OPJ_TRUE)));
  opj_stream_set_user_data(stream.get(), &reader, nullptr);
  opj_stream_set_user_data_length(stream.get(), reader.Remaining());
  opj_stream_set_read_function(stream.get(), [](void* buffer, OPJ_SIZE_T size, void* context) {
    auto& data = *static_cast<ByteReader*>(context);
    const ByteSpan bytes = data.Take(std::min(size, data.Remaining()));
    std::ranges::copy(bytes, static_cast<uint8_t*>(buffer));
    return bytes.empty() ? kStreamFailed : bytes.size();
  });
  opj_stream_set_skip_function(stream.get(), [](OPJ_OFF_T count, void* context) -> OPJ_OFF_T {
    auto& data = *static_cast<ByteReader*>(context);
    data.Seek(data.Position() + count);
    return data.Ok() ? count : -1;
  });
  opj_stream_set_seek_function(stream.get(), [](OPJ_OFF_T position, void* context) -> OPJ_BOOL {
    auto& data = *static_cast<ByteReader*>(context);
    data.Seek(position);
    return data.Ok();
  });
  return stream;
}

StreamPtr StreamInto(Bytes& codestream) {
  StreamPtr stream(Allocated(opj_stream_create(kStreamBufferBytes, OPJ_FALSE)));
  opj_stream_set_user_data(stream.get(), &codestream, nullptr);
  opj_stream_set_write_function(stream.get(), [](void* buffer, OPJ_SIZE_T size, void* context) {
    try {
      auto& data = *static_cast<Bytes*>(context);
      data.insert(data.end(), static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + size);
      return size;
    } catch (const std::bad_alloc&) {
      return kStreamFailed;
    }
  });
  return stream;
}

class CCJP2KDecoder final : public LineDecoder {
 public:
  explicit CCJP2KDecoder(const CODEC_INFO& info) : input_(info) {}

  RECERR Start(CODEC_INFO& info) override {
    for (ByteSpan block; !(block = input_.Available()).empty(); input_.Drop()) {
      file_.insert(file_.end(), block.begin(), block.end());
    }
    const Jp2Content content = ReadJp2Boxes(file_);
    if (!content.codestream.empty()) {
      const auto start = static_cast<size_t>(content.codestream.data() - file_.data());
      EndTilePartsWithinTheData(std::span(file_).subspan(start, content.codestream.size()));
    }
    codestream_ = content.codestream;
    if (!HasPlausibleTiling(codestream_) || !ReadHeader("GetImageInfo")) return IMF_CODEC_ERR;
    if (!WithinLargestPicture(*planes_)) return IMG_SIZE_ERR;
    components_ = IsColour() ? 3 : 1;
    only_shown_planes_ = planes_->numcomps > static_cast<uint32_t>(components_) && !HasColourTransform();
    if (!DecodeOnlyTheShownPlanes()) return IMF_CODEC_ERR;
    const opj_image_comp_t& first = planes_->comps[0];
    width_ = first.w, height_ = first.h, first_row_ = first.y0, row_step_ = first.dy;
    grid_ = {planes_->x0, planes_->y0, planes_->x1, planes_->y1};
    rows_per_strip_ = RowsPerStrip();
    CODEC_JPEG2000_INFO& params = info.params.jpeg2000;
    params.width = width_;
    params.height = height_;
    params.bitsPerPixel = 8 * components_;
    params.resolution = content.resolution;
    SetLineFormat(width_, 8 * components_, info);
    return REC_OK;
  }

 private:
  // The library holds 32 bits for every sample of every plane of the area it decodes, and a small file may describe a
  // large picture: one that would take more than this is decoded a strip of rows at a time, so that only the picture
  // itself is held whole, by whoever takes the lines. Decoding a part costs more than decoding the whole, so pages of
  // the usual sizes are decoded at once. Strips of a power of two rows keep to the blocks of the coded samples; of
  // those tried, this height took the least time.
  static constexpr uint64_t kMostDecodedBytes = uint64_t{128} << 20;
  static constexpr uint32_t kStripRows = 512;

  uint32_t RowsPerStrip() const {
    const uint64_t planes = only_shown_planes_ ? components_ : planes_->numcomps;
    const uint64_t decoded_bytes = planes * width_ * height_ * sizeof(int32_t);
    return decoded_bytes <= kMostDecodedBytes ? height_ : std::min(kStripRows, height_);
  }

  // Planes beyond those shown, such as transparency or a fourth ink, need not be decoded, but the library can undo a
  // colour transform only over all planes.
  bool HasColourTransform() const {
    opj_codestream_info_v2_t* layout = opj_get_cstr_info(codec_.get());
    const bool transformed = !layout || layout->m_default_tile_info.mct != 0;
    opj_destroy_cstr_info(&layout);
    return transformed;
  }

  bool DecodeOnlyTheShownPlanes() {
    constexpr uint32_t kShown[] = {0, 1, 2};
    return !only_shown_planes_ || opj_set_decoded_components(codec_.get(), components_, kShown, OPJ_FALSE);
  }

  // Reads the main header of the codestream anew: the library decodes one area for each reading, but where it keeps
  // the data of a picture of one tile.
  bool ReadHeader(const char* operation) {
    reader_ = ByteReader(codestream_);
    stream_ = StreamFrom(reader_);
    codec_.reset(Allocated(opj_create_decompress(OPJ_CODEC_J2K)));
    messages_.Listen(operation, codec_.get());
    return messages_.Ended(ReadMainHeader());
  }

  bool ReadMainHeader() {
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec_.get(), &parameters)) return false;
    opj_decoder_set_strict_mode(codec_.get(), OPJ_FALSE);
    opj_image_t* planes = nullptr;
    const bool read = opj_read_header(stream_.get(), codec_.get(), &planes);
    planes_.reset(planes);
    if (!read || !planes || planes->numcomps == 0) return false;
    opj_codestream_info_v2_t* layout = opj_get_cstr_info(codec_.get());
    if (!layout) return false;
    one_tile_ = layout->tw == 1 && layout->th == 1;
    opj_destroy_cstr_info(&layout);
    return true;
  }

  bool IsColour() const {
    const opj_image_comp_t* plane = planes_->comps;
    const auto like_first = [&](const opj_image_comp_t& other) {
      return other.x0 == plane->x0 && other.y0 == plane->y0 && other.w == plane->w && other.h == plane->h;
    };
    return planes_->numcomps >= 3 && like_first(plane[1]) && like_first(plane[2]);
  }

  // The library keeps the data of a picture of one tile for decoding the next area of it, but it writes outside its
  // own memory when it decodes a second area after being told to decode only some of the planes.
  bool KeepsTheTileForTheNextStrip() const { return one_tile_ && !only_shown_planes_; }

  // Decodes the rows from `top` on, as many as a strip holds.
  bool DecompressStrip(uint32_t top) {
    if (!codec_ && !(ReadHeader("DecompressImage") && DecodeOnlyTheShownPlanes())) return false;
    strip_top_ = top;
    strip_rows_ = std::min(rows_per_strip_, height_ - top);
    const auto grid_row = [&](uint32_t row) { return static_cast<int64_t>(first_row_ + row) * row_step_; };
    const int64_t bottom = std::min<int64_t>(grid_row(top + strip_rows_), grid_.bottom);
    messages_.Listen("DecompressImage", codec_.get());
    const bool whole = strip_rows_ == height_;
    const bool decoded = messages_.Ended(
        (whole || opj_set_decode_area(codec_.get(), planes_.get(), static_cast<int32_t>(grid_.left),
                                      static_cast<int32_t>(grid_row(top)), static_cast<int32_t>(grid_.right),
                                      static_cast<int32_t>(bottom))) &&
        opj_decode(codec_.get(), stream_.get(), planes_.get()));
    if (!KeepsTheTileForTheNextStrip() || !decoded) codec_.reset();
    return decoded && std::all_of(planes_->comps, planes_->comps + components_, [&](const opj_image_comp_t& plane) {
             return plane.data && plane.w == width_ && plane.h == strip_rows_;
           });
  }

  RECERR DecodeLine(uint8_t* line) override {
    if (!planes_ || y_ >= height_) return IMG_NOMORE_WARN;
    if (y_ == strip_top_ + strip_rows_ && !DecompressStrip(y_)) {
      planes_.reset();
      return IMG_NOMORE_WARN;
    }
    for (int component = 0; component < components_; ++component) StoreSamples(planes_->comps[component], line++);
    ++y_;
    return REC_OK;
  }

  // Shifts the samples of the current row to eight unsigned bits, rounding.
  void StoreSamples(const opj_image_comp_t& plane, uint8_t* target) const {
    const int32_t* samples = plane.data + size_t{width_} * (y_ - strip_top_);
    const int64_t half_range = int64_t{1} << (plane.prec - 1);
    const int64_t offset = plane.sgnd ? half_range : 0;
    for (size_t x = 0; x < width_; ++x) {
      const int64_t scaled = ((samples[x] + offset) * 256 + half_range) >> plane.prec;
      target[x * components_] = static_cast<uint8_t>(std::clamp<int64_t>(scaled, 0, 255));
    }
  }

  CodedInput input_;
  Bytes file_;
  ByteReader reader_{{}};
  StreamPtr stream_;
  ByteSpan codestream_;
  LibraryMessages messages_;
  CodecPtr codec_;  // from the reading of a header to the decoding of a strip, or of all where it keeps the tile
  bool one_tile_ = false;
  bool only_shown_planes_ = false;
  PlanesPtr planes_;
  int components_ = 1;
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  uint32_t first_row_ = 0;  // of the first plane, on the grid of its own rows
  uint32_t row_step_ = 1;   // rows of the reference grid to a row of the first plane
  struct {
    uint32_t left, top, right, bottom;
  } grid_{};  // the picture's area on the reference grid, which decoding an area narrows in the planes' description
  uint32_t strip_top_ = 0;
  uint32_t rows_per_strip_ = 0;
  uint32_t strip_rows_ = 0;
  uint32_t y_ = 0;
};

class CCJP2KEncoder final : public Encoder {
 public:
  explicit CCJP2KEncoder(const CODEC_INFO& info)
      : params_(info.params.jpeg2000), components_(params_.bitsPerPixel == 8 ? 1 : 3), output_(info) {}

  RECERR Start() override {
    opj_image_cmptparm_t plane = {};
    plane.dx = plane.dy = 1;
    plane.w = params_.width;
    plane.h = params_.height;
    plane.prec = 8;
    if (plane.w == 0 || plane.h == 0) return IMF_NOMEMORY_ERR;
    opj_image_cmptparm_t planes[] = {plane, plane, plane};
    planes_.reset(
        Allocated(opj_image_create(components_, planes, components_ == 1 ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB)));
    planes_->x1 = plane.w;
    planes_->y1 = plane.h;
    return REC_OK;
  }

  RECERR PutData(const uint8_t* line, uint32_t, uint32_t&) override {
    if (rows_ >= params_.height) return IMF_CODEC_ERR;
    for (int component = 0; component < components_; ++component) {
      int32_t* samples = planes_->comps[component].data + size_t{params_.width} * rows_;
      for (size_t x = 0; x < params_.width; ++x) samples[x] = line[x * components_ + component];
    }
    if (++rows_ < params_.height) return REC_OK;
    Bytes codestream;
    complete_ = CompressImage(codestream) &&
                (params_.rawCodestream || output_.Write(Jp2Header(params_, codestream.size()))) &&
                output_.Write(codestream);
    return complete_ ? REC_OK : IMF_CODEC_ERR;
  }

  RECERR Finish(uint32_t&) override { return complete_ ? REC_OK : IMF_CODEC_ERR; }

 private:
  static constexpr uint32_t kLossless = 100;
  static constexpr int kTileSide = 256;

  bool CompressImage(Bytes& codestream) const {
    opj_cparameters_t parameters = Parameters();
    LibraryMessages messages;
    const CodecPtr codec(Allocated(opj_create_compress(OPJ_CODEC_J2K)));
    const StreamPtr stream = StreamInto(codestream);
    messages.Listen("CompressImage", codec.get());
    return messages.Ended(opj_setup_encoder(codec.get(), &parameters, planes_.get()) &&
                          opj_start_compress(codec.get(), planes_.get(), stream.get()) &&
                          opj_encode(codec.get(), stream.get()) && opj_end_compress(codec.get(), stream.get()));
  }

  opj_cparameters_t Parameters() const {
    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    const int levels_that_fit = std::bit_width(std::min(params_.width, params_.height));
    parameters.numresolution = std::min(parameters.numresolution, levels_that_fit);
    parameters.irreversible = params_.quality != kLossless;
    parameters.tcp_mct = components_ == 3;
    parameters.tcp_numlayers = 1;
    if (params_.useTiles) {
      parameters.tile_size_on = OPJ_TRUE;
      parameters.cp_tdx = parameters.cp_tdy = kTileSide;
    }
    const bool limited = params_.quality > 0 && params_.quality < kLossless;
    if (limited && params_.slopeMode) {
      parameters.cp_fixed_quality = 1;
      parameters.tcp_distoratio[0] = SignalToNoiseTarget();
    } else {
      parameters.cp_disto_alloc = 1;
      parameters.tcp_rates[0] = limited ? CompressionRatio() : 0;
    }
    return parameters;
  }

  // OpenJPEG takes no slope threshold, but a distortion target steers the same trade. In decibels: the higher the
  // threshold, the lower the target.
  float SignalToNoiseTarget() const {
    constexpr float kReferenceSlope = 50500;
    constexpr float kReferenceTarget = 46;
    constexpr float kSlopePerDecibel = 100;
    constexpr float kLowestTarget = 15;
    const float share = static_cast<float>(kLossless - params_.quality) / kLossless;
    const float slope = params_.slopeMin + share * static_cast<float>(params_.slopeMax - params_.slopeMin);
    return std::max(kReferenceTarget - (slope - kReferenceSlope) / kSlopePerDecibel, kLowestTarget);
  }

  float CompressionRatio() const {
    constexpr double kLeastBytes = 500;
    const double pixels = static_cast<double>(params_.width) * params_.height;
    return static_cast<float>(pixels * components_ / std::max(pixels * params_.quality / 100, kLeastBytes));
  }

  const CODEC_JPEG2000_INFO params_;
  const int components_;
  CodedOutput output_;
  PlanesPtr planes_;
  uint32_t rows_ = 0;
  bool complete_ = false;
};

}  // namespace

std::unique_ptr<Decoder> NewJpeg2000Decoder(const CODEC_INFO& info) { return std::make_unique<CCJP2KDecoder>(info); }
std::unique_ptr<Encoder> NewJpeg2000Encoder(const CODEC_INFO& info) { return std::make_unique<CCJP2KEncoder>(info); }

}  // namespace velmora
