// What the JPEG 2000 data of a PDF picture states, read before Poppler decodes it.
#pragma once

class Stream;

namespace velmora::pdfread {

// Whether `picture`, a stream whose last filter is JPEG 2000, states far more samples than the largest page that the
// settings let the library load. Poppler decodes such a picture whole, at the size that its code stream states, as soon
// as the picture is met, so that a few hundred bytes could take gigabytes. Any other stream is never too large.
bool JpxPictureTooLarge(Stream* picture);

}  // namespace velmora::pdfread
