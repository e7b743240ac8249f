// The recognition areas of a template search. The text and barcode anchors of all templates are grouped by the kind
// of recognition they need; each group's search windows are copied into one page-sized image, which is recognised
// once, so that a page is not read again for every template.
#pragma once

#include <velmora/letters.h>

#include <vector>

namespace velmora {

class CFormTemplateCollection;

// The selector anchors come first: they decide which templates are searched at all.
enum class AreaStage { kSelectors = 0, kAll = 1 };

// Gives every text and barcode anchor of the selected templates its area, making areas as needed, and copies its
// search window into the area's image. API_PARAMETER_ERR without templates; IMG_NOANCHOR_ERR when the last stage
// leaves the collection without an area; the image error when a window cannot be copied. Barcode types are joined
// by the rules of the current collection.
RECERR PrepareAnchorAreas(CFormTemplateCollection& collection, AreaStage stage, bool layered);

// Recognises, in collection `sid`, every area that has not been recognised yet. Text areas of machine print take the
// page's own letters when they are given. A failed recognition is returned; MEM_NOMEMORY_ERR when a page for an area
// cannot be made.
RECERR RecognizeAnchorAreas(int sid, CFormTemplateCollection& collection, AreaStage stage, bool layered,
                            const std::vector<LETTER>* page_letters);

}  // namespace velmora
