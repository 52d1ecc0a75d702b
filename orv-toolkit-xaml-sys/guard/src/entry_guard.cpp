/*
 * Turns a caught exception into a Failure, and a Failure into one line on standard error.
 * run_guarded passes the current exception to describe; an entry's failure handler then gives the
 * result to report_failure, which picks the line by entry name and hands it to report. Message
 * text is escaped on its way into a line, so outside text cannot add lines or terminal codes.
 */
#include "orv/xaml_sys/entry_guard.hpp"
#include "orv/xaml_sys/entry_runner.hpp"

#include <cstdio>

#include <fmt/format.h>

#include "orv/base/console_text.hpp"

namespace orv_toolkit_xaml_sys::entry_guard {

Failure describe(std::exception_ptr error) {
  try {
    // PlatformError derives from std::exception, so its clause must stay first or the code would
    // be lost.
    std::rethrow_exception(error);
  } catch (const PlatformError& platform) {
    return {platform.code(), platform.what()};
  } catch (const std::exception& other) {
    return {std::nullopt, other.what()};
  } catch (...) {
    // A thrown int, for example, gives no code and an empty message.
    return {};
  }
}

void report(std::string_view line, bool flush) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  if (flush) std::fflush(stderr);
}

namespace {
// Result codes print as eight upper-case hexadecimal digits; a failure that
// carries no code prints as 0.
std::string hr(const Failure& failure) { return fmt::format("0x{:08X}", failure.code.value_or(0)); }

// A message may carry outside text (a bad driver name from the environment,
// say), and every line goes to the terminal.
std::string text(const Failure& failure) { return orv::console::escaped(failure.message); }
}  // namespace

std::string window_init_failed(const Failure& failure) {
  // Without a code the message is dropped as well.
  if (!failure.code) return "orv-toolkit-winui: XAML Islands init failed (unknown C++ exception)\n";
  return fmt::format("orv-toolkit-winui: XAML Islands init failed: hr={} {}\n", hr(failure), text(failure));
}

std::string secondary_window_init_failed() {
  return "orv-toolkit-winui: secondary window init failed\n";
}

std::string bitmap_render_failed(const Failure& failure) {
  return fmt::format("orv-toolkit-winui: bitmap render failed: {}\n", text(failure));
}

std::string canvas_update_failed(const Failure& failure) {
  return fmt::format("orv-toolkit-winui: canvas update failed: {}\n", text(failure));
}

std::string capture_threw(const Failure& failure) {
  return fmt::format("orv-toolkit-winui: capture threw hr={} {}\n", hr(failure), text(failure));
}

}  // namespace orv_toolkit_xaml_sys::entry_guard

namespace orv_toolkit_xaml_sys::entry_runner {

// Entries are matched by the name the runner stringises, so renaming an entry means changing its
// string here too. The bitmap, canvas and snapshot lines need a code; the two window lines do not.
void report_failure(std::string_view entry, const entry_guard::Failure& failure) {
  namespace g = entry_guard;
  if (entry == "orv_xaml_window_new") {
    g::report(g::window_init_failed(failure), true);
  } else if (entry == "orv_xaml_window_new2") {
    g::report(g::secondary_window_init_failed(), true);
  } else if (entry == "orv_xaml_canvas_bitmap" && failure.code) {
    g::report(g::bitmap_render_failed(failure), false);
  } else if (entry == "orv_xaml_canvas_update" && failure.code) {
    g::report(g::canvas_update_failed(failure), false);
  } else if (entry == "orv_xaml_snapshot_window" && failure.code) {
    g::report(g::capture_threw(failure), true);
  }
}

}  // namespace orv_toolkit_xaml_sys::entry_runner
