// What zone location and its calls ask of the recognition driver.
#pragma once

#include <velmora/languages.h>

namespace velmora {

class CPage;

// Groups the user zones by filter and dictionary section into the page's character sets.
void SetUpZoneCharSets(CPage& page);

// Releases what recognition has left on the page; `after_timeout` when a worker was ended in the middle of it.
RECERR FreeRecognitionData(CPage& page, bool after_timeout);

// The best of English, Japanese, Chinese and Korean by the shapes on the page.
RECERR OcrSuggestAsianLanguage(CPage& page, LANGUAGES* language);

}  // namespace velmora
