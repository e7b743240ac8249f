// JBIG2 in the codec layer: decoding reads a stream to the end of the wanted page and hands its rows out; encoding
// collects the rows of a page and writes it as page information, a generic region and an end of page.
#include <algorithm>
#include <bit>
#include <cmath>

#include "codec/coder.h"
#include "codec/jbig2/page_decoder.h"
#include "codec/jbig2/symbol_encoding.h"
#include "core/settings/keys/image.h"
#include "core/settings/keys/image_file.h"
#include "support/log.h"

namespace velmora {
namespace {

using namespace jbig2;

constexpr double kMetresPerInch = 0.0254;

uint32_t DotsPerInch(uint32_t pixels_per_metre) {
  return static_cast<uint32_t>(std::lround(pixels_per_metre * kMetresPerInch));
}
uint32_t PixelsPerMetre(uint32_t dots_per_inch) {
  return static_cast<uint32_t>(std::lround(dots_per_inch / kMetresPerInch));
}

RECERR ResultOf(int code) {
  switch (code) {
    case kOk: return REC_OK;
    case kNotSupported: return IMF_NOTSUPPORTED_ERR;
    case kNoMemory: return IMF_NOMEMORY_ERR;
    default: return IMF_READ_ERR;
  }
}

class CCJBIG2Decoder final : public LineDecoder {
 public:
  explicit CCJBIG2Decoder(const CODEC_INFO& info)
      : input_(info), decoder_(Reporter([this](int, std::string_view function, std::string_view message) {
          // The innermost report says what is wrong with the stream; the others say where it was passed on.
          if (failure_.empty()) failure_ = std::string(function) + ": " + std::string(message);
        })) {}

  RECERR Start(CODEC_INFO& info) override {
    CODEC_JBIG2_INFO& params = info.params.jbig2;
    DataSource source([this](ByteSpan* next) {
      input_.Drop();
      *next = input_.Available();
      return kOk;
    });
    const PageRequest request{params.page + 1, params.organisation == 1, params.allowArith != 0,
                              static_cast<uint32_t>(std::max<int>(sts_ImgMaxPixX, 0)),
                              static_cast<uint32_t>(std::max<int>(sts_ImgMaxPixY, 0))};
    if (const RECERR result = ResultOf(decoder_.Decode(source, request)); result != REC_OK) {
      Log(LogModule::kImageFile, LogLevel::kError, "JBIG2 page %i not decoded: %s", int(request.page), failure_);
      return result;
    }
    if (!decoder_.PageEnded()) {
      Log(LogModule::kImageFile, LogLevel::kWarning, "JBIG2 page %i has no end-of-page segment", int(request.page));
    }
    const Bitmap& page = decoder_.Page();
    const PageInfo& page_info = decoder_.Info();
    params.width = page.Width();
    params.height = page.Height();
    params.xRes = DotsPerInch(page_info.x_resolution);
    params.yRes = DotsPerInch(page_info.y_resolution);
    params.lossless = page_info.eventually_lossless;
    params.lossyMode = -1;
    params.losslessMode = -1;
    params.area = {0, 0, static_cast<int32_t>(page.Width()), static_cast<int32_t>(page.Height())};
    SetLineFormat(page.Width(), 1, info);
    return REC_OK;
  }

  // A stream that stopped between segments before its page's end may have lost regions of the page with them.
  bool LostData() const override { return !decoder_.PageEnded(); }

 private:
  // Rows go out with 1 for white.
  RECERR DecodeLine(uint8_t* line) override {
    const Bitmap& page = decoder_.Page();
    if (row_ >= page.Height()) return IMG_NOMORE_WARN;
    const uint32_t* words = page.Row(row_++);
    for (size_t i = 0; i < LineBytes(); ++i) line[i] = static_cast<uint8_t>(~(words[i / 4] >> (24 - 8 * (i % 4))));
    return REC_OK;
  }

