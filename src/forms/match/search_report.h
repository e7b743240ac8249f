// Why each template of a search matched or not: every template with its results, and every anchor with its verdict,
// where it was found, or where it was looked for and what was read there.
#pragma once

#include <velmora/errors.h>

#include <string>

namespace velmora {

class CFormTemplateCollection;

// The report as an XML document in UTF-16, without a byte-order mark. Coordinates are those of the page's current
// image.
RECERR WriteSearchReport(const CFormTemplateCollection& collection, std::u16string* report);

}  // namespace velmora
