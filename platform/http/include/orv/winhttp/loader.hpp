#pragma once
// Loads the platform's HTTP and certificate-store modules at run time, as the
// transport loads them: by library name ("winhttp.dll", "crypt32.dll") and
// entry names. Failed calls leave their code in a thread-local last error,
// which the modules also write through the start-up hook the loader gives
// them. A loader can hide libraries or entries, so that tests reach the
// "library missing" paths without a different build.

#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "orv/winhttp/orv_winhttp.h"

namespace orv_winhttp {

// The calling thread's last error code.
DWORD GetLastError();
void SetLastError(DWORD code);

class Loader {
 public:
  // Modules come from $ORV_WINHTTP_MODULE_DIR, else from the build's module folder.
  Loader();

  // The loader the transport uses; hides nothing.
  static Loader& system();

  // nullptr and last error ERROR_MOD_NOT_FOUND when the library is unknown,
  // hidden or cannot be loaded. The library stays loaded for the process.
  void* LoadLibraryW(const WCHAR* name);
  // nullptr and last error ERROR_PROC_NOT_FOUND when the entry is missing or hidden.
  void* GetProcAddress(void* library, const char* name);

  // A library name ("crypt32.dll") or an entry name ("WinHttpWebSocketSend").
  void hide(std::string name);

 private:
  std::string directory_;
  mutable std::mutex mutex_;
  std::set<std::string> hidden_;
};

}  // namespace orv_winhttp
