#pragma once
// Sets or removes environment variables for the lifetime of the object and
// restores their previous values afterwards, so tests of code that reads the
// environment on every call can state exactly what it sees.

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv::testing {

class ScopedEnv {
 public:
  ScopedEnv() = default;
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) apply(it->first, it->second);
  }

  ScopedEnv& set(const std::string& name, const std::string& value) {
    remember(name);
    apply(name, value);
    return *this;
  }
  ScopedEnv& unset(const std::string& name) {
    remember(name);
    apply(name, std::nullopt);
    return *this;
  }
  // Removes every variable whose name begins with `prefix`.
  ScopedEnv& unset_all_starting_with(std::string_view prefix) {
    std::vector<std::string> names;
    for (char** entry = environ; *entry; ++entry) {
      const std::string_view setting = *entry;
      if (setting.starts_with(prefix)) names.emplace_back(setting.substr(0, setting.find('=')));
    }
    for (const std::string& name : names) unset(name);
    return *this;
  }

 private:
  void remember(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
  }
  static void apply(const std::string& name, const std::optional<std::string>& value) {
    if (value)
      ::setenv(name.c_str(), value->c_str(), 1);
    else
      ::unsetenv(name.c_str());
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace orv::testing
