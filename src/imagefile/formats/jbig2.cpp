// Stand-alone JBIG2 files: an identifier, the organisation, the number of pages and the segments. Pages are read
// through the JBIG2 codec and written one at a time, a new page being appended to a sequential file.
#include <array>
#include <functional>

#include "codec/codec.h"
#include "codec/jbig2/segment.h"
#include "core/settings/keys/image_file.h"
#include "imagefile/format_classes.h"
#include "imagefile/formats/file_codec.h"
#include "imagefile/layer_switches.h"

namespace velmora {
namespace {

constexpr std::array<uint8_t, 8> kIdentifier = {0x97, 0x4A, 0x42, 0x32, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint64_t kFlagsOffset = 8;
constexpr uint64_t kPageCountOffset = 9;
constexpr uint64_t kSegmentsOffset = 13;
// Without a page count the segments follow the flags.
constexpr uint64_t kUncountedSegmentsOffset = 9;
constexpr uint8_t kSequential = 1;
constexpr uint8_t kPageCountUnknown = 2;
constexpr uint8_t kKnownFlags = kSequential | kPageCountUnknown;
// The smallest segment header: number, flags, referred-to count, page association and data length. Every page has
// at least one segment.
constexpr uint64_t kSmallestSegment = 11;
constexpr size_t kReadBlock = 4096;

class CJBIG2 final : public CIMF {
 public:
  CJBIG2() {
    nType = FT_JBIG2;
    nFormat = FF_JBIG2_LOSSLESS;
    arithmetic_ = imf_switches.jbig2_arithmetic.load() != 0;
  }

  RECERR PagesInImage(int* count) override {
    RETURN_IF_FAILED(ReadFileHeader());
    uint32_t pages = 0;
    if (!(organisation_ & kPageCountUnknown)) {
      Seek(kPageCountOffset);
      if (Failed(ReadDWord(&pages))) return IMF_READ_ERR;
    }
    // A file that does not know its pages, or says it has none, has as many as it has page information segments.
    if (pages == 0) {
      if (counted_pages_ < 0) RETURN_IF_FAILED(CountPageInformation(&counted_pages_));
      pages = static_cast<uint32_t>(counted_pages_);
    }
    const uint64_t size = hFile.Size();
    // A count that the file cannot hold would only make work for nothing.
    if (size < segments_offset_ || pages > (size - segments_offset_) / kSmallestSegment || pages > INT32_MAX) {
      return IMF_FILETYPE_ERR;
    }
    *count = static_cast<int>(pages);
    return REC_OK;
  }

  RECERR LoadImageHeader(int page, tagIMAGE* description) override {
    int pages = 0;
    RETURN_IF_FAILED(PagesInImage(&pages));
    if (page < 0 || page >= pages) return IMF_PAGENUMBER_ERR;
    // The codec decodes the whole page before it knows the page's size. A page that was described and not read is
    // still at hand, so that describing a page and then loading it decodes it once; any other page, or the same page
    // again after its lines were read, is decoded afresh.
    if (!decompressor_.IsOpen() || page != decoded_page_ || lines_read_) RETURN_IF_FAILED(DecodePage(page));
    const CODEC_JBIG2_INFO& decoded = decoded_;
    SetGeometry(decoded.width, decoded.height, 1);
    nFileLineBytes = nLineBytes = PaddedBytes(static_cast<int>(decoded.width), 1, 2);
    SetResolution(decoded.xRes, decoded.yRes);
    nFormat = decoded.lossless ? FF_JBIG2_LOSSLESS : FF_JBIG2_LOSSY;
    nPhotometric = kMinIsBlack;
    Describe(description);
    return REC_OK;
  }

  RECERR LoadImgLine(uint8_t* line, size_t size) override {
    if (size < nInvertBytes) return IMF_READ_ERR;
    lines_read_ = true;
    return decompressor_.GetData(line, nWidth) == REC_OK ? REC_OK : IMF_CODEC_ERR;
  }

  // A file's every page ends in an end-of-page segment: one whose segments stop before it was cut short.
  bool LostData() const override { return decompressor_.LostData(); }

  // A page of which no line was read stays decoded for the load that usually follows its description.
  void EndPage() override {
    if (lines_read_) ForgetPage();
  }

  RECERR WriteImHeader(tagIMAGE* description, bool append, IMF_FORMAT format) override {
    bSwapBytes = true;
    if (format != FF_JBIG2_LOSSLESS && format != FF_JBIG2_LOSSY) return IMF_FILETYPE_ERR;
    ForgetPage();
    counted_pages_ = -1;
    uint32_t page = 1;
    uint32_t first_segment = 0;
    earlier_pages_ = 0;
    if (!append || hFile.Size() == 0) {
      Seek(0);
      RETURN_IF_FAILED(Write(kIdentifier));
      RETURN_IF_FAILED(Write(&kSequential, 1));
      RETURN_IF_FAILED(WriteDWord(1));
    } else {
      uint8_t flags = 0;
      Seek(kFlagsOffset);
      if (Failed(Read(&flags, 1))) return IMF_READ_ERR;
      if (flags != kSequential) return IMF_NOTSUPPORTED_ERR;
      if (Failed(ReadDWord(&earlier_pages_))) return IMF_READ_ERR;
      uint32_t last_number = 0;
      RETURN_IF_FAILED(FindEndOfPage(earlier_pages_, &last_number));
      first_segment = last_number + 1;
      page = earlier_pages_ + 1;
      Seek(kPageCountOffset);
      RETURN_IF_FAILED(WriteDWord(page));
    }
    Seek(hFile.Size());
    CODEC_INFO info = CodecOfType(CODEC_JBIG2);
    CODEC_JBIG2_INFO& params = info.params.jbig2;
    params.width = static_cast<uint32_t>(description->size.cx);
    params.height = static_cast<uint32_t>(description->size.cy);
    params.xRes = static_cast<uint32_t>(std::max(description->resolution.cx, 0));
    params.yRes = static_cast<uint32_t>(std::max(description->resolution.cy, 0));
    const int forced = sts_nJBIG2ForceLosslessMode;
    params.lossless = format == FF_JBIG2_LOSSLESS || forced != 0;
    params.lossyMode = sts_nJBIG2LossyMode != 0 ? 1 : 0;
    const int mode = (forced != 0 ? forced : int{sts_nJBIG2DefaultLosslessMode}) - 1;
    constexpr int kModes = 3;
    params.losslessMode = mode >= 0 && mode < kModes ? mode : 0;
    // An empty area asks the codec for the page's content box, so that a white margin costs nothing.
    params.area =
        sts_bJBIG2GenRegEncIgnoreWhitePageMargin ? RECT{} : RECT{0, 0, description->size.cx, description->size.cy};
    params.allowArith = arithmetic_;
    params.organisation = kSequential;
    params.page = page;
    params.firstSegment = first_segment;
    AttachFile(*this, info);
    const RECERR result = compressor_.Init(info);
    if (Failed(result)) {
      RestorePageCount();
      return IMF_WRITE_ERR;
    }
    return REC_OK;
  }

  RECERR WriteImLines(tagIMAGE* description, const uint8_t* lines, int count, IMF_FORMAT) override {
    for (int y = 0; y < count; ++y) {
      RETURN_IF_FAILED(compressor_.PutData(lines + size_t{description->bytes_per_line} * y, description->size.cx));
    }
    return REC_OK;
  }

  RECERR WriteImEnd(tagIMAGE*, IMF_FORMAT) override {
    const RECERR result = compressor_.End();
    if (Failed(result)) RestorePageCount();
    return result;
  }

  void AbandonPage() override {
    if (compressor_.IsOpen()) RestorePageCount();
    compressor_.Abandon();
  }

 private:
  RECERR DecodePage(int page) {
    ForgetPage();
    Seek(segments_offset_);
    CODEC_INFO info = CodecOfType(CODEC_JBIG2);
    info.params.jbig2.page = static_cast<uint32_t>(page);
    info.params.jbig2.allowArith = arithmetic_;
    info.params.jbig2.organisation = organisation_ & kSequential;
    AttachFile(*this, info);
    RETURN_IF_FAILED(decompressor_.Init(info));
    decoded_ = info.params.jbig2;
    decoded_page_ = page;
    return REC_OK;
  }

  void ForgetPage() {
    decompressor_.End();
    decoded_page_ = -1;
    lines_read_ = false;
  }

  // The identifier and the flags, which say how the segments are organised and where they begin.
  RECERR ReadFileHeader() {
    bSwapBytes = true;
    std::array<uint8_t, kIdentifier.size()> identifier = {};
    Seek(0);
    if (Failed(Read(identifier.data(), identifier.size()))) return IMF_READ_ERR;
    if (identifier != kIdentifier) return IMF_NOTSUPPORTED_ERR;
    uint8_t flags = 0;
    if (Failed(Read(&flags, 1))) return IMF_READ_ERR;
    if (flags & ~kKnownFlags) return IMF_NOTSUPPORTED_ERR;
    organisation_ = flags;
    segments_offset_ = flags & kPageCountUnknown ? kUncountedSegmentsOffset : kSegmentsOffset;
    return REC_OK;
  }

  // Walks the segment headers from `first` until `visit` returns false or the end-of-file segment has been seen. In
  // the random-access organisation the headers stand together; in the sequential one each is followed by its data.
  // False when a header cannot be read.
  bool WalkSegments(uint64_t first, bool sequential, const std::function<bool(const jbig2::Segment&)>& visit) {
    uint64_t position = first;
    Bytes block(kReadBlock);
    jbig2::DataSource source([&](ByteSpan* next) {
      size_t done = 0;
      hFile.Seek(position);
      if (Failed(hFile.ReadSome(block.data(), block.size(), &done))) done = 0;
      position += done;
      *next = ByteSpan(block.data(), done);
      return jbig2::kOk;
    });
    jbig2::JB2File file;
    for (;;) {
      if (source.AtEnd()) return true;
      jbig2::Segment segment;
      if (jbig2::jb2DecodeSegmentHeader(file, source, &segment) != jbig2::kOk) return false;
      if (!visit(segment) || segment.type == jbig2::kEndOfFile) return true;
      if (!sequential) continue;
      if (segment.data_length == jbig2::kUnknownLength) return false;
      if (source.Skip(segment.data_length) != jbig2::kOk) return false;
    }
  }

  // The page information segments of the file, each of which begins a page.
  RECERR CountPageInformation(int64_t* pages) {
    *pages = 0;
    const bool read = WalkSegments(segments_offset_, organisation_ & kSequential, [&](const jbig2::Segment& segment) {
      if (segment.type == jbig2::kPageInformation) ++*pages;
      return true;
    });
    return read || *pages > 0 ? REC_OK : IMF_READ_ERR;
  }

  // The number of the end-of-page segment of `page` in a sequential file.
  RECERR FindEndOfPage(uint32_t page, uint32_t* number) {
    bool found = false;
    WalkSegments(kSegmentsOffset, true, [&](const jbig2::Segment& segment) {
      if (segment.type == jbig2::kEndOfPage && segment.page == page) {
        *number = segment.number;
        found = true;
      }
      return true;
    });
    return found ? REC_OK : IMF_READ_ERR;
  }

  void RestorePageCount() {
    const uint64_t end = hFile.Size();
    Seek(kPageCountOffset);
    (void)WriteDWord(earlier_pages_);
    Seek(end);
  }

  Decompressor decompressor_;
  CODEC_JBIG2_INFO decoded_{};  // what the codec found in the page that it holds
  int decoded_page_ = -1;
  bool lines_read_ = false;  // from the page that the codec holds
  Compressor compressor_;
  bool arithmetic_ = true;
  uint8_t organisation_ = kSequential;  // the file's flags
  uint64_t segments_offset_ = kSegmentsOffset;
  int64_t counted_pages_ = -1;  // the page information segments, once counted
  uint32_t earlier_pages_ = 0;
};

}  // namespace

std::unique_ptr<CIMF> NewJbig2File() { return std::make_unique<CJBIG2>(); }

}  // namespace velmora
