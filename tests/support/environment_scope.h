#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace velmora::test {

// Gives an environment variable another value for a scope, and then back the one it had, or none.
class EnvironmentScope {
 public:
  EnvironmentScope(const char* name, const std::string& value) : name_(name) {
    if (const char* saved = std::getenv(name)) saved_ = saved;
    setenv(name, value.c_str(), 1);
  }
  ~EnvironmentScope() {
    if (saved_) {
      setenv(name_, saved_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  EnvironmentScope(const EnvironmentScope&) = delete;
  EnvironmentScope& operator=(const EnvironmentScope&) = delete;

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

}  // namespace velmora::test
