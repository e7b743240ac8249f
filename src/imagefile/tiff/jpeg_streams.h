// Makes a complete JPEG stream of each strip or tile of a JPEG page. New-style segments lack at most the page's shared
// tables; old-style ones are bare entropy-coded data, whose header is rebuilt from tables found elsewhere in the file.
#pragma once

#include "imagefile/tiff/page_layout.h"

namespace velmora::tiff {

class JpegStreams {
 public:
  RECERR Prepare(const File& file, const Directory& directory, const PageLayout& page);
  RECERR Stream(const File& file, const PageLayout& page, size_t segment, Bytes* stream) const;
  bool IsRebuilt() const { return rebuilt_; }

 private:
  Bytes prefix_;  // the shared tables without their end marker, or the rebuilt header
  // The last shared tables that a page of the file gave: a later page without tables of its own still uses them.
  Bytes shared_tables_;
  bool rebuilt_ = false;
};

}  // namespace velmora::tiff
