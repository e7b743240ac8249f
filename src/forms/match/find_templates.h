// Which of a host's templates a filled page matches: the templates that the page range and the form path let take
// part, searched as one collection, with the best match kept on the page.
#pragma once

#include <velmora/errors.h>

#include <span>
#include <string>

namespace velmora {

class CFormTemplate;
class CFormTemplateCollection;
class CMatchTemplate;
class CPage;

struct TemplateFilter {
  const char16_t* formPath = nullptr;  // a template's name must begin with it; null or empty for any
  int firstPage = -1;                  // negative: from the first
  int lastPage = -1;                   // negative: to the last
};

struct FoundTemplates {
  CFormTemplateCollection* collection = nullptr;  // the caller's to free; null when nothing could be searched
  CMatchTemplate* best = nullptr;
  int confidence = 0;  // percent
  int matches = 0;
};

// API_PARAMETER_ERR for no templates, an empty page range, a template with an anchor that is neither text nor
// barcode, or no template let take part; PAGE_HANDLE_ERR for one that is not live. Null entries are passed over.
RECERR FindFormTemplate(CPage& page, std::span<CFormTemplate* const> templates, const TemplateFilter& filter,
                        FoundTemplates& found);

}  // namespace velmora
