// JPEG and JPEG 2000 files: one page, which is the codec's stream and nothing else.
#include <cmath>

#include "codec/codec.h"
#include "codec/jpeg2000/slope_thresholds.h"
#include "core/settings/keys/image_file.h"
#include "image/kernels/nibbles.h"
#include "imagefile/format_classes.h"
#include "imagefile/formats/file_codec.h"
#include "imagefile/formats/single_page_file.h"
#include "imagefile/line_routines.h"
#include "page/page.h"
#include "support/settings/tree.h"

namespace velmora {
namespace {

// A quality setting of this value leaves the choice to the level or the format, so the quality
// methods below test for it before they use the setting as a number.
constexpr int kQualityByFormat = -1;
// The kOfLevel tables have six entries, 0 to 5. Both WriteImHeader methods reject a level outside
// that range before it is used as an index.
constexpr int kHighestLevel = 5;

// Adding a half before floor rounds to the nearest whole number, and the clamp keeps the result a
// valid percentage. A multiplier of 0.5 turns 75 into 38; one of 1.5 would turn 80 into 120, which
// becomes 100.
int TimesGrayMultiplier(int quality) {
  return static_cast<int>(std::clamp(std::floor(sts_ImfJPGGrayQualityMult * quality + 0.5), 0.0, 100.0));
}

// What the two formats share. A derived class fills a CODEC_INFO with its own parameters and
// passes it to StartDecoder or StartEncoder; after loading a header it ends with DescribePage.
// From then on lines pass through the decompressor or compressor held here, one at a time.
class CodecStreamFile : public SinglePageFile {
 public:
  CodecStreamFile(IMF_TYPE type, IMF_FORMAT format, STREAM_COMPRESSION kind)
      : SinglePageFile(type, format), kind_(kind) {}

  RECERR LoadImgLine(uint8_t* line, size_t size) override {
    if (size < nInvertBytes) return IMF_READ_ERR;
    // A CMYK line has four bytes per pixel, while the page was described as 24-bit and the
    // caller's buffer need only hold three. Such a line is therefore decoded aside first.
    cmyk_line_.resize(bCmyk ? size_t{4} * nWidth : 0);
    if (decompressor_.GetData(bCmyk ? cmyk_line_.data() : line, nWidth) != REC_OK) return IMF_CODEC_ERR;
    // The page ends where its data did, when it is too large for its rows to be made up: a header of a few bytes
    // would otherwise make gigabytes of them.
    if (decompressor_.LostData() && !MayBeMadeUpFreely({static_cast<int32_t>(nWidth), static_cast<int32_t>(nHeight)}))
      return IMF_READ_ERR;
    // Inversion happens in the scratch line, so the caller's buffer receives finished RGB only.
    // For a width of 100 pixels, 400 bytes become 300.
    if (bCmyk) {
      InvertBuffer(cmyk_line_.data(), cmyk_line_.size());
      CmykToRgb(cmyk_line_.data(), line, cmyk_line_.size());
    }
    return REC_OK;
  }

  // The stream is the whole file, so it is read from offset 0 to the end without regard to the
  // page number, and no decoder takes part.
  RECERR LoadImgStream(int, Bytes* stream, COMPRESSED_IMG_INFO*) override {
    return Failed(hFile.AtOffset(0).ReadBytes(hFile.Size(), stream)) ? IMF_READ_ERR : REC_OK;
  }

  void EndPage() override { decompressor_.End(); }
  bool LostData() const override { return decompressor_.LostData(); }

  // The encoder was set up for the depth of CodedBits, so each line goes through Expanded first. A
  // line that the codec refuses ends the loop before it is counted in nLinesWritten.
  RECERR WriteImLines(tagIMAGE* description, const uint8_t* lines, int count, IMF_FORMAT) override {
    for (int i = 0; i < count; ++i, ++nLinesWritten) {
      const uint8_t* line = Expanded(*description, lines + size_t{description->bytes_per_line} * i);
      RETURN_IF_FAILED(compressor_.PutData(line, description->size.cx));
    }
    return REC_OK;
  }

