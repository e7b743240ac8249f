// Adds one page at the end of a TIFF file: its directory, the values of that, and then its data. The page is linked
// into the chain only when all of it has been written, so a failure leaves the earlier pages as they were.
#pragma once

#include "codec/codec.h"
#include "imagefile/image_file.h"
#include "imagefile/tiff/page_layout.h"

namespace velmora::tiff {

class PageWriter {
 public:
  explicit PageWriter(CIMF& file) : file_(file) {}

  // A page of one strip, in a format other than FF_TIFAUTO. Its data is given either as lines, after
  // StartCompression, or as it is to be stored.
  RECERR Begin(const tagIMAGE& description, bool append, IMF_FORMAT format);
  RECERR StartCompression(tagIMAGE* description, IMF_FORMAT jpeg_format);
  RECERR WriteLines(tagIMAGE* description, const uint8_t* lines, int count);
  RECERR WriteData(ByteSpan data);
  RECERR End(tagIMAGE* description);

  // A whole page of another file, without decoding it.
  RECERR Copy(const File& source, std::endian source_order, const Directory& directory, const PageLayout& page);

  // Takes back what has been written of an unfinished page.
  void Abandon();

 private:
  struct Field {
    uint16_t tag;
    FieldType type;
    std::vector<uint32_t> values;  // two for each rational
  };

  RECERR FindEnd(bool append, std::endian order_of_new_file);
  void DescribePage(const tagIMAGE& description);
  void Set(uint16_t tag, FieldType type, std::vector<uint32_t> values);
  Bytes DirectoryBytes() const;
  RECERR Flush();
  RECERR Link();

  CIMF& file_;
  IfdChain chain_;
  uint64_t old_size_ = UINT64_MAX;  // of the file, while a page is unfinished
  uint64_t start_ = 0;              // of the directory
  uint64_t data_start_ = 0;
  uint64_t end_ = 0;
  std::vector<Field> fields_;
  IMF_FORMAT format_ = FF_TIFNO;
  Bytes pending_;
  Compressor codec_;
  std::unique_ptr<CIMF> jpeg_;
  uint32_t lines_ = 0;
};

}  // namespace velmora::tiff
