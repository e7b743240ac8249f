// Applying a form template to a filled page: its zones become the page's, moved onto the fields of the page.
#pragma once

#include <velmora/errors.h>

namespace velmora {

class CFormTemplate;
class CMatchTemplate;
class CPage;

// A template with text or barcode anchors is searched for on the page first and registered by the match; one with
// bitmap or letter anchors, or none, is registered by them directly, and its form zones are positioned and cleaned.
RECERR ApplyFormTemplate(CPage& page, const CFormTemplate& form_template);

// Registers the page onto the template of a search result. The result's collection keeps the page's images as they
// were at its first registration, so that one search can register the same page again.
RECERR ApplyFormTemplateMatch(CPage& page, CMatchTemplate& match);

// ApplyFormTemplate of the template in a file.
RECERR ApplyFormTemplateFile(CPage& page, const char* path);

}  // namespace velmora
