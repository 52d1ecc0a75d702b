#pragma once
// The process-wide state of the shim: the UI loop, the main window record
// and the lock that decides where a post goes.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "orv/ui/loop.hpp"
#include "records.hpp"
#include "windows.hpp"

namespace orv_toolkit_xaml_sys::shim {

struct Host;

// What work finishing on other threads posts back through. It may outlive
// its host: the host empties it as it ends, under its lock.
struct ReturnPath {
  std::mutex mutex;
  Host* host = nullptr;
};

struct Host {
  std::unique_ptr<orv_ui::Loop> loop;

  // Guards the decision of every post: the published main window and
  // whether it was ever created or has since gone.
  std::mutex post_lock;
  OrvHostWindow* main = nullptr;
  bool main_created = false;
  bool main_gone = false;
  bool shell_running = false;  // the shell window runs the posts once the main window went
  std::shared_ptr<ReturnPath> return_path = std::make_shared<ReturnPath>();

  // UI thread only.
  std::unique_ptr<OrvHostWindow> main_record;
  WindowRegistry windows;
  std::map<std::uint64_t, orv_ui::FrameToken> pending_frames;
  bool system_dark_seen = false;  // the system theme the windows show
  int32_t min_client_width = 0;
  int32_t min_client_height = 0;
  bool display_settled = false;  // the first capture waits longer than later ones
  std::string language;          // what every window's root carries (languages.hpp)
};

// The host, made on first use from any thread; the loop's driver is the one
// ORV_DISPLAY_DRIVER names. Throws when that driver cannot start.
Host& host();
// Test support: ends the host; the next use makes a fresh one.
void reset_host();

}  // namespace orv_toolkit_xaml_sys::shim
