// Starting the library for a test run, the option line, the watchdog and the text that describes an error.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/tunables/array_tunable.h"
#include "support/error.h"

namespace velmora::testtools {

enum class InitMode { kStart = 0, kDefaults = 1, kOptions = 2 };

// kStart starts the library and the watchdog and applies the options; the others only apply the options. 0, or
// 0x103 when the library did not start.
int CoreTestInit(InitMode mode, void* context, const char* options);

// Words of an option line: blanks separate them, and a word in double quotes keeps its blanks but not its quotes.
std::vector<std::string> SplitOptionLine(std::string_view text);
void ApplyOptionLine(const char* text);

// Appends the description of `code` (the thread's last error when it is 0) to `text`; true when the library had an
// error or an error list to tell.
bool FormatLastError(RECERR code, std::string& text, const char* file_name);

// The tunable of the enabled languages, made on first use and dropped by the quit operations.
void DeleteLanguagesTunable();
// Null until make_langs_thr has run.
const ARRAY_THRESHOLD* EnabledLanguages();

void InvalidParameterHandler(const char* text);

extern "C" {
void make_langs_thr();
}

}  // namespace velmora::testtools
