// What a page may ask of Poppler: the checks made before it is drawn or read, where Poppler itself would overflow the
// stack or take memory far beyond what the file's bytes describe.
#pragma once

#include <Object.h>
#include <XRef.h>

namespace velmora::pdfread {

// Whether the page at `page`, with the `resources` that it has or inherits, reaches through them and its annotations no
// function nested or joined beyond what a drawing needs, no code map that covers more codes than any font has, and no
// content, of its own or of its forms, patterns and glyphs, that asks for far more parsing than its bytes describe.
bool WithinPopplerLimits(XRef* xref, Ref page, const Object& resources);

}  // namespace velmora::pdfread
