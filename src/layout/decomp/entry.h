// What the entries of the decomposition share.
#pragma once

#include "image/image.h"
#include "layout/decomp/state.h"
#include "support/function_ref.h"

namespace velmora {

using EntryBody = FunctionRef<RECERR(DECOMPSTATE& state, CImage& image)>;

// Checks the library and the handle, and runs the body on the page.
RECERR WithPage(HPAGE handle, FunctionRef<RECERR(CPage&)> body);

// Checks the library and the handle, and runs the body with a new state and the page's black-and-white image.
RECERR WithDecompState(HPAGE handle, EntryBody body);

// An area of the current image (null: all of it) in pixels of the black-and-white one.
RECT AreaInImage(const DECOMPSTATE& state, const CImage& image, const RECT* area);

// Takes the graphic zones out of the text zones that overlap them; `resolution` is that of the zones' pixels.
void DecompCutGraphicsOutOfText(CPage& page, SIZE resolution);

// Lets the stages find the page of a work image, for its lines and its PDF letters.
class [[nodiscard]] ScopedParentPage {
 public:
  ScopedParentPage(CImage& work, CPage& page) : work_(work) { work.SetParentPage(&page); }
  ~ScopedParentPage() { work_.SetParentPage(nullptr); }
  ScopedParentPage(const ScopedParentPage&) = delete;
  ScopedParentPage& operator=(const ScopedParentPage&) = delete;

 private:
  CImage& work_;
};

}  // namespace velmora
