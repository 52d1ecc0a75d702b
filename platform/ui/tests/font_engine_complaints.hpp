#pragma once

#include <glib.h>

namespace orv_ui {

// Counts the font engine's complaints of being asked out of its bounds
// while it lives: each is a question it answered with nothing.
class FontEngineComplaints {
 public:
  FontEngineComplaints()
      : handler_(g_log_set_handler("Pango", G_LOG_LEVEL_CRITICAL, &FontEngineComplaints::heard, &count_)) {}
  ~FontEngineComplaints() { g_log_remove_handler("Pango", handler_); }
  FontEngineComplaints(const FontEngineComplaints&) = delete;
  FontEngineComplaints& operator=(const FontEngineComplaints&) = delete;

  int count() const { return count_; }

 private:
  static void heard(const gchar*, GLogLevelFlags, const gchar*, gpointer counter) { ++*static_cast<int*>(counter); }

  int count_ = 0;
  guint handler_;
};

}  // namespace orv_ui
