/*
 * Links the line-at-a-time readers, writers and converters of images to the process settings and
 * to pages. Byte order and conversion options are read from the settings when a run starts. An
 * ImageWriter goes through ImgStartWrite, ImgLineWrite for the lines and ImgStopWrite, which takes
 * it over and may make a page of its image. A converter goes from either start function to
 * ImgStopConv, which consumes it.
 */
#include "imagefile/line_streams.h"

#include "image/image_settings.h"
#include "page/images/page_image_settings.h"
#include "page/page.h"

namespace velmora {
namespace {

bool HostIsBlueFirst() { return ImgGetRGBOrder() == COLOR_BGR; }

RECERR StartRun(CImage& image, const IMG_INFO& info, ImageWriter* writer) {
  writer->run = image.StartWrite(info.Size, info.DPI, info.BitsPerPixel, {.blue_first = HostIsBlueFirst()});
  return ImgResult(writer->run != nullptr);
}

LineConvSetup SetupOfSettings(SIZE size, int bits_per_pixel, SIZE resolution, unsigned flags, const uint8_t* palette) {
  return {.size = size,
          .bits_per_pixel = bits_per_pixel,
          .resolution = resolution,
          .flags = flags,
          .mode = ImgGetConvMode(),
          .threshold = ImgGetThreshold(),
          .brightness = ImgGetBrightness(),
          .palette = palette,
          .weights = BinarizeOptionsFromSettings().weights};
}

}  // namespace

// The last argument of StartRead is true only when the host's byte order and the image's own
// differ.
RECERR ImgStartRead(const CImage* image, const RECT* area, IMG_ROTATE rotation,
                    std::unique_ptr<TurnedLineReader>* reader) {
  if (!image) return SetImgErrorCode(IMG_NOIMAGE_ERR);
  *reader = image->StartRead(area, nullptr, rotation, HostIsBlueFirst() != image->IsBlueFirst());
  return ImgResult(*reader != nullptr);
}

RECERR ImgLineRead(TurnedLineReader& reader, uint8_t* line) { return ImgResult(reader.LineRead(line) != 0); }

RECERR ImgStartWrite(const IMG_INFO& info, ImageWriter* writer) {
  // An earlier run must go before the image it writes to, and the next assignment destroys that
  // image.
  writer->run.reset();
  writer->image = std::make_unique<CImage>();
  return StartRun(*writer->image, info, writer);
}

RECERR ImgStartWrite(const IMG_INFO& info, CPage& page, ImageWriter* writer) {
  CImage* original = page.GetImage(II_ORIGINAL);
  // writer->image is not set here: ImgStopWrite takes a null image to mean that the lines went
  // into a page.
  return original ? StartRun(*original, info, writer) : SetImgErrorCode(IMG_NOIMAGE_ERR);
}

RECERR ImgLineWrite(ImageWriter& writer, const uint8_t* line) { return ImgResult(writer.run->WriteLines(line)); }

RECERR ImgStopWrite(ImageWriter writer, std::unique_ptr<CPage>* page) {
  if (!writer.run->StopWriteLines()) return GetImgErrorCode();
  // The run ends before its image is handed over, so that it never outlives the image or writes to
  // one that a page owns.
  writer.run.reset();
  return writer.image ? PageOfImage(std::move(writer.image), page) : SetImgErrorCode(API_PARAMETER_ERR);
}

RECERR ImgStartConvP(SIZE size, int bits_per_pixel, SIZE resolution, unsigned flags, const uint8_t* palette,
                     LineConvPtr* converter) {
  LineConvSetup setup = SetupOfSettings(size, bits_per_pixel, resolution, flags, palette);
  setup.progress = true;
  setup.auto_method = ImgGetBinarizationPrimaryModeAutoMethod();
  return StartConv(setup, converter);
}

RECERR ImgStartConvOfHostLines(const IMG_INFO& info, unsigned flags, const uint8_t* palette, LineConvPtr* converter) {
  // The caller's order bits are cleared first, so that the settings alone decide: kBlueFirst
  // passed in by a caller is dropped when the host order is not COLOR_BGR.
  flags &= ~(ConvFlag::kBottomUp | ConvFlag::kBlueFirst);
  if (HostIsBlueFirst()) flags |= ConvFlag::kBlueFirst;
  if (ImgGetLineOrder() == BOTTOM_UP) flags |= ConvFlag::kBottomUp;
  LineConvSetup setup = SetupOfSettings(info.Size, info.BitsPerPixel, info.DPI, flags, palette);
  setup.res_enh = ImgGetResolEnhancement();
  // The automatic method depends on the mode, so the setup must have been filled from the settings
  // before this.
  setup.auto_method = ImgGetBinarizationSecondaryModeAutoMethod(nullptr, setup.mode);
  return StartConv(setup, converter);
}

RECERR ImgStopConv(LineConvPtr converter, ImagePtr* image) {
  image->reset();
  auto converted = std::make_unique<CImage>();
  const RECERR result = StopConv(std::move(converter), converted.get());
  if (result == REC_OK) *image = std::move(converted);
  return result;
}

RECERR PageOfImage(ImagePtr image, std::unique_ptr<CPage>* page) {
  auto made = std::make_unique<CPage>();
  if (!made) return SetImgErrorCode(MEM_NOMEMORY_ERR);
  if (!made->Attach(II_ORIGINAL, std::move(image))) return GetImgErrorCode();
  *page = std::move(made);
  return REC_OK;
}

}  // namespace velmora
