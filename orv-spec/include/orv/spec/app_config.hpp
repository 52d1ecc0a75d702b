#pragma once
// The application configuration as the framework fills it before an
// application sets its own title, locales, sizes and version. The shell reads
// it at start; the backend copies the window fields into its chrome record.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace orv_spec {

struct WindowSize {
  double width = 0;
  double height = 0;
  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

// 0 and 1 carry no size; 2 carries the size it fixes.
struct SizeMode {
  std::uint8_t mode = 0;
  WindowSize size;
  friend bool operator==(const SizeMode&, const SizeMode&) = default;
};

struct LocaleConfig {
  std::string default_locale;
  std::vector<std::string> supported;
};

// Backdrop byte values with a meaning of their own; any other value names a
// system backdrop type.
inline constexpr std::uint8_t kBackdropNone = 3;
inline constexpr std::uint8_t kBackdropSecond = 4;

struct BackdropChoice {
  std::uint8_t kind = 0;  // 0 none, 1 the second kind, 2 a system backdrop
  std::uint8_t type = 0;
  friend bool operator==(const BackdropChoice&, const BackdropChoice&) = default;
};

struct AppConfig {
  std::optional<WindowSize> min_size;
  std::optional<WindowSize> second_size;
  SizeMode size_mode;
  std::optional<std::array<std::uint64_t, 3>> fourth_window_option;
  std::string title;
  std::optional<std::string> window_title;
  std::optional<std::string> version;
  // Shown in the termination summary; the title when absent.
  std::optional<std::string> app_name;
  // The main window's entry in the remembered-frames file; none: not remembered.
  std::optional<std::string> frame_key;
  WindowSize window_size;
  std::optional<LocaleConfig> locales;
  std::function<void(std::string&)> title_callback;  // empty when absent
  std::uint8_t window_flag_a = 0;
  std::uint8_t window_flag_b = 0;
  std::uint8_t chrome_flag = 1;
  std::uint8_t resizable = 1;
  std::uint8_t frame_mode = 0;  // 0 standard, 1 and 2 extended, 3 no caption
  std::uint8_t further_window_byte = 0;
  std::uint8_t backdrop = kBackdropNone;
};

// Title "Orv", a 480 by 640 window, chrome on, resizable, no backdrop.
AppConfig app_config_default();

// The backdrop kind and type a backdrop byte stands for.
BackdropChoice backdrop_choice(std::uint8_t backdrop);

}  // namespace orv_spec
