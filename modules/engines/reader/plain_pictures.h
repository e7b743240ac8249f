// The recogniser keeps the picture of each line it reads as a PNG file in memory, and decodes it again at once to
// read it. Compressing that file cost as many instructions as drawing and scaling the picture.
#pragma once

namespace velmora::reader {

// While one lives on a thread, the PNG files written there at the default compression store their pixels as they are,
// unfiltered and uncompressed; any other file keeps the compression it asks for. The pixels read back are the same.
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
