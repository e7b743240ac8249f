// CQVL: a page file as an image file of one page. It has no lines: the whole page is handed over.
#pragma once

#include "imagefile/image_file.h"

namespace velmora {

class CQVL final : public CIMF {
 public:
  CQVL();
  ~CQVL() override;

  RECERR PagesInImage(int* count) override;
  RECERR LoadImageHeader(int page, tagIMAGE* description) override;

  // Of the page's current image, once the header has been read.
  const IMG_INFO& GetPageInfo() const { return info_; }
  // The page, wholly in memory and no longer tied to the file.
  RECERR TakePage(std::unique_ptr<CPage>* page);
  // Writes the page with its letters and frames, and leaves it as it was.
  RECERR WritePage(CPage* page);

 private:
  std::unique_ptr<CPage> page_;
  IMG_INFO info_ = {};
};

}  // namespace velmora
