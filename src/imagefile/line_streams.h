// Reading an image, building one, and converting decoded lines into one, a line at a time. The byte order of colour
// lines is that of the current settings.
#pragma once

#include "image/bitmap/line_runs.h"
#include "image/bitmap/turned_line_reader.h"
#include "imaging/binarize/line_converter.h"

namespace velmora {

// The reader holds a read lock until it is destroyed. A null area is the whole image.
RECERR ImgStartRead(const CImage* image, const RECT* area, IMG_ROTATE rotation,
                    std::unique_ptr<TurnedLineReader>* reader);
RECERR ImgLineRead(TurnedLineReader& reader, uint8_t* line);

struct ImageWriter {
  ImagePtr image;                     // null when the lines go into a page's image
  std::unique_ptr<LineWriteRun> run;  // after the image, so that it goes first
};

// Starts a new image, or a page's original image anew.
RECERR ImgStartWrite(const IMG_INFO& info, ImageWriter* writer);
RECERR ImgStartWrite(const IMG_INFO& info, CPage& page, ImageWriter* writer);
RECERR ImgLineWrite(ImageWriter& writer, const uint8_t* line);
// Hands out a page with the new image. API_PARAMETER_ERR when the lines went into a page, which has them all the same.
RECERR ImgStopWrite(ImageWriter writer, std::unique_ptr<CPage>* page);

// Start a converter (see LineConv) with the conversion settings for loading, and with progress reports.
RECERR ImgStartConvP(SIZE size, int bits_per_pixel, SIZE resolution, unsigned flags, const uint8_t* palette,
                     LineConvPtr* converter);
// The same for lines in the host's format, with resolution enhancement and without reports.
RECERR ImgStartConvOfHostLines(const IMG_INFO& info, unsigned flags, const uint8_t* palette, LineConvPtr* converter);
// The image is null after a failure.
RECERR ImgStopConv(LineConvPtr converter, ImagePtr* image);

// A new page whose original is the image.
RECERR PageOfImage(ImagePtr image, std::unique_ptr<CPage>* page);

}  // namespace velmora