  // A codestream that could not be finished is reported, or the file would pass for a whole one.
  RECERR WriteImEnd(tagIMAGE*, IMF_FORMAT) override { return compressor_.End(); }
  void AbandonPage() override { compressor_.Abandon(); }

  // Saves a page by copying its compressed data, with no loss from a second compression. That
  // needs the setting, a stream kept with the page and the same compression kind as this file;
  // otherwise the error comes back before anything has been written.
  RECERR WriteImgStream(CPage* page, IMAGEINDEX ii, bool, IMF_FORMAT) override {
    ByteSpan stream;
    COMPRESSED_IMG_INFO info = {};
    const bool usable =
        sts_DataStreamSave && page->GetDataStream(ii, &stream, &info, false) && info.Compression == kind_;
    return usable ? Write(stream) : IMF_FILETYPE_ERR;
  }

 protected:
  // The structure serves both ways: the codec takes its source from it and leaves the size, depth
  // and resolution there, so callers read those fields only after this has succeeded. When just
  // the header is wanted, Describe takes the place of Init.
  RECERR StartDecoder(CODEC_INFO& info) {
    Seek(0);
    AttachFile(*this, info);
    return bHeaderOnly ? decompressor_.Describe(info) : decompressor_.Init(info);
  }

  // Accepts 8-bit gray and 24-bit colour only, which is why a CMYK page must be passed as 24. An
  // empty side is a wrong file, a side above kMaxSide a size error. Describe comes last because it
  // reports what the lines before it have set.
  RECERR DescribePage(uint32_t width, uint32_t height, int bits, tagIMAGE* description) {
    constexpr uint16_t kRgb = 2;
    if (width == 0 || height == 0 || (bits != 8 && bits != 24)) return IMF_FILETYPE_ERR;
    if (width > kMaxSide || height > kMaxSide) return IMG_SIZE_ERR;
    SetGeometry(width, height, bits);
    nPhotometric = bits == 24 ? kRgb : kMinIsBlack;
    // Decoded pages are gray or true colour, so a palette left in the object must not make them
    // look indexed.
    pPalette.clear();
    Describe(description);
    return REC_OK;
  }

  bool IsGray(const tagIMAGE& image) const { return image.bits_per_pixel <= 8 && !IsPalette(); }
  // Gray of 4 or 8 bits is coded as 8, a palette image of either depth as 24, and 24 and 32 bits
  // stay as they are. Expanded has to deliver the same depth.
  uint32_t CodedBits(const tagIMAGE& image) const {
    return IsGray(image) ? 8 : std::max<uint32_t>(image.bits_per_pixel, 24);
  }

  // Whatever the reason for which the codec refuses to start, the caller sees IMF_WRITE_ERR.
  RECERR StartEncoder(CODEC_INFO& info, IMF_FORMAT format) {
    nFormat = format;
    AttachFile(*this, info);
    return Failed(compressor_.Init(info)) ? IMF_WRITE_ERR : REC_OK;
  }

 private:
  // The line at the depth of CodedBits.
  const uint8_t* Expanded(const tagIMAGE& image, const uint8_t* line) {
    const int width = image.size.cx;
    // Unpacks two pixels per byte into one byte each. Gray values are scaled up to the range of a
    // byte, but palette indexes must keep their value, because they are looked up just below.
    if (image.bits_per_pixel == 4) {
      bytes_.resize(width);
      for (int x = 0; x < width; ++x) bytes_[x] = GetNibble(line, x) * (IsPalette() ? 1 : kNibbleToByte);
      line = bytes_.data();
    }
    // Gray and true colour lines are done here. The result may be the caller's own line or one of
    // the scratch buffers, so it holds only until the next call.
    if (image.bits_per_pixel > 8 || !IsPalette()) return line;
    colours_.resize(size_t{3} * width);
    Index8ToRgb24(line, colours_.data(), width, pPalette.data());
    return colours_.data();
  }

  const STREAM_COMPRESSION kind_;
  Decompressor decompressor_;
  Compressor compressor_;
  // Scratch lines, kept as members so that their memory is reused from line to line.
  Bytes cmyk_line_, bytes_, colours_;
};

class CJPG final : public CodecStreamFile {
 public:
  CJPG() : CodecStreamFile(FT_JPEG, FF_JPG, SC_JPEG) {}

