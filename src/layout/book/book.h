// Finding the gutter of a book spread, and cutting there. All work in the thread's current collection.
#pragma once

#include <velmora/books.h>

#include <memory>

namespace velmora {

class CImage;
class CPage;

RECERR DetectBook(CPage& page, CUT_INFO& cut);

// Both pages are null when `cut` describes none.
RECERR ImgCutInTwo(CUT_INFO cut, const CImage& image, std::unique_ptr<CImage>& left, std::unique_ptr<CImage>& right);

void ImgResetBookSize();

}  // namespace velmora
