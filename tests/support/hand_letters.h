// Pages whose letters are placed by hand from the truth of a drawing, as a recognition engine would report them.
#pragma once

#include <memory>

#include "page/page.h"
#include "tests/support/page_painter.h"

namespace velmora::test {

// The drawing as its black-and-white and OCR image, with a letter for each drawn character, a space between the words
// of a line and a line end after its last word, all in one flow zone that covers the page.
std::unique_ptr<CPage> RecognisedPage(const PagePainter& painter);

}  // namespace velmora::test