  CodedInput input_;
  std::string failure_;
  PageDecoder decoder_;
  uint32_t row_ = 0;
};

// The smallest rectangle that holds every black pixel of the page; empty for a white page.
RECT ContentBox(const Bitmap& page) {
  std::vector<uint32_t> columns(page.WordsPerRow(), 0);
  int32_t top = -1, bottom = -1;
  for (uint32_t y = 0; y < page.Height(); ++y) {
    const uint32_t* row = page.Row(y);
    uint32_t any = 0;
    for (uint32_t i = 0; i < page.WordsPerRow(); ++i) {
      columns[i] |= row[i];
      any |= row[i];
    }
    if (any == 0) continue;
    if (top < 0) top = static_cast<int32_t>(y);
    bottom = static_cast<int32_t>(y) + 1;
  }
  if (top < 0) return {};
  const auto first = std::find_if(columns.begin(), columns.end(), [](uint32_t word) { return word != 0; });
  const auto last = std::find_if(columns.rbegin(), columns.rend(), [](uint32_t word) { return word != 0; });
  const auto left = static_cast<int32_t>(32 * (first - columns.begin()) + std::countl_zero(*first));
  const auto right = static_cast<int32_t>(32 * (columns.rend() - last) - std::countr_zero(*last));
  return {left, top, right, bottom};
}

// A page through the token coder of the raster library: its classes as symbol records, and their instances.
class TokenPage {
 public:
  TokenPage() = default;
  TokenPage(const TokenPage&) = delete;
  TokenPage& operator=(const TokenPage&) = delete;
  ~TokenPage() {
    if (table_) IPWrap_tcFreeSymbolTable(state_, &table_);
    if (context_) IPWrap_tcDestroy(state_, &context_);
    if (blob_) state_->Free(kIPWObjects, blob_);
    if (raster_) IPWrap_PixrDestroy(state_, &raster_);
    if (state_) IPWrap_DestroyState(&state_);
  }

  // Lossy coding merges similar classes into one, whose instances all draw its bitmap.
  bool Compress(const Bitmap& page, bool lossy, int32_t lossy_mode, int32_t lossless_mode) {
    if (IPWrap_CreateState(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr, 0, nullptr, nullptr, &state_) != 0 ||
        page.Width() > static_cast<uint32_t>(kTcMaxPageSide) || page.Height() > static_cast<uint32_t>(kTcMaxPageSide) ||
        IPWrap_PixrCreate(state_, static_cast<int32_t>(page.Width()), static_cast<int32_t>(page.Height()), 1, 0, 0,
                          kFrame, &raster_) != 0) {
      return false;
    }
    for (uint32_t y = 0; y < page.Height(); ++y) {
      auto* row = reinterpret_cast<uint32_t*>(raster_->origin + size_t{kFrame + y} * raster_->bytesPerLine);
      std::copy_n(page.Row(y), page.WordsPerRow(), row + kFrame / 32);
    }
    int32_t size = 0;
    int32_t written = 0;
    if (IPWrap_tcCreate(state_, &context_) != 0 ||
        IPWrap_tcCompress(state_, raster_, context_, &size, lossy ? kTcFeatureClasses : kTcExactClasses, lossy_mode,
                          lossless_mode == 1 ? 1 : 0, &blob_, &written) != 0) {
      return false;
    }
    blob_size_ = static_cast<size_t>(written);
    return !lossy || MergeClasses(size);
  }

  // The page's connected components, one instance each.
  int64_t Components() const {
    int32_t count = 0;
    return IPWrap_tcCountInstances(state_, nullptr, context_, blob_, blob_size_, &count) == 0 ? count : -1;
  }

  // A blank page has no classes and no instances.
  bool Records(std::vector<TcSymbolRecord>* records, std::vector<TcInstanceRecord>* instances) {
    int32_t count = 0;
    if (IPWrap_tcGetClassCount(state_, context_, kTcAllClasses, 0, &count) != 0 ||
        IPWrap_tcNewSymbolTable(state_, context_, &table_) != 0) {
      return false;
    }
    records->assign(static_cast<size_t>(count), {});
    instances->clear();
    if (count == 0) return true;
    if (IPWrap_tcGetSymbolRecords(state_, table_, context_, records->data(), &count) != 0) return false;
    records->resize(static_cast<size_t>(count));
    rows_.resize(records->size());
    struct Storage {
      std::vector<std::vector<uint32_t>>* rows;
      TcSymbolRecord* first;
    } storage{&rows_, records->data()};
    return IPWrap_tcRenderSymbols(state_, table_, context_, records->data(), count, &storage,
                                  [](void* user, TcSymbolRecord* record) {
                                    auto* storage = static_cast<Storage*>(user);
                                    auto& rows = (*storage->rows)[record - storage->first];
                                    rows.assign(size_t(record->bitmap.wordsPerRow) * record->bitmap.height, 0);
                                    record->bitmap.rows = rows.data();
                                  }) == 0;
  }

  bool Instances(std::vector<TcSymbolRecord>& records, std::vector<TcInstanceRecord>* instances) {
    if (records.empty()) return true;
    int32_t count = 0;
    if (IPWrap_tcIndexSymbols(state_, table_, records.data(), static_cast<int32_t>(records.size())) != 0 ||
        IPWrap_tcCountInstances(state_, table_, context_, blob_, blob_size_, &count) != 0) {
      return false;
    }
    instances->assign(static_cast<size_t>(count), {});
    return IPWrap_tcGetInstances(state_, table_, records.data(), context_, blob_, blob_size_, instances->data(),
                                 count) == 0;
  }

 private:
  static constexpr uint32_t kFrame = 32;
  static constexpr int32_t kMostBlobBytes = 104857599;

