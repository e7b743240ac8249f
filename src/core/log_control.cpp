/*
 * Keeps one process-wide event log: a pending message is set first, then log_action numbers the
 * event, writes it to the file if one is named, and tells the callback. Fatal events end in a
 * thrown FatalLogEvent, which is how the halt functions leave.
 */
#include "core/log_control.h"

#include <ctime>

#include "core/tunables/array_tunable.h"
#include "support/file.h"
#include "support/text.h"

namespace velmora {
namespace {

constexpr size_t kMessageCapacity = 1024;  // with the line feed and a terminator
constexpr int kHaltCode = 1;

INT_THRESHOLD zlt_log_time(nullptr, 1, "event records carry the time");
INT_THRESHOLD zlt_log_owner(nullptr, 0, "event codes that are always logged");
ARRAY_THRESHOLD zlt_log_owner_names(nullptr, nullptr, 1024, "owners that are always logged");

std::string EventRecord(int number, int code, const char* text, int line) {
  const std::string record = text ? Format("%d:code %d:%s line %d", number, code, text, line)
                                  : Format("%d:code %d:Line %d", number, code, line);
  if (!zlt_log_time) return record + '\n';
  const std::time_t now = std::time(nullptr);
  // ctime_r ends its text with a line feed, which also ends the record; the initial value supplies
  // one should it write nothing.
  char date[32] = "\n";
  ctime_r(&now, date);
  return Format("%s, time=%g @ %s", record, static_cast<float>(std::clock()) / CLOCKS_PER_SEC, date);
}

}  // namespace

std::atomic<int> LOG_CONTROL::total_logs{0};

LOG_CONTROL& global_log() {
  // Never destroyed, so that code running during process exit can still log.
  static LOG_CONTROL* const log = new LOG_CONTROL;
  return *log;
}

const char* LOG_CONTROL::set_file(const char* name) {
  const std::lock_guard lock(mutex_);
  file_ = ViewOf(name);
  // The pointer is into `file_` and holds only until the name is next set.
  return file_.empty() ? nullptr : file_.c_str();
}

void LOG_CONTROL::clear_log() {
  const std::lock_guard lock(mutex_);
  if (FileExists(file_)) RemoveFile(file_);
}

bool LOG_CONTROL::check_logging(int code, const char* owner) const {
  constexpr int kEveryOwner = 0xFFFF;
  // The owner is sought as a substring, so "ab" is also found in a list holding "xabc". Codes are
  // tested as bit masks: code 4 passes a zlt_log_owner of 6, and code 0 passes any value with one
  // of its low 16 bits set.
  const bool named = owner && *owner && zlt_log_owner_names.text().find(owner) != std::string_view::npos;
  return on_ || total_logs <= forced_until_ || named || (zlt_log_owner & (code ? code : kEveryOwner)) != 0;
}

void LOG_CONTROL::SetMessage(std::string message) {
  if (message.size() > kMessageCapacity - 2) message.resize(kMessageCapacity - 2);
  if (!message.ends_with('\n')) message += '\n';
  const std::lock_guard lock(mutex_);
  message_ = std::move(message);
}

std::string LOG_CONTROL::get_msg() const {
  const std::lock_guard lock(mutex_);
  return message_;
}

int LOG_CONTROL::log_action(int code, LOG_ACTION action, const char* text, int line) {
  const int number = ++total_logs;
  const std::lock_guard lock(mutex_);
  // A copy, so that the callback gets this event's text even if it sets a new message.
  const std::string message = message_;
  if (!file_.empty()) {
    const SavedError unchanged;  // a log that cannot be written is passed over
    const std::string entry = code == kMessageOnly ? message : EventRecord(number, code, text, line) + message;
    (void)AppendToFile(file_, BytesOf(entry));
  }
  if (const Callback callback = callback_) callback(code, action, message.c_str());
  // Thrown last, so that the file and the callback have the event before the stack unwinds.
  if (action <= LOG_FATAL) throw FatalLogEvent(message);
  return code;
}

void LOG_CONTROL::Fail(int code, std::string message, int line) {
  // SetMessage and log_action lock the same mutex again, so it has to be a recursive one. Holding
  // it across both keeps another thread from replacing the message in between.
  const std::lock_guard lock(mutex_);
  SetMessage(std::move(message));
  log_action(code, LOG_FATAL, nullptr, line);
  __builtin_unreachable();
}

void i_halt(int number) { global_log().Fail(kHaltCode, Format("i_halt(%d)\n", number), __LINE__); }

void s_halt(int number, const char* text) {
  global_log().Fail(kHaltCode, Format("s_halt(%d) %s\n", number, text), __LINE__);
}

void lowmem_reset() { global_log().Fail(kHaltCode, "Low mem reset!\n", __LINE__); }

}  // namespace velmora
