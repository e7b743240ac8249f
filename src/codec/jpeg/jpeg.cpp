// JPEG through libjpeg.
#include <csetjmp>
#include <cstdio>
#include <span>

// libjpeg's headers need <cstdio> before them, and in this order.
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "codec/coder.h"
#include "codec/jpeg/exif.h"
#include "support/log.h"
#include "support/settings/tree.h"

namespace velmora {
namespace {

CIntSetting use_embedded_colour_space("Kernel.Imf.TIF.UseEmbeddedJPGColorSpace", STS_HIDDEN, 1);

enum DensityUnit : uint8_t { kPerInch = 1, kPerCentimetre = 2 };

// A libjpeg object with an error handler that comes back to Attempt.
template <class Object>
class Guarded : public Object {
 public:
  explicit Guarded(void* owner) : Object{} {
    this->err = jpeg_std_error(&errors_);
    this->client_data = owner;
    errors_.output_message = LogMessage;
    errors_.error_exit = [](j_common_ptr object) {
      LogMessage(object);
      std::longjmp(static_cast<Errors*>(object->err)->recovery, 1);
    };
  }
  ~Guarded() { jpeg_destroy(reinterpret_cast<j_common_ptr>(static_cast<Object*>(this))); }

  // An error leaves `calls` by a long jump, so nothing in it may need a destructor. After one, every attempt fails.
  template <class Calls>
  bool Attempt(const Calls& calls) {
    if (failed_) return false;
    if (setjmp(errors_.recovery) == 0) {
      calls();
    } else {
      failed_ = true;
    }
    return !failed_;
  }

 private:
  struct Errors : jpeg_error_mgr {
    std::jmp_buf recovery;
  };

  static void LogMessage(j_common_ptr object) {
    char text[JMSG_LENGTH_MAX];
    object->err->format_message(object, text);
    Log(LogModule::kImageFile, LogLevel::kWarning, "%s", text);
  }

  Errors errors_;
  bool failed_ = false;
};

class CCJPGDecoder final : public LineDecoder {
 public:
  explicit CCJPGDecoder(const CODEC_INFO& info) : input_(info) {
    source_.init_source = source_.term_source = [](j_decompress_ptr) {};
    source_.fill_input_buffer = FillInput;
    source_.skip_input_data = SkipInput;
    source_.resync_to_restart = jpeg_resync_to_restart;
    monitor_.progress_monitor = LimitScans;
    jpeg_.err->emit_message = NoteMessage;
  }

  // Pixels that were made up for data that was not there or could not be read: entropy-coded data that broke off
  // inside a scan or went astray in it, or a progressive image whose later scans are missing. A file that lacks only
  // its closing marker has lost nothing.
  bool LostData() const override {
    return data_broke_off_ || (made_up_end_ && jpeg_.progressive_mode && !AllCoefficientsRefined());
  }

  RECERR Start(CODEC_INFO& info) override {
    RETURN_IF_FAILED(ReadHeader(info));
    if (!jpeg_.Attempt([&] { jpeg_start_decompress(&jpeg_); })) return IMF_CODEC_ERR;
    ReportImage(info);
    return REC_OK;
  }

  // A progressive image is decoded whole when decompression starts, which a description does not need.
  RECERR Describe(CODEC_INFO& info) override {
    RETURN_IF_FAILED(ReadHeader(info));
    if (!jpeg_.Attempt([&] { jpeg_calc_output_dimensions(&jpeg_); })) return IMF_CODEC_ERR;
    ReportImage(info);
    return REC_OK;
  }

 private:
  // A progressive image is held whole, and each scan passes over every block of the planes it holds, however few bytes
  // it has: a run of end-of-band codes covers thousands of blocks in two bytes. A small file must not ask for too much
  // memory or work. Encoders pass over each plane a handful of times; the scans of a file may pass over as many blocks
  // as that many planes of the whole image hold.
  static constexpr long kMostMemory = 1L << 30;
  static constexpr int kMostScans = 500;
  static constexpr uint64_t kMostPassesOverTheImage = 32;

  RECERR ReadHeader(CODEC_INFO& info) {
    const jpginfo& params = info.params.jpeg;
    CStsTreeNode* const exif = params.exifNode ? CStsTreeNode::CheckHandle(params.exifNode) : nullptr;
    if (!jpeg_.Attempt([&] { CreateAndReadHeader(exif != nullptr); })) return IMF_CODEC_ERR;
    for (jpeg_saved_marker_ptr marker = jpeg_.marker_list; exif && marker; marker = marker->next) {
      ReadExifSegment({marker->data, marker->data_length}, *exif);
    }
    const bool names_its_colours = jpeg_.saw_JFIF_marker || jpeg_.saw_Adobe_marker;
    if (params.colourSpace != JPEG_SPACE_UNKNOWN && params.colourSpace <= JCS_YCCK && use_embedded_colour_space &&
        !names_its_colours) {
      jpeg_.jpeg_color_space = static_cast<J_COLOR_SPACE>(params.colourSpace);
    }
    return REC_OK;
  }

