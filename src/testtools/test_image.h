// The image step of every page test: languages and code page from the test tunables, then one page of an image file
// or a raw bitmap as the current page, with the manipulations and the recompression that the tunables ask for.
#pragma once

namespace velmora::testtools {

enum ImageStepResult : int { kImageLoaded = 0, kImageFailed = 2 };

// A null or empty name only sets up the languages and the code page, and keeps the current page.
int LoadTestImage(void* context, const char* file_name);

// The text of a tunable's file pattern for the current page.
const char* DumpName(const char* pattern);

}  // namespace velmora::testtools
