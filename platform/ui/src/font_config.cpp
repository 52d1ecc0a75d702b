#include "orv/ui/font_config.hpp"

#include <fontconfig/fontconfig.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>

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

std::atomic<std::uint64_t> generation{0};

int application_font_count() {
  const FcFontSet* set = FcConfigGetFonts(nullptr, FcSetApplication);
  return set ? set->nfont : 0;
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

bool add_application_font(const std::filesystem::path& file) {
  load_font_config();
  static std::mutex lock;
  static std::map<std::string, bool> added;  // by path: whether it held a font
  const std::string path = file.string();
  std::lock_guard guard(lock);
  if (const auto it = added.find(path); it != added.end()) return it->second;
  const int before = application_font_count();
  // Fontconfig takes a folder without fonts without complaint: only fonts
  // that arrive count.
  const bool ok = FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path.c_str())) &&
                  application_font_count() > before;
  added.emplace(path, ok);
  if (ok) generation.fetch_add(1, std::memory_order_release);
  return ok;
}

std::uint64_t font_set_generation() { return generation.load(std::memory_order_acquire); }

}  // namespace orv_ui
