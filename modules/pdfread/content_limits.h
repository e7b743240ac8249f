// What the content of a page, a form, a pattern or a glyph may ask of Poppler's parsing: the checks made on it before
// the page is drawn or read.
#pragma once

#include <Object.h>
#include <XRef.h>

namespace velmora::pdfread {

// Whether `content`, a content stream or a page's array of them, asks Poppler for far more work than its bytes
// describe: stretches of content longer than any page holds between its operators, inline images that declare far
// more bytes than the content holds after them, or an array that names its streams again thousands of times.
bool ContentTooCostly(XRef* xref, Object& content);

}  // namespace velmora::pdfread
