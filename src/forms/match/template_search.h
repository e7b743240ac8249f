// How well the page matches one template: its anchors located among the recognised letters, their candidates
// combined and rated, the weak results dropped, the check and reference anchors searched, and every result told
// which anchors were not found.
#pragma once

#include <velmora/errors.h>

namespace velmora {

class CFormTemplateCollection;

// Fills the template entry's match and non-match lists. PAGE_HANDLE_ERR without that template; otherwise REC_OK or
// what the check-anchor search returned.
RECERR SearchTemplate(CFormTemplateCollection& collection, int template_index);

}  // namespace velmora
