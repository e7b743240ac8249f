// What the JBIG2 data of a PDF picture declares, read before Poppler decodes it.
#pragma once

class Stream;

namespace velmora::pdfread {

// Whether a picture's JBIG2 data declares a page larger than the picture, or regions larger than its page or covering
// it far more often than any page is drawn over. Poppler decodes the whole declared page, and each region whole, before
// it hands over the picture's first row, and none of the page beyond the picture is ever shown, so that a few bytes of
// a damaged or hostile file could take seconds and gigabytes for nothing drawn.
bool Jbig2ExceedsPicture(Stream* picture, int width, int height);

}  // namespace velmora::pdfread
