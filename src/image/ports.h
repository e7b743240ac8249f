// What an image needs of the page that holds it.
#pragma once

#include "image/image.h"

namespace velmora {

class ImageOwnerPort {
 public:
  // The pixels that a page has fetched for one of its images.
  struct Fetched {
    ImagePtr image;                 // null after a failure, which is recorded as the image error
    bool from_data_stream = false;  // decompressed, so no more saved than the image was before
  };

  // These two are asked with the page mutex (CCrS) held, so they must not wait.
  virtual uint64_t LockingThread(const CPage& page) const = 0;
  virtual bool HasDataStreamFor(const CPage& page, const CImage& image) const = 0;

  // True for a page whose images are descriptions without pixels.
  virtual bool HoldsGeometryOnly(const CPage& page) const = 0;
  virtual void OnImageChanged(CPage& page, const CImage& image) const = 0;
  virtual void OnPaletteChanged(CPage& page) const = 0;
  // Called without the page mutex, by the one thread that holds the image meanwhile.
  virtual Fetched FetchPixels(CPage& page, const CImage& image) const = 0;

 protected:
  ~ImageOwnerPort() = default;
};

void InstallImageOwnerPort(const ImageOwnerPort* port);

// Null until it is installed.
const ImageOwnerPort* ImageOwner();

}  // namespace velmora
