// A table that a font builds on first use from a construction record, at most once, under a lock of its own; and the
// command that every such build runs first (the cache consistency check of a font restored from the font-list cache).
#pragma once

#include <exception>
#include <memory>
#include <mutex>

namespace velmora::rdp {

template <class Result, class Argument>
class ICommand;

template <>
class ICommand<void, void> {
 public:
  virtual void execute() = 0;
  virtual ~ICommand() = default;
};

}  // namespace velmora::rdp

namespace velmora::font {

class NullCommand : public rdp::ICommand<void, void> {
 public:
  void execute() override {}
};

}  // namespace velmora::font

namespace velmora::rsp {

class lazy_not_initialized_exception : public std::exception {
 public:
  const char* what() const noexcept override {
    return "Lazy object cannot be created because of missing initialization!";
  }
};

// `Value` is built by its constructor taking `Parameter&`. A build that throws leaves no value, so that the next get()
// tries again.
template <class Value, class Parameter>
class lazy {
 public:
  lazy() = default;
  // A copy takes the value built so far and the record, whose stream source cannot be shared: the holder copied from
  // can build no more and answers as one that was never set up.
  lazy(lazy& other) {
    const std::scoped_lock lock(other.mutex_);
    if (other.value_) value_ = std::make_unique<Value>(*other.value_);
    parameter_ = std::move(other.parameter_);
  }
  lazy(lazy&& other) noexcept : value_(std::move(other.value_)), parameter_(std::move(other.parameter_)) {}

  void setParameter(std::unique_ptr<Parameter> parameter) {
    const std::scoped_lock lock(mutex_);
    parameter_ = std::move(parameter);
  }

  // The installed record, for a holder that takes over another's; null when none is installed.
  Parameter* parameter() { return parameter_.get(); }

  Value& get() {
    const std::scoped_lock lock(mutex_);
    if (value_) return *value_;
    if (!parameter_) throw lazy_not_initialized_exception();
    value_ = std::make_unique<Value>(*parameter_);
    return *value_;
  }

 private:
  std::recursive_mutex mutex_;
  std::unique_ptr<Value> value_;
  std::unique_ptr<Parameter> parameter_;
};

}  // namespace velmora::rsp
