#pragma once
// The backend's own writes into a choosing control. The platform raises the
// same change events for a program's write as for input, inside the write,
// and the shell may dispatch them only after the update that caused them has
// returned; only here is the origin still known. So a selection, date or
// time the control reports while the backend moves it is its echo, not the
// user's choice, and is not passed on.

namespace orv_toolkit_winui {

// Marks the backend's write into a control while it lives; nests.
class OwnWrite {
 public:
  OwnWrite();
  ~OwnWrite();
  OwnWrite(const OwnWrite&) = delete;
  OwnWrite& operator=(const OwnWrite&) = delete;

  // Whether a write of the backend's is under way on this thread.
  static bool active();
};

}  // namespace orv_toolkit_winui
