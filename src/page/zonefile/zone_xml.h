// What the sources of the XML zone files share.
#pragma once

#include "core/xml/xml_tree.h"

namespace velmora {

class CPage;

// Kernel.Form.AnchorSel.OptimizeAnchors: reference anchors are written in their shortest form, and read as four.
bool OptimizeAnchors();

// Appends a user zone for each form group and check box below the root of a form document. Throws xml_exc.
RECERR ReadFormDocument(const DOM_ELEMENT& root, CPage& page);

}  // namespace velmora
