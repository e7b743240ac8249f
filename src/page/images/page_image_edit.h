#pragma once

#include "page/page.h"

namespace velmora {

// Whether an edit of the current image must leave the original as it is.
bool GetPreserveOriginalImg(const CPage& page);

// Stands around every change of a page's current image in place. Beforehand it separates an original that is to be
// kept; afterwards it drops an original and a data stream that no longer describe the page.
class CPageImageEdit {
 public:
  CPageImageEdit() = default;
  ~CPageImageEdit();
  CPageImageEdit(const CPageImageEdit&) = delete;
  CPageImageEdit& operator=(const CPageImageEdit&) = delete;

  // `modified`: the edit changes the pixels in a way that the data stream cannot reproduce, as a quarter turn can.
  [[nodiscard]] RECERR Begin(CPage& page, bool modified);
  void SetModified() { modified_ = true; }

 private:
  RECERR SeparateFromOriginal(const CImage& original);
  void Finish();

  CPage* page_ = nullptr;
  const CImage* image_ = nullptr;  // only compared: the edit may have replaced it
  bool active_ = false;            // the original is given up if the edit changes anything
  bool was_changed_ = false;
  bool modified_ = false;
};

}  // namespace velmora
