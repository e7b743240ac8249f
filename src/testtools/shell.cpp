#include "testtools/shell.h"

#include <velmora/library.h>
#include <velmora/settings_tree.h>

#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/log_control.h"
#include "core/tunables/array_tunable.h"
#include "core/tunables/by_name.h"
#include "core/tunables/threshold_file.h"
#include "support/memory.h"
#include "support/text.h"
#include "testtools/export_document.h"
#include "testtools/page_test.h"
#include "testtools/test_image.h"
#include "testtools/test_setup.h"
#include "testtools/test_tunables.h"

namespace velmora::testtools {

namespace {

constexpr std::string_view kBlanks = " \t";

struct ShellState {
  void* context = nullptr;
  std::optional<ARRAY_IT> iterator;
  bool iterating = false;
};

ShellState& Shell() {
  static ShellState state;
  return state;
}

int BadArgument(const char* text) {
  ShellReport(kReportBadArgument, text);
  return kShellBadArgument;
}

int Done() { return ShellReport(kReportSuccess); }

// The image step of the "image" and "recognize" commands.
int RefreshImage() {
  TestSession& session = Session();
  if (image_source == static_cast<int>(ImageSource::kFile)) {
    return LoadTestImage(Shell().context, image_filename.c_str());
  }
  if (image_source == static_cast<int>(ImageSource::kLastBitmap) && session.settings_changed) {
    return LoadTestImage(Shell().context, nullptr);
  }
  return 0;
}

bool SetSettingValue(const std::string& name, const std::string& value) {
  HSETTING node = nullptr;
  INTBOOL has_setting = 0;
  if (Failed(kRecSettingGetHandle(nullptr, name.c_str(), &node, &has_setting))) return false;
  const RECERR result =
      has_setting ? kRecSettingSetSymbolic(0, node, value.c_str()) : kRecSettingSetToDefault(0, node, 1);
  return result == REC_OK;
}

bool SetValue(std::string_view argument) {
  const size_t equals = argument.find('=');
  if (equals == std::string_view::npos) {
    return argument.empty() || set_value(std::string(argument).c_str(), nullptr, 0, false);
  }
  std::string_view name = argument.substr(0, equals);
  name = name.substr(0, name.find_last_not_of(kBlanks) + 1);
  std::string_view value = argument.substr(equals + 1);
  value.remove_prefix(std::min(value.find_first_not_of(kBlanks), value.size()));
  if (name.find('.') != std::string_view::npos) return SetSettingValue(std::string(name), std::string(value));
  return set_value(std::string(argument).c_str(), std::string(value).c_str(), static_cast<unsigned>(name.size()),
                   false);
}

std::optional<std::string> SettingValue(const char* name) {
  HSETTING node = nullptr;
  if (Failed(kRecSettingGetHandle(nullptr, name, &node, nullptr))) return std::nullopt;
  unsigned size = 0;
  kRecSettingGetSymbolic(0, node, nullptr, &size);
  if (size == 0) return std::nullopt;
  const std::unique_ptr<char, RmFree> buffer(static_cast<char*>(D_RmAlloc(size)));
  if (!buffer || Failed(kRecSettingGetSymbolic(0, node, buffer.get(), &size))) return std::nullopt;
  return std::string(buffer.get());
}

int ReportValue(const char* name, const std::optional<std::string>& value) {
  if (!value) return ShellReport(kReportNoValue, name);
  ShellReport(kReportSuccess, value->c_str());
  return 0;
}

int GetSts(const char* name) {
  if (std::strchr(name, '.')) return ReportValue(name, SettingValue(name));
  return ReportValue(name, get_value(name));
}

int GetInfo(const char* name) {
  std::string joined;
  try {
    joined = std::string("Info_") + name;
  } catch (const std::bad_alloc&) {
    ShellReport(kReportNoMemory);
    return kShellNoMemory;
  }
  return ReportValue(name, get_value(joined));
}

// Reports the element under the iterator and steps on, or reports the end.
int NextElement() {
  ShellState& shell = Shell();
  if (!shell.iterator || shell.iterator->at_end()) {
    shell.iterating = false;
    return ShellReport(kReportEndOfList);
  }
  const std::string text = shell.iterator->get_value();
  ShellReport(kReportSuccess, text.c_str());
  shell.iterator->forward();
  return 0;
}

int FirstSts(const char* name) {
  ShellState& shell = Shell();
  ARRAY_LIST* list = get_list(name);
  if (!list) return ShellReport(kReportNoValue, name);
  shell.iterator.emplace(*list);
  shell.iterating = !list->empty();
  if (!shell.iterating) return ShellReport(kReportEndOfList);
  return NextElement();
}

int NextSts(const char* command, const char* argument) {
  if (*argument) return BadArgument(argument);
  if (!Shell().iterating) return BadArgument(command);
  return NextElement();
}

int WriteSts(const char* file) {
  if (write_thresholds(file, false, ThresholdScope::kAll) != 0) {
    ShellReport(errno, file);
    return kShellFileFailed;
  }
  return Done();
}

int ReadSts(const char* file) {
  Session().settings_changed = true;
  const ThresholdFileResult read = read_thresholds(file, true);
  if (read.status == ThresholdFileResult::Status::kCannotOpen) {
    ShellReport(errno, file);
    return kShellFileFailed;
  }
  if (read.status == ThresholdFileResult::Status::kRefused) return BadArgument(read.refused_line.c_str());
  return Done();
}

int InitAgain(InitMode mode, const char* argument) {
  if (mode == InitMode::kDefaults) {
    default_settings();
    kRecSettingSetToDefault(0, nullptr, 1);
  }
  const int result = CoreTestInit(mode, Shell().context, argument);
  Session().settings_changed = true;
  return result ? result : Done();
}

enum class Command {
  kQuit,
  kSource,
  kImage,
  kRecognize,
  kSts,
  kDollar,
  kDefaultSts,
  kOptions,
  kGetSts,
  kGetInfo,
  kFirstSts,
  kNextSts,
  kWriteSts,
  kReadSts,
};

// In the order in which a prefix is matched: a command can be shortened to any prefix that no earlier one shares.
constexpr std::array<std::pair<std::string_view, Command>, 14> kCommands = {{
    {"quit", Command::kQuit},
    {"source", Command::kSource},
    {"image", Command::kImage},
    {"recognize", Command::kRecognize},
    {"sts", Command::kSts},
    {"$", Command::kDollar},
    {"defaultsts", Command::kDefaultSts},
    {"options", Command::kOptions},
    {"getsts", Command::kGetSts},
    {"getinfo", Command::kGetInfo},
    {"firststs", Command::kFirstSts},
    {"nextsts", Command::kNextSts},
    {"writests", Command::kWriteSts},
    {"readsts", Command::kReadSts},
}};

std::optional<Command> FindCommand(std::string_view word) {
  for (const auto& [name, command] : kCommands) {
    if (name.starts_with(word)) return command;
  }
  return std::nullopt;
}

int Run(Command command, const char* word, const char* argument) {
  TestSession& session = Session();
  switch (command) {
    case Command::kQuit: QuitTest(Shell().context); return Done();
    case Command::kSource:
      if (!*argument) return BadArgument(argument);
      if (std::strcmp(argument, ".") != 0) {
        image_source = static_cast<int>(ImageSource::kFile);
        image_filename = argument;
      }
      return Done();
    case Command::kImage:
      if (std::strcmp(argument, ".") != 0) return BadArgument(argument);
      if (const int result = RefreshImage()) {
        session.settings_changed = false;
        return result;
      }
      session.settings_changed = false;
      return Done();
    case Command::kRecognize: {
      if (std::strcmp(argument, ".") == 0) return BadArgument(argument);
      const int refreshed = RefreshImage();
      session.settings_changed = false;
      if (refreshed) return refreshed;
      if (const int result = RunPageTest(Shell().context, argument)) return result;
      return Done();
    }
    case Command::kSts:
    case Command::kDollar:
      if (!SetValue(argument)) return BadArgument(argument);
      session.settings_changed = true;
      return Done();
    case Command::kDefaultSts: return InitAgain(InitMode::kDefaults, argument);
    case Command::kOptions: return InitAgain(InitMode::kOptions, argument);
    case Command::kGetSts: return GetSts(argument);
    case Command::kGetInfo: return GetInfo(argument);
    case Command::kFirstSts: return FirstSts(argument);
    case Command::kNextSts: return NextSts(word, argument);
    case Command::kWriteSts: return WriteSts(argument);
    case Command::kReadSts: return ReadSts(argument);
  }
  return BadArgument(word);
}

}  // namespace

void QuitTest(void* /*context*/) {
  FreeCurrentPage();
  QuitExportLibrary();
  kRecQuit();
  DeleteLanguagesTunable();
}

extern "C" int StartupWystV2(void* context, const char* options, TEST_REPORT_CB callback) try {
  SetReportCallback(callback);
  Shell().context = context;
  global_log().set_callback(ShellLogCallback);
  return CoreTestInit(InitMode::kStart, context, options);
} catch (...) {
  EndOnException("Exception");
}

extern "C" int ExecuteWystCommand(const char* command, const char* argument) try {
  if (!command || !*command) return Done();
  if (!argument) argument = "";
  const std::optional<Command> found = FindCommand(command);
  if (!found) {
    ShellReport(kReportBadArgument, command);
    return kShellBadArgument;
  }
  return Run(*found, command, argument);
} catch (...) {
  EndOnException("Exception");
}

}  // namespace velmora::testtools
