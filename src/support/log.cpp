/*
 * Formats log messages and appends them to one file, passing those of the API module to a function
 * of the host as well. Log asks LogEnabled first, without a lock; WriteLog then builds the line
 * and takes the mutex only to write it.
 */
#include "support/log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "support/api_output.h"
#include "support/paths.h"
#include "support/scope_exit.h"
#include "support/system.h"

namespace velmora {
namespace {

constexpr const char* kModuleNames[] = {"api",   "kernel", "settings", "text",      "image",       "imagefile",
                                        "spell", "page",   "layout",   "vote",      "recognition", "output",
                                        "batch", "tools",  "font",     "classifier"};
// This checks the number of names, not their order, which must follow LogModule.
static_assert(std::size(kModuleNames) == static_cast<size_t>(LogModule::kClassifier) + 1);

constinit std::mutex log_mutex;
constinit std::FILE* log_file = nullptr;
// At 0 nothing is enabled, as the lowest level is 1.
constinit std::atomic<int> log_level = 0;

constinit std::atomic<RECERR (*)(int, const char*)> api_output = nullptr;

void PassToHost(LogLevel level, const std::string& message) {
  thread_local bool inside = false;  // the host's function may call the library
  const auto output = api_output.load();
  // A nested call finds the flag set and returns before the guard exists, so the outer call's flag
  // stays set.
  if (!output || std::exchange(inside, true)) return;
  const ScopeExit leave([] { inside = false; });
  output(static_cast<int>(level), message.c_str());
}

// Runs as the library loads, possibly before dynamic initializers; the constinit variables above
// are ready by then.
[[gnu::constructor]] void OpenLogNamedByEnvironment() {
  const char* path = secure_getenv("VELMORA_LOG");
  const char* level = secure_getenv("VELMORA_LOG_LEVEL");
  if (path) SetLogFile(path, level ? static_cast<LogLevel>(std::atoi(level)) : LogLevel::kTrace);
}

}  // namespace

bool SetLogFile(const std::string& path, LogLevel most_detailed) {
  const std::lock_guard lock(log_mutex);
  // Standard error is not ours to close.
  if (log_file && log_file != stderr) std::fclose(log_file);
  log_file = path.empty() ? nullptr : path == "-" ? stderr : std::fopen(path.c_str(), "ae");
  // A file that fails to open leaves the log silent, with the earlier file already closed.
  log_level = log_file ? static_cast<int>(most_detailed) : 0;
  return log_file || path.empty();
}

void SetApiPOutputFormatFunc(RECERR (*output)(int level, const char* text)) { api_output = output; }

bool LogEnabled(LogLevel level) { return static_cast<int>(level) <= log_level.load(std::memory_order_relaxed); }

void WriteLog(LogModule module, LogLevel level, const PlacedFormat& format, std::initializer_list<FormatArg> args) {
  std::string message = FormatArgs(format.text, args);
  while (message.ends_with('\n')) message.pop_back();
  // No lock is held here, so the host's function may call SetLogFile.
  if (module == LogModule::kApi) PassToHost(level, message);
  const std::string line =
      Format("%d t%d %s/%d %s:%d %s\n", RecGetTime(), CurrentThreadId(), kModuleNames[static_cast<int>(module)], level,
             FileNameOf(format.place.file), format.place.line, message);
  const std::lock_guard lock(log_mutex);
  // Another thread may have closed the file since LogEnabled was asked.
  if (!log_file) return;
  std::fwrite(line.data(), 1, line.size(), log_file);
  std::fflush(log_file);
}

}  // namespace velmora
