#pragma once
// Sets ORV_THEME for one test and restores what it was, so tests that rely
// on the built-in light palette do not depend on the caller's environment.

#include <cstdlib>
#include <optional>
#include <string>

class ThemeEnv {
 public:
  explicit ThemeEnv(const char* value = nullptr) {
    if (const char* old = std::getenv("ORV_THEME")) saved_ = old;
    set(value);
  }
  ~ThemeEnv() { set(saved_ ? saved_->c_str() : nullptr); }
  ThemeEnv(const ThemeEnv&) = delete;
  ThemeEnv& operator=(const ThemeEnv&) = delete;

  static void set(const char* value) {
    if (value) {
      setenv("ORV_THEME", value, 1);
    } else {
      unsetenv("ORV_THEME");
    }
  }

 private:
  std::optional<std::string> saved_;
};
