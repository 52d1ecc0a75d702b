// orv-travel: plan a trip to one of 28 cities, save it for the session and
// see it summarised, in seven languages, on the native backend.
//
// With ORV_EXIT_AFTER_AUTODRIVE=1 the program ends by itself once the
// ORV_AUTODRIVE script has run (as long after start-up without one): the
// way to run it where no one sits at the window, headless or under Xvfb,
// with a "shot" command for its picture.

#include <cstdlib>
#include <string_view>

#include "orv/script/script_start.hpp"
#include "orv/toolkit_winui/winui_start.hpp"
#include "orv/travel/app.hpp"

namespace {

bool env_is(const char* name, std::string_view value) {
  const char* set = std::getenv(name);
  return set != nullptr && value == set;
}

}  // namespace

int main() {
  // The automation server, when ORVSCRIPT_PORT and ORVSCRIPT_TOKEN ask for it.
  orv_script::install_script_start();
  orv_toolkit_winui::WinuiStart backend;
  if (!env_is("ORV_EXIT_AFTER_AUTODRIVE", "1")) return orv_travel::app_main(backend);
  return orv_travel::app_main(backend, orv_travel::quitting_after_autodrive(orv_travel::app_root_view()));
}
