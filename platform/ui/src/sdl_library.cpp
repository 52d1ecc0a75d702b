/*
 * Opens SDL2 and looks up its entries by name, handing out a complete table or the reason there is
 * none.
 */
#include "sdl_library.hpp"

#include <dlfcn.h>

namespace orv_ui {
namespace {

std::expected<SdlLibrary, std::string> load() {
  // Never closed: SDL keeps threads and handlers of its own until exit.
  void* handle = ::dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!handle) return std::unexpected(std::string(::dlerror()));
  SdlLibrary library;
  std::string missing;
// A miss does not stop the lookups, but the message names just the first one.
#define ORV_SDL_RESOLVE(name)                                                   \
  library.name = reinterpret_cast<decltype(library.name)>(::dlsym(handle, #name)); \
  if (!library.name && missing.empty()) missing = #name;
  ORV_SDL_ENTRIES(ORV_SDL_RESOLVE)
#undef ORV_SDL_RESOLVE
  if (!missing.empty()) return std::unexpected("libSDL2-2.0.so.0 has no " + missing);
  return library;
}

}  // namespace

std::expected<const SdlLibrary*, std::string> sdl_library() {
  // Runs once even when threads race here; a failure is kept too, so no later call tries again.
  static const std::expected<SdlLibrary, std::string> loaded = load();
  if (!loaded) return std::unexpected(loaded.error());
  return &*loaded;
}

}  // namespace orv_ui
