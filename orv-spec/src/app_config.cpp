/*
 * Fills in the default window settings and maps a backdrop number to a case, keeping the number
 * itself only for case 2.
 */
#include "orv/spec/app_config.hpp"

namespace orv_spec {

AppConfig app_config_default() {
  AppConfig config;
  config.title = "Orv";
  config.window_size = {480, 640};
  return config;
}

BackdropChoice backdrop_choice(std::uint8_t backdrop) {
  if (backdrop == kBackdropNone) return {0, 0};
  if (backdrop == kBackdropSecond) return {1, 0};
  return {2, backdrop};
}

}  // namespace orv_spec
