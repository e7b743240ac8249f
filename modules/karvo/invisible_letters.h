// What a page of an existing file already holds as invisible text, such as the text layer of an earlier reading.
#pragma once

#include <velmora/image_types.h>

#include <string>

#include "page/letters/letter_store.h"

namespace velmora::karvo {

// The letters of the invisible text of page `page` (from 0) of the PDF file at `path`, in pixels at `resolution`;
// none when the file or the page cannot be read.
CLetterCont InvisibleLettersOf(const std::string& path, const char* password, int page, SIZE resolution);

}  // namespace velmora::karvo