  RECERR LoadImageHeader(int page, tagIMAGE* description) override {
    CODEC_INFO info = CodecOfType(CODEC_JPEG);
    jpginfo& jpeg = info.params.jpeg;
    // The description may be null. The metadata node has to be in place before StartDecoder, since
    // the codec gets it through exifNode; the page's own node is fetched only if the caller wants
    // metadata and brought no node.
    if (description) {
      if (!description->metadata && description->wants_metadata)
        description->metadata = GetPageMetaNode(page)->Handle();
      jpeg.exifNode = description->metadata;
    }
    RETURN_IF_FAILED(StartDecoder(info));
    nFormat = FF_JPG;
    // Four components mean CMYK. LoadImgLine converts such lines, so the page is described as
    // 24-bit, and the flag must be set before the first line is read.
    bCmyk = info.outBits == 32;
    SetResolution(jpeg.xRes, jpeg.yRes);
    return DescribePage(jpeg.width, jpeg.height, bCmyk ? 24 : info.outBits, description);
  }

  RECERR WriteImHeader(tagIMAGE* image, bool, IMF_FORMAT format) override {
    if (format != FF_JPG && (format < FF_JPG_LOSSLESS || format > FF_JPG_MIN)) return IMF_FILETYPE_ERR;
    if (!IsStandardDepth(image->bits_per_pixel) || image->bits_per_pixel == 1) return IMF_NOTSUPPORTED_ERR;
    // Only FF_JPG looks up the level, so the other formats ignore a level that is out of range.
    if (format == FF_JPG && (sts_nCompressionLevel < 0 || sts_nCompressionLevel > kHighestLevel))
      return API_PARAMETER_ERR;
    CODEC_INFO info = CodecOfType(CODEC_JPEG);
    jpginfo& jpeg = info.params.jpeg;
    jpeg.width = image->size.cx;
    jpeg.height = image->size.cy;
    jpeg.bitsPerPixel = CodedBits(*image);
    jpeg.xRes = image->resolution.cx;
    jpeg.yRes = image->resolution.cy;
    jpeg.quality = Quality(format, IsGray(*image));
    jpeg.codingFlags = sts_ImfJPGJPGCodingFlags.Get();
    return StartEncoder(info, format);
  }

 private:
  // For FF_JPG a level other than 0 overrides the quality setting: level 5 gives 90 even if the
  // setting is 60. At level 0 a setting of 60 is used, and a setting of -1 gives 75. The other
  // formats use the setting too, or their own default when it is -1, such as 90 for
  // FF_JPG_LOSSLESS.
  static int Quality(IMF_FORMAT format, bool gray) {
    constexpr int kOfLevel[] = {75, 50, 62, 75, 82, 90};
    constexpr int kOfFormat[] = {90, 75, 50};
    const int quality = sts_ImfJPGQuality;
    if (format == FF_JPG && (sts_nCompressionLevel != 0 || quality == kQualityByFormat))
      return kOfLevel[sts_nCompressionLevel.Get()];
    if (quality == kQualityByFormat) return kOfFormat[format - FF_JPG_LOSSLESS];
    // The gray multiplier applies only to a quality set explicitly; the table values above are
    // returned unchanged.
    return gray && sts_ImfJPGGrayQualityMult > 0 ? TimesGrayMultiplier(quality) : quality;
  }
};

class CJP2K final : public CodecStreamFile {
 public:
  CJP2K() : CodecStreamFile(FT_JPEG2000, FF_JPG2K, SC_JPEG2000) {}

  RECERR LoadImageHeader(int, tagIMAGE* description) override {
    CODEC_INFO info = CodecOfType(CODEC_JPEG2000);
    RETURN_IF_FAILED(StartDecoder(info));
    const CODEC_JPEG2000_INFO& image = info.params.jpeg2000;
    nFormat = FF_JPG2K;
    // The codec gives a single resolution, which serves for both directions; on writing, the
    // horizontal one is stored.
    SetResolution(image.resolution, image.resolution);
    return DescribePage(image.width, image.height, info.outBits, description);
  }

