#pragma once
// What elements tell assistive technology and automation: the description
// the framework writes, the records it reads back, and announcements.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "orv_xaml.h"
#include "side_table.hpp"

namespace orv_toolkit_xaml_sys::shim {

void semantics(ElementHandle* element, const char* name, const char* hint, const char* value, uint32_t role,
               int32_t heading_level, int32_t hidden);
void query_semantics(ElementHandle* element, OrvXamlSemantics* out);
int32_t query_element(ElementHandle* element, OrvXamlElementState* out);
void announce(const char* text, int32_t assertive);

// The announcements made so far, oldest first (test support): an assertive
// one interrupts what is queued, and the queue keeps the most recent
// kQueuedAnnouncements.
inline constexpr std::size_t kQueuedAnnouncements = 64;
struct Announcement {
  std::string text;
  bool assertive = false;
  // Names the kind of notification for screen readers that group them.
  std::string activity_id;
  const orv_ui::Element* source = nullptr;
};
std::vector<Announcement>& announcements();

}  // namespace orv_toolkit_xaml_sys::shim
