// The recognize step: one test on the current page, timed phase by phase. The OCR test drives the page through the
// public calls in a fixed order, each step switched and parameterised by a test tunable.
#pragma once

#include <velmora/letters.h>
#include <velmora/types.h>
#include <velmora/zones.h>

#include <span>

#include <string>

#include "support/error.h"
#include "testtools/test_session.h"

namespace velmora::testtools {

enum PageTestResult : int { kTestPassed = 0, kNoPageLoaded = 2, kTestFailed = 6 };

int RunPageTest(void* context, const char* output_name);
RECERR RecognizeTestPage(const std::string& output_name, PhaseTime& zoning, PhaseTime& export_time);
void ApplyPagePreprocessBits();
RECERR PreprocessTestPage(int sid, HPAGE page);
RECERR LoadTestZones();
RECERR RecognizeZonesOneByOne(const char* text_path);
// Zone k of the page becomes the box of the letters of zone k; zones without letters are empty.
RECERR ZonesFromLetters(HPAGE page, std::span<const LETTER> letters);
bool GetDetectedLanguagesText(int sid, HPAGE page);

// Inserts a zone of that type over the whole current image, as the first zone.
RECERR InsertFullPageZone(HPAGE page, ZONETYPE type);

// The times tree after a page, as _print_sts_times asks.
void StepTimesTree();

}  // namespace velmora::testtools
