/*
 * Offers the Windows way of loading a library on top of dlopen: a DLL name is cut to a lower-case
 * stem, which picks a shared object in the module directory, and entries are then looked up in
 * that object by name. Failures return null and leave a code in the calling thread's last error,
 * which a loaded module can also set through the hook it is handed.
 */
#include "orv/winhttp/loader.hpp"

#include <dlfcn.h>

#include <cstdlib>

namespace orv_winhttp {

namespace {
thread_local DWORD last_error = 0;

void set_last_error_hook(DWORD code) { last_error = code; }

// "winhttp.dll" → "winhttp": the module files are named after the library
// without its extension, in any letter case.
std::string module_stem(const WCHAR* name) {
  std::string stem;
  for (const WCHAR* c = name; *c; ++c) {
    // The empty stem makes LoadLibraryW report the module as not found.
    if (*c >= 0x80) return {};
    char ascii = static_cast<char>(*c);
    if (ascii >= 'A' && ascii <= 'Z') ascii = static_cast<char>(ascii - 'A' + 'a');
    stem.push_back(ascii);
  }
  if (stem.size() > 4 && stem.ends_with(".dll")) stem.resize(stem.size() - 4);
  return stem;
}
}  // namespace

DWORD GetLastError() { return last_error; }
void SetLastError(DWORD code) { last_error = code; }

Loader::Loader() {
  const char* dir = std::getenv("ORV_WINHTTP_MODULE_DIR");
  directory_ = dir && *dir ? dir : ORV_WINHTTP_MODULE_DIR;
}

Loader& Loader::system() {
  static Loader loader;
  return loader;
}

// Library and entry names share one set; a library goes in as "winhttp.dll", lower case with its
// extension, since "WinHTTP.DLL" is looked up in that form.
void Loader::hide(std::string name) {
  std::lock_guard lock(mutex_);
  hidden_.insert(std::move(name));
}

void* Loader::LoadLibraryW(const WCHAR* name) {
  const std::string stem = name ? module_stem(name) : std::string();
  {
    std::lock_guard lock(mutex_);
    if (stem.empty() || hidden_.contains(stem + ".dll") ||
        (stem != "winhttp" && stem != "crypt32")) {
      last_error = ERROR_MOD_NOT_FOUND;
      return nullptr;
    }
  }
  const std::string path = directory_ + "/liborv_" + stem + ".so";
  void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    last_error = ERROR_MOD_NOT_FOUND;
    return nullptr;
  }
  // The start entry is optional: a module without it still loads, but gets no hook.
  if (auto start = reinterpret_cast<PFN_OrvModuleStart>(::dlsym(library, ORV_MODULE_START_NAME))) {
    start(&set_last_error_hook);
  }
  return library;
}

void* Loader::GetProcAddress(void* library, const char* name) {
  {
    std::lock_guard lock(mutex_);
    if (!library || !name || hidden_.contains(name)) {
      last_error = ERROR_PROC_NOT_FOUND;
      return nullptr;
    }
  }
  void* entry = ::dlsym(library, name);
  if (!entry) last_error = ERROR_PROC_NOT_FOUND;
  return entry;
}

}  // namespace orv_winhttp