  RECERR WriteImHeader(tagIMAGE* image, bool, IMF_FORMAT format) override {
    if (format != FF_JPG2K && (format < FF_JPG2K_LOSSLESS || format > FF_JPG2K_MIN)) return IMF_FILETYPE_ERR;
    const int bits = image->bits_per_pixel;
    if (bits != 4 && bits != 8 && bits != 24) return IMF_NOTSUPPORTED_ERR;
    // The level counts for the plain format only. The others name their quality themselves, and a
    // level of 0 keeps them out of the branches that depend on it.
    const int level = format == FF_JPG2K ? sts_nCompressionLevel.Get() : 0;
    if (level < 0 || level > kHighestLevel) return API_PARAMETER_ERR;
    CODEC_INFO info = CodecOfType(CODEC_JPEG2000);
    CODEC_JPEG2000_INFO& params = info.params.jpeg2000;
    params.width = image->size.cx;
    params.height = image->size.cy;
    params.bitsPerPixel = CodedBits(*image);
    params.resolution = image->resolution.cx;
    // A level above 0 forces slope mode, because ByteBudget knows nothing of levels. The quality
    // field thus has two meanings, a quality on the slope scale or a number of bytes, and
    // slopeMode tells the codec which one it holds.
    params.slopeMode = level != 0 || sts_ImfJP2KQualityModeIsSlopeThrBased;
    params.quality = params.slopeMode ? SlopeQuality(format, level) : ByteBudget(format, IsGray(*image));
    if (params.slopeMode) GetJP2KSlopeThresholds(!IsGray(*image), &params.slopeMin, &params.slopeMax);
    params.altConfig = sts_ImfJP2KAlternativeCfg;
    params.useTiles = sts_ImfJP2KUseTiles;
    params.noColourWeights = sts_ImfJP2KNoColorWeights;
    return StartEncoder(info, format);
  }

 private:
  // For FF_JPG2K at level 0 a setting of 80 is returned as it is, while level 3 gives 50 whatever
  // the setting says. Other formats take the setting, or their default if it is -1: 75 for
  // FF_JPG2K_LOSSLESS.
  static int SlopeQuality(IMF_FORMAT format, int level) {
    constexpr int kOfLevel[] = {10, 20, 35, 50, 62, 75};
    constexpr int kOfFormat[] = {75, 50, 20};
    const int quality = sts_ImfJPGQuality;
    // A quality left to the format (-1) is none that the codec could take, so the level's quality stands in for it.
    if (format == FF_JPG2K) return level == 0 && quality >= 0 && quality <= 100 ? quality : kOfLevel[level];
    return quality == kQualityByFormat ? kOfFormat[format - FF_JPG2K_LOSSLESS] : quality;
  }

  // In bytes per 100 pixels; 100 is lossless.
  static int ByteBudget(IMF_FORMAT format, bool gray) {
    constexpr int kOfFormat[] = {15, 10, 5};
    const int quality = sts_ImfJPGQuality;
    int budget = quality;
    if (quality == kQualityByFormat) {
      if (format != FF_JPG2K) budget = kOfFormat[format - FF_JPG2K_LOSSLESS];
    } else if (quality != 100) {
      // Two scales that meet at 50: below it ten steps of quality add a byte, above it five do. So
      // 30 gives 3, 50 gives 5 and 90 gives 13, while 100 skips this branch and stays 100.
      budget = quality < 50 ? quality / 10 : (quality - 50) / 5 + 5;
    }
    if (!gray) return budget;
    // Gray needs less than colour: a format's default falls to four fifths, 15 to 12 for instance,
    // unless an explicit quality and a multiplier decide instead.
    return quality != kQualityByFormat && sts_ImfJPGGrayQualityMult > 0 ? TimesGrayMultiplier(budget) : budget * 4 / 5;
  }
};

}  // namespace

std::unique_ptr<CIMF> NewJpegFile() { return std::make_unique<CJPG>(); }
std::unique_ptr<CIMF> NewJpeg2000File() { return std::make_unique<CJP2K>(); }

}  // namespace velmora
