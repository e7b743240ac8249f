/*
 * Starts the library, prepares the tunables that an option line may name, applies the line and
 * leaves a watchdog thread running. An option line is split into words and handed to read_configs
 * as an argument list. The watchdog learns about the current page from the atomics page_time_limit
 * and page_clock_start, and ends the process itself when the page runs over. FormatLastError
 * describes both a failed start and the warnings left behind by a successful one.
 */
#include "testtools/test_setup.h"

#include <velmora/library.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "core/log_control.h"
#include "core/tunables/array_tunable.h"
#include "core/tunables/by_name.h"
#include "core/tunables/threshold_file.h"
#include "engine/module_store.h"
#include "support/diagnostics.h"
#include "support/format.h"
#include "support/memory.h"
#include "support/threads.h"
#include "testtools/named_settings.h"
#include "testtools/test_session.h"
#include "testtools/test_tunables.h"
#include "text/languages/language_table.h"

namespace velmora::testtools {

namespace {

constexpr int kInitFailed = 0x103;
constexpr int kLanguageCount = LANG_SIZE;
constexpr unsigned kLanguagesBytes = kLanguageCount * sizeof(int32_t);
constexpr int kLongestWatchdogSleep = 100;  // seconds
constexpr int kUiTextBytes = 900;
constexpr int64_t kMicrosecondsPerSecond = 1'000'000;

// The descriptor is declared first, so it is destroyed after the tunable whose constructor was
// given a pointer to its text.
struct LanguagesTunable {
  std::string descriptor;
  std::unique_ptr<ARRAY_THRESHOLD> tunable;
};

LanguagesTunable& Languages() {
  static LanguagesTunable languages;
  return languages;
}

// Kept for the life of the process, so that its tunables and settings stay registered.
OModule* preloaded_module = nullptr;

void SleepSeconds(int seconds) { std::this_thread::sleep_for(std::chrono::seconds(seconds)); }

// Ends a run whose page has used more processor time than _Timeout allows.
void TestWatchdogThread() {
  // -1 stands for no measurement yet; with a limit of 0 it makes the sleep 0 + 1 = 1 second, so an
  // idle watchdog looks for a new limit every second.
  int elapsed = -1;
  for (;;) {
    int limit = page_time_limit;
    // Sleeps for the time the page has left at the earliest: with a limit of 30 and 12 seconds
    // used, 18 seconds. The upper bound makes a long limit get checked again after 100 seconds at
    // most.
    SleepSeconds(std::clamp(limit - elapsed, 1, kLongestWatchdogSleep));
    // Read again because the limit may have been changed or switched off during the sleep.
    limit = page_time_limit;
    if (limit <= 0) {
      elapsed = -1;
      continue;
    }
    elapsed = static_cast<int>((ProcessorClock() - page_clock_start) / kMicrosecondsPerSecond);
    if (elapsed >= limit) break;
  }
  global_log().logger("%s", "Timeout");
  // Code 0 is not kUserVisibleEvent, so ShellLogCallback does not forward this record; the
  // ShellReport call tells the host.
  global_log().log_action(0, LOG_RECORD, nullptr);
  ShellReport(kReportFatal, "Timeout");
  std::fflush(stdout);
  EmergencyTermination = 1;
  std::_Exit(kFatalExitCode);
}

void StartWatchdog() {
  Thread watchdog(TestWatchdogThread);
  watchdog.Abandon();
}

// Copies a text that the library allocated, gives it back with kRecFree and clears the caller's
// pointer. Null becomes an empty string.
std::string TakeText(char*& text) {
  std::string taken = text ? text : "";
  if (text) kRecFree(text);
  text = nullptr;
  return taken;
}

std::string ForceFailPart(const char* format) {
  const std::string engine = TunableText("force_fail_engine");
  return engine.empty() ? std::string() : Format(format, engine);
}

}  // namespace

std::vector<std::string> SplitOptionLine(std::string_view text) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < text.size()) {
    if (text[at] == ' ') {
      ++at;
      continue;
    }
    const bool quoted = text[at] == '"';
    // Steps over the opening quote. A quote counts only at the start of a word: -a "b c" gives -a
    // and b c, while x"b c" gives x"b and c".
    const size_t start = at + quoted;
    size_t end = text.find(quoted ? '"' : ' ', start);
    // An unclosed quote takes the rest of the line.
    if (end == std::string_view::npos) end = text.size();
    words.emplace_back(text.substr(start, end - start));
    at = end + 1;
  }
  return words;
}

