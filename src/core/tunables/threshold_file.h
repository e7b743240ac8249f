// Threshold files and configuration arguments (docs/tunables.md). Both set tunables, and by dotted names the settings
// of the global collection.
#pragma once

#include <string>

namespace velmora {

enum class ThresholdReading {
  kStopAtRefusal = 0,
  kSkipRefusals = 1,
  kVerbose = 2,  // stops at a refusal, and prints banners on the standard output
};

struct ThresholdFileResult {
  enum class Status { kRead, kCannotOpen, kRefused };

  bool ok() const { return status == Status::kRead; }

  Status status = Status::kRead;
  std::string refused_line;  // with a password masked
};

// The lines before a refused one keep their effect.
ThresholdFileResult read_thresholds_ex(const std::string& path, ThresholdReading mode);
ThresholdFileResult read_thresholds(const std::string& path, bool stop_at_refusal);
// Starts from the defaults of all tunables. True on failure.
bool read_settings(const std::string& path);

enum class ThresholdScope { kLocal = -1, kAll = 0, kGlobal = 1 };

// 0, or -1 when the file cannot be written. write_settings writes the global tunables.
int write_thresholds(const std::string& path, bool changed_only, ThresholdScope scope);
int write_settings(const std::string& path, bool changed_only);

// Applies arguments, each "name=value" or the name of a configuration file, which is looked for as it stands, beside
// the executable, and in its "configs" folder. Returns 0; a failure is a fatal event of the global log.
int read_configs(int count, const char* const* arguments);
// There is no registry on this platform.
inline int read_configs_from_registry(const char* /*key*/) { return -1; }

}  // namespace velmora
