// orv-travel: plan a trip to one of 28 cities, save it for the session and
// see it summarised, in seven languages, on the native backend.

#include "orv/toolkit_winui/winui_start.hpp"
#include "orv/travel/app.hpp"

int main() {
  orv_toolkit_winui::WinuiStart backend;
  return orv_travel::app_main(backend);
}