  // Rewrites the blob in place through the map of merged classes, growing it while it does not fit.
  bool MergeClasses(int32_t capacity) {
    int32_t classes = 0;
    if (IPWrap_tcGetClassCount(state_, context_, kTcAllClasses, 0, &classes) != 0) return false;
    if (classes == 0) return true;
    std::vector<TcClassMapEntry> map(static_cast<size_t>(classes));
    if (IPWrap_tcBuildClassMap(state_, context_, map.data()) != 0) return false;
    for (;;) {
      int32_t length = 0;
      const int32_t code = IPWrap_tcRemapCompressed(state_, context_, blob_, static_cast<int32_t>(blob_size_),
                                                    map.data(), blob_, capacity, &length);
      if (code == 0) {
        blob_size_ = static_cast<size_t>(length);
        return true;
      }
      if (code != kBufferOverflow || capacity > kMostBlobBytes / 2) return false;
      capacity = std::max(2 * capacity, 1024);
      auto* grown = static_cast<uint8_t*>(state_->Realloc(kIPWObjects, blob_, static_cast<size_t>(capacity)));
      if (grown == nullptr) return false;
      blob_ = grown;
    }
  }

  IPWState* state_ = nullptr;
  PIXR* raster_ = nullptr;
  TcContext* context_ = nullptr;
  uint8_t* blob_ = nullptr;
  size_t blob_size_ = 0;
  TcSymbolTable table_ = nullptr;
  std::vector<std::vector<uint32_t>> rows_;
};

class CCJBIG2Encoder final : public Encoder {
 public:
  explicit CCJBIG2Encoder(const CODEC_INFO& info) : params_(info.params.jbig2), output_(info) {}

  RECERR Start() override {
    if (!Bitmap::Fits(params_.width, params_.height)) return IMG_SIZE_ERR;
    return Bitmap::Create(params_.width, params_.height, &page_) == kOk ? REC_OK : IMG_SIZE_ERR;
  }

  RECERR PutData(const uint8_t* line, uint32_t, uint32_t& done) override {
    done = 0;
    if (rows_ >= page_.Height()) return IMF_CODEC_ERR;
    uint32_t* words = page_.Row(rows_++);
    const size_t bytes = (size_t{page_.Width()} + 7) / 8;
    for (size_t i = 0; i < bytes; ++i) words[i / 4] |= uint32_t{line[i]} << (24 - 8 * (i % 4));
    if (page_.Width() % 32 != 0) words[page_.WordsPerRow() - 1] &= ~(~0u >> (page_.Width() % 32));
    return REC_OK;
  }

  RECERR Finish(uint32_t& total) override {
    total = 0;
    if (rows_ == 0) return REC_OK;
    DataSink headers, data;
    const bool sequential = params_.organisation == 1;
    JB2File file;
    file.header_sink = &headers;
    file.data_sink = sequential ? &headers : &data;
    file.next_number = params_.firstSegment;
    file.defaults.symbol_arith = file.defaults.text_arith = params_.allowArith != 0;
    if (WritePage(file) != kOk) return IMF_CODEC_ERR;
    if (!output_.Write(headers.Contents()) || (!sequential && !output_.Write(data.Contents()))) return IMF_WRITE_ERR;
    total = output_.Total();
    return REC_OK;
  }

 private:
  int WritePage(JB2File& file) {
    // Symbols are coded arithmetically when that is allowed, else with Huffman tables.
    constexpr int32_t kGenericMode = 2;
    std::unique_ptr<TokenPage> tokens;
    std::vector<TcSymbolRecord> records;
    const bool symbol_coding =
        (!params_.lossless || params_.losslessMode != kGenericMode) && ChooseSymbols(&tokens, &records);
    // The one generic region is lossless too.
    if (!symbol_coding) coded_lossless_ = true;
    Segment page;
    page.page = params_.page;
    PageInfo info;
    info.width = page_.Width();
    info.height = page_.Height();
    info.x_resolution = PixelsPerMetre(params_.xRes);
    info.y_resolution = PixelsPerMetre(params_.yRes);
    // A lossy page that is coded losslessly after all says so, and loads again as lossless.
    info.eventually_lossless = coded_lossless_;
    JB2_TRY(file.reporter, "compress_end", jb2EncodePageInfo(file, page, info));
    if (symbol_coding) {
      JB2_TRY(file.reporter, "compress_end", WriteSymbols(file, *tokens, records));
    } else {
      JB2_TRY(file.reporter, "compress_end", WriteGenericRegion(file));
    }
    Segment end;
    end.page = params_.page;
    JB2_TRY(file.reporter, "compress_end", jb2EncodeEOPage(file, end));
    // Apart from the data parts, the headers need an end: a decoder takes what follows the end of file for data.
    if (file.header_sink == file.data_sink) return kOk;
    Segment end_of_file;
    return jb2EncodeEOFile(file, end_of_file);
  }

