#include "core/tunables/threshold_file.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "core/tunables/array_tunable.h"
#include "core/tunables/by_name.h"
#include "core/tunables/entry_lines.h"
#include "support/file.h"
#include "support/log.h"
#include "support/paths.h"

namespace velmora {
namespace {

using Status = ThresholdFileResult::Status;

// What the verbose mode prints.
class Console {
 public:
  Console(const std::string& path, bool verbose) : name_(FileNameOf(path)), verbose_(verbose) {}

  void CannotLoad() const { Print(Format("*\n*\n*\n* Cannot load %s\n*\n*\n*\n", name_)); }
  void Banner() {
    if (!std::exchange(banner_printed_, true)) Print(Format("*\n*\n*\n* Loading %s\n*\n*\n*\n", name_));
  }
  void FailedAt(const std::string& line) {
    Banner();
    Print(Format("* Failed at: %s\n", line));
  }

 private:
  void Print(const std::string& text) const {
    if (verbose_) std::fputs(text.c_str(), stdout);
  }

  std::string_view name_;
  bool verbose_;
  bool banner_printed_ = false;
};

template <class Kind>
std::vector<std::string> ValuesOf(Kind& tunable) {
  return {tunable.get_value()};
}

std::vector<std::string> ValuesOf(ARRAY_LIST_THRESHOLD& tunable) {
  std::vector<std::string> values;
  for (ARRAY_IT item(tunable.list()); !item.at_end(); item.forward()) values.push_back(item.get_value());
  if (values.empty()) values.emplace_back();
  return values;
}

class ThresholdWriter {
 public:
  ThresholdWriter(bool changed_only, ThresholdScope scope) : changed_only_(changed_only), scope_(scope) {}

  template <class... Kinds>
  const std::string& TextOf() {
    (AddKind<Kinds>(), ...);
    return text_;
  }

 private:
  template <class Kind>
  void AddKind() {
    for (Kind* tunable : Kind::all()) {
      const ThresholdScope excluded = tunable->is_global() ? ThresholdScope::kLocal : ThresholdScope::kGlobal;
      if (tunable->get_name() && scope_ != excluded) Add(*tunable);
    }
  }

  template <class Kind>
  void Add(Kind& tunable) {
    if (changed_only_ && tunable.match_default()) {
      if (*tunable.watch()) text_ += Format("%s*\n", tunable.get_name());
      return;
    }
    if (tunable.get_type()) DefineType(tunable.get_type());
    for (const std::string& value : ValuesOf(tunable)) {
      const std::string entry = Format("%s%s\t%s\t", tunable.get_name(), *tunable.watch() ? "*" : "", value);
      std::string comment;
      if (tunable.get_type()) comment += Format("# %s ", tunable.get_type());
      if (tunable.get_comment()) comment += Format("# %s", tunable.get_comment());
      // The comment only describes, and is cut where a reader would otherwise take the rest for a line of its own.
      if (entry.size() < kLongestEntryLine) comment.resize(std::min(comment.size(), kLongestEntryLine - entry.size()));
      text_ += entry + comment + '\n';
    }
  }

  void DefineType(const char* name) {
    const THRESHOLD_TYPE* type = THRESHOLD_TYPE::find_by_name(name);
    if (type && defined_.insert(type).second) text_ += Format("# def %s\t%s\n", name, type->definition());
  }

  bool changed_only_;
  ThresholdScope scope_;
  std::set<const THRESHOLD_TYPE*> defined_;
  std::string text_;
};

}  // namespace

ThresholdFileResult read_thresholds_ex(const std::string& path, ThresholdReading mode) {
  Trace(LogModule::kKernel, "Loading %s", path);
  Console console(path, mode == ThresholdReading::kVerbose);
  const auto lines = ReadEntryLines(path);
  if (!lines) {
    Trace(LogModule::kKernel, "cannot load %s", path);
    console.CannotLoad();
    return {Status::kCannotOpen};
  }
  bool first_entry = true;
  for (const EntryLine& line : *lines) {
    Trace(LogModule::kKernel, "|THR: %s", line.shown);
    if (line.comment) continue;
    if (std::exchange(first_entry, false)) {
      if (line.name.starts_with("silent")) continue;
      console.Banner();
    }
    if (line.open_quote || (line.Apply() != REC_OK && mode != ThresholdReading::kSkipRefusals)) {
      Trace(LogModule::kKernel, "THR: failed!");
      console.FailedAt(line.shown_entry);
      return {Status::kRefused, line.shown_entry};
    }
  }
  Trace(LogModule::kKernel, "THR: finished!");
  return {};
}

ThresholdFileResult read_thresholds(const std::string& path, bool stop_at_refusal) {
  return read_thresholds_ex(path, stop_at_refusal ? ThresholdReading::kStopAtRefusal : ThresholdReading::kSkipRefusals);
}

bool read_settings(const std::string& path) {
  default_settings();
  return !read_thresholds(path, true).ok();
}

int write_thresholds(const std::string& path, bool changed_only, ThresholdScope scope) {
  ThresholdWriter writer(changed_only, scope);
  const std::string& text =
      writer.TextOf<INT_THRESHOLD, FLOAT_THRESHOLD, DOUBLE_THRESHOLD, ARRAY_THRESHOLD, ARRAY_LIST_THRESHOLD>();
  return Failed(ReplaceFile(path, BytesOf(text))) ? -1 : 0;
}

int write_settings(const std::string& path, bool changed_only) {
  return write_thresholds(path, changed_only, ThresholdScope::kGlobal);
}

}  // namespace velmora