  void CreateAndReadHeader(bool with_exif) {
    jpeg_create_decompress(&jpeg_);
    jpeg_.src = &source_;
    jpeg_.progress = &monitor_;
    jpeg_.mem->max_memory_to_use = kMostMemory;
    if (with_exif) jpeg_save_markers(&jpeg_, JPEG_APP0 + 1, UINT16_MAX);
    jpeg_read_header(&jpeg_, TRUE);
    in_coded_data_ = true;
  }

  void ReportImage(CODEC_INFO& info) {
    jpginfo& params = info.params.jpeg;
    GetImageInfo_after_jpeg_start_decompress(params);
    SetLineFormat(params.width, static_cast<int>(params.bitsPerPixel), info);
  }

  void GetImageInfo_after_jpeg_start_decompress(jpginfo& params) const {
    params.width = jpeg_.output_width;
    params.height = jpeg_.output_height;
    params.bitsPerPixel = 8 * jpeg_.output_components;
    params.xRes = DotsPerInch(jpeg_.X_density);
    params.yRes = DotsPerInch(jpeg_.Y_density);
    params.quality = params.codingFlags = 0;
    params.scans = jpeg_.input_scan_number;
  }

  uint32_t DotsPerInch(uint32_t density) const {
    if (jpeg_.density_unit == kPerCentimetre) return density * 254 / 100;
    return jpeg_.density_unit == kPerInch ? density : 0;
  }

  RECERR DecodeLine(uint8_t* line) override {
    if (jpeg_.output_scanline >= jpeg_.output_height) return IMG_NOMORE_WARN;
    if (!jpeg_.Attempt([&] { jpeg_read_scanlines(&jpeg_, &line, 1); })) return IMG_NOMORE_WARN;
    if (jpeg_.output_scanline == jpeg_.output_height) ReadToTheEnd();
    return REC_OK;
  }

  // A scan whose last lines came out before all of its coded data was read may have gone astray in it: what follows
  // the last line up to the closing marker is read, so that coded data left over is found. A file that goes on with
  // something else than markers or ends without its closing marker has lost nothing here, as its lines are all out.
  void ReadToTheEnd() {
    jpeg_.Attempt([&] {
      while (!jpeg_input_complete(&jpeg_) && jpeg_consume_input(&jpeg_) != JPEG_SUSPENDED) {
      }
    });
  }

  // Every coefficient of every plane has come to its last bit.
  bool AllCoefficientsRefined() const {
    if (!jpeg_.coef_bits) return false;
    for (int plane = 0; plane < jpeg_.num_components; ++plane) {
      for (int coefficient = 0; coefficient < DCTSIZE2; ++coefficient) {
        if (jpeg_.coef_bits[plane][coefficient] != 0) return false;
      }
    }
    return true;
  }

  // Warnings are logged as libjpeg would, and those that say the coded data ran short or was corrupt are remembered.
  static void NoteMessage(j_common_ptr object, int level) {
    jpeg_error_mgr& errors = *object->err;
    constexpr int kWarning = -1;
    if (level != kWarning) {
      if (errors.trace_level >= level) errors.output_message(object);
      return;
    }
    auto& self = *static_cast<CCJPGDecoder*>(object->client_data);
    if (SaysCodedDataWasLost(errors.msg_code, self.in_coded_data_)) self.data_broke_off_ = true;
    if (errors.num_warnings++ == 0) errors.output_message(object);
  }

  // Coded data that broke off before a marker, that held a code no table has, that lost its restart markers, or that
  // was left over once a scan had all its blocks: the blocks after the fault were made up or decoded from data that
  // was not theirs. Bytes between the markers before the first scan, which some writers leave, cost no pixel.
  static bool SaysCodedDataWasLost(int message, bool in_coded_data) {
    switch (message) {
      case JWRN_HIT_MARKER:
      case JWRN_HUFF_BAD_CODE:
      case JWRN_MUST_RESYNC: return true;
      case JWRN_EXTRANEOUS_DATA: return in_coded_data;
      default: return false;
    }
  }

  // Data that breaks off is given an end, so that it is decoded as far as it goes.
  static boolean FillInput(j_decompress_ptr jpeg) {
    static constexpr uint8_t kEndOfImage[] = {0xFF, JPEG_EOI};
    auto& self = *static_cast<CCJPGDecoder*>(jpeg->client_data);
    CodedInput& input = self.input_;
    input.Drop();
    ByteSpan block = input.Available();
    if (block.empty()) {
      if (!jpeg->src->next_input_byte) ERREXIT(jpeg, JERR_INPUT_EMPTY);
      WARNMS(jpeg, JWRN_JPEG_EOF);
      self.made_up_end_ = true;
      block = kEndOfImage;
    }
    jpeg->src->next_input_byte = block.data();
    jpeg->src->bytes_in_buffer = block.size();
    return TRUE;
  }

  static void SkipInput(j_decompress_ptr jpeg, long count) {
    size_t left = std::max(count, 0L);
    for (; left > jpeg->src->bytes_in_buffer; FillInput(jpeg)) left -= jpeg->src->bytes_in_buffer;
    jpeg->src->next_input_byte += left;
    jpeg->src->bytes_in_buffer -= left;
  }