  // The page's connected components grouped into classes of identical ones, one symbol record a class. False for a
  // page that the token coder cannot take, or that is to be one generic region.
  bool ChooseSymbols(std::unique_ptr<TokenPage>* tokens, std::vector<TcSymbolRecord>* records) {
    // A page of many components is coded losslessly instead of lossily, and as one generic region instead of
    // symbols, beyond the limits of the settings.
    *tokens = std::make_unique<TokenPage>();
    const bool lossy = !params_.lossless;
    if (!(*tokens)->Compress(page_, lossy, params_.lossyMode, params_.losslessMode)) return false;
    const int64_t components = (*tokens)->Components();
    const int32_t lossy_limit = params_.lossyMode != 0 ? sts_nJBIG2MaxCCNumLossy1 : sts_nJBIG2MaxCCNumLossy0;
    coded_lossless_ = !lossy || components > lossy_limit;
    if (lossy && coded_lossless_) {
      *tokens = std::make_unique<TokenPage>();
      if (!(*tokens)->Compress(page_, false, params_.lossyMode, params_.losslessMode)) return false;
    }
    const int32_t symbol_limit = params_.losslessMode == 1 ? sts_nJBIG2MaxCCNumLossless2 : sts_nJBIG2MaxCCNumLossless1;
    if (coded_lossless_ && (*tokens)->Components() > symbol_limit) return false;
    std::vector<TcInstanceRecord> instances;
    return (*tokens)->Records(records, &instances);
  }

  // One symbol a class, then the instances.
  int WriteSymbols(JB2File& file, TokenPage& tokens, std::vector<TcSymbolRecord>& records) {
    Segment dictionary;
    dictionary.page = params_.page;
    // The dictionary leaves the records in its coding order; the instances are found again for that order.
    JB2_TRY(file.reporter, "compress_end", jb2EncodeSymDict(file, dictionary, records));
    std::vector<TcInstanceRecord> instances;
    if (!tokens.Instances(records, &instances)) return kNoMemory;
    Segment region;
    region.type = coded_lossless_ ? kImmediateLosslessText : kImmediateText;
    region.page = params_.page;
    region.region = {page_.Width(), page_.Height(), 0, 0, CombinationOperator::kOr};
    const ReferredSegment symbols[] = {{dictionary.number, kSymbolDictionary, records}};
    return jb2EncodeSymRegion(file, region, symbols, instances);
  }

  // The page's content as one region: the area given, the page's content box when the area is empty, or the whole
  // page.
  int WriteGenericRegion(JB2File& file) {
    // The left edge moves 2 pixels further out, so that the region's template sees white there.
    constexpr int32_t kLeftMargin = 2;
    const bool empty = params_.area.right <= params_.area.left || params_.area.bottom <= params_.area.top;
    const RECT area = empty ? ContentBox(page_) : params_.area;
    RegionInfo region{page_.Width(), page_.Height(), 0, 0, CombinationOperator::kOr};
    if (area.right > area.left && area.bottom > area.top && area.left >= 0 && area.top >= 0 &&
        static_cast<uint32_t>(area.right) <= page_.Width() && static_cast<uint32_t>(area.bottom) <= page_.Height()) {
      region.x = static_cast<uint32_t>(std::max(area.left - kLeftMargin, 0));
      region.y = static_cast<uint32_t>(area.top);
      region.width = static_cast<uint32_t>(area.right) - region.x;
      region.height = static_cast<uint32_t>(area.bottom - area.top);
    }
    Bitmap content;
    JB2_TRY(file.reporter, "compress_end", Bitmap::Create(region.width, region.height, &content));
    DgpBlat_blitPackedOp(content, page_, -int64_t{region.x}, -int64_t{region.y}, RasterOp::kCopy);
    Segment segment;
    segment.type = kImmediateLosslessGeneric;
    segment.page = params_.page;
    segment.region = region;
    GenericParams generic;
    generic.template_id = 2;
    generic.at_x = {2, -3, 2, -2};
    generic.at_y = {-1, -1, -2, -2};
    generic.typical_prediction = true;
    return jb2EncodeGenRegion(file, segment, content, params_.allowArith == 0, generic);
  }

  const CODEC_JBIG2_INFO params_;
  CodedOutput output_;
  Bitmap page_;
  uint32_t rows_ = 0;
  bool coded_lossless_ = true;
};

}  // namespace

std::unique_ptr<Decoder> NewJbig2Decoder(const CODEC_INFO& info) { return std::make_unique<CCJBIG2Decoder>(info); }
std::unique_ptr<Encoder> NewJbig2Encoder(const CODEC_INFO& info) { return std::make_unique<CCJBIG2Encoder>(info); }

}  // namespace velmora