void ApplyOptionLine(const char* text) {
  if (!text || !*text) return;
  const std::vector<std::string> words = SplitOptionLine(text);
  std::vector<const char*> arguments;
  for (const std::string& word : words) arguments.push_back(word.c_str());
  // Ends the list in the manner of argv; the count passed on leaves this null out. The pointers
  // refer to the strings in words, which must stay unchanged until read_configs returns.
  arguments.push_back(nullptr);
  read_configs(static_cast<int>(words.size()), arguments.data());
}

bool FormatLastError(RECERR code, std::string& text, const char* file_name) {
  int extended = 0;
  char* message = nullptr;
  char* xml = nullptr;
  const RECERR last = kRecGetLastErrorExA(&extended, &message, &xml);
  const std::string detail = TakeText(message);
  const std::string errors = TakeText(xml);
  // Depends on what the library had stored, not on the code passed in, so a caller can pass REC_OK
  // to ask whether anything is left to tell.
  const bool pending = last != REC_OK || !errors.empty();
  const RECERR shown = code != REC_OK ? code : last;
  if (!error_uitext) {
    const char* symbol = "";
    kRecGetErrorInfo(shown, &symbol);
    // The file name stands in only when the library gave no detail of its own.
    const std::string shown_detail = !detail.empty() ? detail : file_name ? file_name : "";
    text += Format("rc=\033[91m%#x %s\033[0m%s%s%s", static_cast<unsigned>(shown), symbol ? symbol : "",
                   ForceFailPart(", force_fail %s"), shown_detail.empty() ? "" : " ", shown_detail);
    if (error_xml) text += Format("\n%s", errors);
  } else {
    char ui_text[kUiTextBytes] = "";
    int size = sizeof ui_text;
    kRecGetErrorUITextA(shown, extended, detail.c_str(), ui_text, &size);
    text += Format("rc=\033[91m%#x\033[0m %s\033[91m%s\033[0m", static_cast<unsigned>(shown),
                   ForceFailPart("force_fail %s, "), ui_text);
  }
  return pending;
}

void InvalidParameterHandler(const char* text) { std::printf("\nInvalid parameter error! %s\n", text ? text : ""); }

extern "C" void make_langs_thr() {
  LanguagesTunable& languages = Languages();
  if (languages.tunable) return;
  languages.descriptor = "int set:";
  for (int language = 0; language < kLanguageCount; ++language) {
    const LANGUAGE_INFO* row = GetLanguageRow(language);
    if (language > 0) languages.descriptor += ',';
    // A language without a name still gets its comma, which keeps each name at the position of its
    // language number.
    languages.descriptor += row && row->english_name ? row->english_name : "";
  }
  // Sets element 0 to 1 and the others to 0, so only language 0 starts enabled.
  int32_t only_english[kLanguageCount] = {1};
  languages.tunable = std::make_unique<ARRAY_THRESHOLD>("_Languages", only_english, kLanguagesBytes,
                                                        "Enabled languages", languages.descriptor.c_str());
}

void DeleteLanguagesTunable() { Languages().tunable.reset(); }

const ARRAY_THRESHOLD* EnabledLanguages() { return Languages().tunable.get(); }

int CoreTestInit(InitMode mode, void* /*context*/, const char* options) {
  if (mode != InitMode::kStart) {
    ApplyOptionLine(options);
    return 0;
  }
  // Installed before the library starts, so that it is in place during the start as well.
  set_invalid_parameter_CB(InvalidParameterHandler);
  const RECERR started = kRecInitU8(nullptr, nullptr);
  // API_INIT_WARN counts as started; its warnings are printed below.
  if (started != REC_OK && started != API_INIT_WARN) {
    std::string text;
    FormatLastError(started, text, nullptr);
    LogUserVisible("RecInit failed\n");
    ShellReport(kReportInitFailed, text.c_str());
    return kInitFailed;
  }
  if (std::string pending; FormatLastError(REC_OK, pending, nullptr)) {
    std::printf("kRecInit unreported errors and warnings:\n%s\n-----\n", pending.c_str());
  }
  preloaded_module = OcrPreloadModule(INFO_WYST);
  // The language tunable has to exist before the option line that may set it is applied.
  make_langs_thr();
  ApplyOptionLine(options);
  // Follows the option line because the line may change times_wall_or_cpu.
  RecSetTimeMethod(times_wall_or_cpu);
  StartWatchdog();
  return 0;
}

}  // namespace velmora::testtools
