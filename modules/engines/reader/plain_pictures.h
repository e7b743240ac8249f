// The recogniser keeps the picture of each line it reads as a PNG file in memory, and decodes it again at once to
// read it. Compressing that file cost as many instructions as drawing and scaling the picture, and even a stored one
// took a pass of the PNG library over every row each way.
#pragma once

namespace velmora::reader {

// While one lives on a thread, the pictures that the image library is asked to write there as PNG files in memory are
// written in its own serialized form, and the PNG files written there at the default compression store their pixels as
// they are, unfiltered and uncompressed; any other file keeps the form it asks for. The pixels read back are the same.
class PlainPictures {
 public:
  PlainPictures();
  ~PlainPictures();
  PlainPictures(const PlainPictures&) = delete;
  PlainPictures& operator=(const PlainPictures&) = delete;

 private:
  bool outer_;
};

}  // namespace velmora::reader
