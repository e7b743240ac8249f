// The template search of a filled page: its anchor areas recognised, the selector anchors tried, every template
// searched, and the results gathered, ranked and judged.
#pragma once

#include <velmora/errors.h>

namespace velmora {

class CFormTemplateCollection;
class CMatchTemplate;
class CPage;

// Stops after the anchor areas are recognised and the selectors tried, for a check of the templates themselves.
enum class MatchScope { kFullSearch, kAreasOnly };

struct MatchOutcome {
  CMatchTemplate* best = nullptr;  // in the collection's match list
  int matches = 0;
  double confidence = 0;  // of the best match, 0..1
};

// Matches the page against the collection's templates, which are added and enabled already. The collection keeps
// its areas and results. IMG_NOMATCH_ERR, or the status of the first failed template that has one, when nothing
// matched.
RECERR MatchTemplates(CPage& page, CFormTemplateCollection& collection, MatchOutcome& outcome,
                      MatchScope scope = MatchScope::kFullSearch);

// Searches every selected template, on the image workers when there are more than a few.
RECERR SearchAllTemplates(CFormTemplateCollection& collection);

}  // namespace velmora
