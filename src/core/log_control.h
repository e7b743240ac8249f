// The event log of the shared tools. It keeps the last message, can append events to a file and pass them to a
// callback, and ends a fatal event by throwing.
#pragma once

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>

#include "support/log.h"

namespace velmora {

// What to do with an event; anything up to LOG_FATAL is fatal.
enum LOG_ACTION : int { LOG_FATAL = 0, LOG_SHOW = 1, LOG_RECORD = 2, LOG_QUIET = 3 };

// Thrown by a fatal event, with the message as its text.
struct FatalLogEvent : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class LOG_CONTROL {
 public:
  using Callback = void (*)(int code, LOG_ACTION action, const char* message);

  // An event with this code writes the message to the file without a record before it.
  static constexpr int kMessageOnly = 9876;

  // The number of events of all logs.
  static std::atomic<int> total_logs;

  // Null or the empty name means no file. Returns the stored name, or null.
  const char* set_file(const char* name);
  // Deletes the file.
  void clear_log();

  void start_log() { on_ = true; }
  void stop_log() { on_ = false; }
  // Makes check_logging true for the next `count` events; returns the last event count for which it is.
  int force_log(int count) { return forced_until_ = count + total_logs - 1; }
  bool check_logging(int code, const char* owner) const;

  void set_mode(LOG_ACTION mode) { mode_ = mode; }
  LOG_ACTION mode() const { return mode_; }
  void set_callback(Callback callback) { callback_ = callback; }

  // Sets the message of the next event. A null format keeps it.
  template <class... Args>
  void logger(const char* format, const Args&... args) {
    if (format) SetMessage(Format(format, args...));
  }
  std::string get_msg() const;

  // Records an event with the current message and returns its code, unless it is fatal. `text` may be null.
  int log_action(int code, LOG_ACTION action, const char* text, int line = __builtin_LINE());

  // Sets the message and raises a fatal event with it, as one step.
  [[noreturn]] void Fail(int code, std::string message, int line);

 private:
  void SetMessage(std::string message);

  mutable std::recursive_mutex mutex_;  // guards the two texts
  std::string file_;
  std::string message_;
  std::atomic<bool> on_{false};
  std::atomic<int> forced_until_{-1};
  std::atomic<LOG_ACTION> mode_{LOG_QUIET};
  std::atomic<Callback> callback_{nullptr};
};

// The process's log. It is built on first use, because static tunables report to it.
LOG_CONTROL& global_log();

// Raises a fatal event of the global log.
template <class... Args>
[[noreturn]] void FatalEvent(PlacedFormat format, const Args&... args) {
  global_log().Fail(-1, Format(format.text, args...), format.place.line);
}

// Fatal events for a broken assumption, known by its number.
[[noreturn]] void i_halt(int number);
[[noreturn]] void s_halt(int number, const char* text);
[[noreturn]] void lowmem_reset();

}  // namespace velmora
