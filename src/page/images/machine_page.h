#pragma once

#include "page/page.h"

namespace velmora {

// Lets zone location see a PDF page's machine print without its background layer. The first call of machine() swaps a
// black-and-white image made that way into the page, and the destructor puts the former one back.
class CMachinePage {
 public:
  explicit CMachinePage(CPage& page);
  ~CMachinePage();
  CMachinePage(const CMachinePage&) = delete;
  CMachinePage& operator=(const CMachinePage&) = delete;

  CPage& machine() { return prepared_ ? pending() : first(); }
  // The page as it is now.
  CPage& pending() const { return page_; }

 private:
  CPage& first();

  CPage& page_;
  std::unique_ptr<CImage> former_image_;
  uint32_t former_flag_ = 0;
  bool prepared_ = false;
  bool swapped_ = false;
};

}  // namespace velmora
