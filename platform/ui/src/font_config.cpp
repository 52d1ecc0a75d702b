#include "orv/ui/font_config.hpp"

#include <fontconfig/fontconfig.h>

#include <memory>
#include <mutex>

namespace orv_ui {
namespace {

using ConfigRef = std::unique_ptr<FcConfig, decltype(&FcConfigDestroy)>;

// The configuration file and its fonts, or nothing where fontconfig's own
// start-up would take another way: a file that does not load (its fallback)
// or one naming no cache folder (it adds its defaults).
ConfigRef loaded_config() {
  ConfigRef config(FcConfigCreate(), FcConfigDestroy);
  if (!config || !FcConfigParseAndLoad(config.get(), nullptr, FcTrue)) return {nullptr, FcConfigDestroy};
  std::unique_ptr<FcStrList, decltype(&FcStrListDone)> caches(FcConfigGetCacheDirs(config.get()), FcStrListDone);
  if (!caches || !FcStrListNext(caches.get())) return {nullptr, FcConfigDestroy};
  if (!FcConfigBuildFonts(config.get())) return {nullptr, FcConfigDestroy};
  return config;
}

}  // namespace

void load_font_config() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The current configuration holds its own reference.
    if (ConfigRef config = loaded_config(); config && FcConfigSetCurrent(config.get())) return;
    FcInit();
  });
}

}  // namespace orv_ui