  static void LimitScans(j_common_ptr object) {
    auto* jpeg = reinterpret_cast<j_decompress_ptr>(object);
    if (jpeg->input_scan_number > kMostScans) ERREXIT1(jpeg, JERR_BAD_SCAN_SCRIPT, 0);
    auto& self = *static_cast<CCJPGDecoder*>(jpeg->client_data);
    if (jpeg->input_scan_number == self.counted_scan_) return;
    self.counted_scan_ = jpeg->input_scan_number;
    for (const jpeg_component_info* plane : std::span(jpeg->cur_comp_info, jpeg->comps_in_scan)) {
      self.scan_blocks_ += uint64_t{plane->width_in_blocks} * plane->height_in_blocks;
    }
    const uint64_t image_blocks =
        uint64_t{(jpeg->image_width + DCTSIZE - 1) / DCTSIZE} * ((jpeg->image_height + DCTSIZE - 1) / DCTSIZE);
    if (self.scan_blocks_ > kMostPassesOverTheImage * image_blocks) ERREXIT1(jpeg, JERR_BAD_SCAN_SCRIPT, 0);
  }

  CodedInput input_;
  jpeg_source_mgr source_ = {};
  jpeg_progress_mgr monitor_ = {};
  int counted_scan_ = 0;
  uint64_t scan_blocks_ = 0;  // of the scans read so far, in each of their planes
  bool made_up_end_ = false;
  bool data_broke_off_ = false;
  bool in_coded_data_ = false;  // the header is read: what follows is the scans
  Guarded<jpeg_decompress_struct> jpeg_{this};
};

class CCJPGEncoder final : public Encoder {
 public:
  explicit CCJPGEncoder(const CODEC_INFO& info) : params_(info.params.jpeg), output_(info) {
    destination_.init_destination = [](j_compress_ptr jpeg) { WriteBlock(jpeg, 0); };
    destination_.empty_output_buffer = [](j_compress_ptr jpeg) { return WriteBlock(jpeg, kCodedBlockBytes); };
    destination_.term_destination = [](j_compress_ptr jpeg) {
      WriteBlock(jpeg, kCodedBlockBytes - jpeg->dest->free_in_buffer);
    };
  }

  RECERR Start() override {
    return jpeg_.Attempt([&] { StartCompressor(); }) ? REC_OK : Failure();
  }

  RECERR PutData(const uint8_t* source, uint32_t, uint32_t&) override {
    if (jpeg_.next_scanline >= jpeg_.image_height) return IMF_CODEC_ERR;
    auto* line = const_cast<uint8_t*>(source);
    return jpeg_.Attempt([&] { jpeg_write_scanlines(&jpeg_, &line, 1); }) ? REC_OK : Failure();
  }

  RECERR Finish(uint32_t&) override {
    return jpeg_.Attempt([&] { jpeg_finish_compress(&jpeg_); }) ? REC_OK : Failure();
  }

 private:
  // A coder that stopped because its output could not be written reports that.
  RECERR Failure() const { return write_failed_ ? IMF_WRITE_ERR : IMF_CODEC_ERR; }

  void StartCompressor() {
    jpeg_create_compress(&jpeg_);
    jpeg_.dest = &destination_;
    jpeg_.image_width = params_.width;
    jpeg_.image_height = params_.height;
    const uint32_t bits = params_.bitsPerPixel;
    jpeg_.input_components = bits == 8 ? 1 : bits == 24 ? 3 : 4;
    jpeg_.in_color_space = bits == 8 ? JCS_GRAYSCALE : bits == 24 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&jpeg_);
    jpeg_.density_unit = kPerInch;
    jpeg_.X_density = static_cast<uint16_t>(params_.xRes);
    jpeg_.Y_density = static_cast<uint16_t>(params_.yRes);
    jpeg_.optimize_coding = (params_.codingFlags & JPEG_OPTIMIZE_HUFFMAN) != 0;
    jpeg_set_quality(&jpeg_, static_cast<int>(params_.quality), TRUE);
    jpeg_start_compress(&jpeg_, TRUE);
  }

  static boolean WriteBlock(j_compress_ptr jpeg, size_t size) {
    auto& self = *static_cast<CCJPGEncoder*>(jpeg->client_data);
    if (!self.output_.Write({self.block_.data(), size})) {
      self.write_failed_ = true;
      ERREXIT(jpeg, JERR_FILE_WRITE);
    }
    jpeg->dest->next_output_byte = self.block_.data();
    jpeg->dest->free_in_buffer = self.block_.size();
    return TRUE;
  }

  const jpginfo params_;
  CodedOutput output_;
  std::array<uint8_t, kCodedBlockBytes> block_;
  jpeg_destination_mgr destination_ = {};
  bool write_failed_ = false;
  Guarded<jpeg_compress_struct> jpeg_{this};
};

}  // namespace

std::unique_ptr<Decoder> NewJpegDecoder(const CODEC_INFO& info) { return std::make_unique<CCJPGDecoder>(info); }
std::unique_ptr<Encoder> NewJpegEncoder(const CODEC_INFO& info) { return std::make_unique<CCJPGEncoder>(info); }

}  // namespace velmora
