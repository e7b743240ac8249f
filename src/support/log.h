// Loggers, one for each area of the library. They are silent until the environment variable VELMORA_LOG names a file
// ("-" is standard error) or SetLogFile is called. VELMORA_LOG_LEVEL (1 to 6, default 6) limits the detail.
#pragma once

#include "support/error.h"
#include "support/format.h"

namespace velmora {

enum class LogModule {
  kApi,
  kKernel,
  kSettings,
  kText,
  kImage,
  kImageFile,
  kSpell,
  kPage,
  kLayout,
  kVote,
  kRecognition,
  kOutput,
  kBatch,
  kTools,
  kFont,
  kClassifier,
};

enum class LogLevel { kError = 1, kSevere = 2, kWarning = 3, kInfo = 4, kDetail = 5, kTrace = 6 };

// A format together with the place where it is written.
struct PlacedFormat {
  PlacedFormat(const char* text, SourcePlace place = SourcePlace::Here())  // NOLINT: implicit by design
      : text(text), place(place) {}
  const char* text;
  SourcePlace place;
};

// Appends the log to `path` from now on; an empty path silences it. False when the file cannot be opened.
bool SetLogFile(const std::string& path, LogLevel most_detailed = LogLevel::kTrace);

bool LogEnabled(LogLevel level = LogLevel::kTrace);

void WriteLog(LogModule module, LogLevel level, const PlacedFormat& format, std::initializer_list<FormatArg> args);

template <class... Args>
void Log(LogModule module, LogLevel level, PlacedFormat format, const Args&... args) {
  if (LogEnabled(level)) [[unlikely]]
    WriteLog(module, level, format, {FormatArg(args)...});
}

template <class... Args>
void Trace(LogModule module, PlacedFormat format, const Args&... args) {
  Log(module, LogLevel::kTrace, format, args...);
}

template <class... Args>
void LogError(LogModule module, PlacedFormat format, const Args&... args) {
  Log(module, LogLevel::kError, format, args...);
}

}  // namespace velmora
