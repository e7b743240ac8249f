// What the JBIG2 data of a PDF picture declares, read before Poppler decodes it.
#pragma once

#include <cstdint>
#include <vector>

class Stream;

namespace velmora::pdfread {

// Whether a picture's JBIG2 data declares a page larger than the picture, or regions larger than its page or covering
// it far more often than any page is drawn over. Poppler decodes the whole declared page, and each region whole, before
// it hands over the picture's first row, and none of the page beyond the picture is ever shown, so that a few bytes of
// a damaged or hostile file could take seconds and gigabytes for nothing drawn.
bool Jbig2ExceedsPicture(Stream* picture, int width, int height);

// What the library's own decoder makes of a picture's JBIG2 data.
struct Jbig2Picture {
  enum class Outcome {
    kDecoded,  // `rows` holds the picture
    kLeft,     // no JBIG2 picture, or data that ends before its page does: left to Poppler's decoding
    kRefused,  // data that breaks the format's rules: not drawn
  };
  Outcome outcome = Outcome::kLeft;
  std::vector<uint8_t> rows;
};

// The rows of a picture's JBIG2 data, its shared segments first, as this library's own decoder gives them: each row of
// `width` pixels packed into whole bytes, a bit of 0 for black, as Poppler's decoding hands a picture's samples to
// the page. A page narrower or shorter than the picture is white beyond its edges. A stream that is no JBIG2 picture,
// or whose data ends before its page does, is left to Poppler's decoding, which gives what it can of a damaged one.
// Poppler's decoding misreads streams of other encoders, such as symbols coded by refinement and aggregation, and a
// scan of them came out blank. A stream that breaks the format's rules is refused, not left to Poppler, whose decoding
// steps through whatever such a stream declares: a dictionary of a few bytes with adaptive pixels out of place and
// millions of symbols held a page for many minutes.
Jbig2Picture Jbig2PictureRows(Stream* picture, int width, int height);

}  // namespace velmora::pdfread
