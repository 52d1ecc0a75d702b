#pragma once
// The menus, toolbar, launcher, opened files and autodrive joined to the
// running shell once the main window's first layout is done: the backend's
// command and toolbar events reach the menu registry and the toolbar model,
// the launcher menu and the status are sent, the process's own files and links are posted,
// and ORV_AUTODRIVE runs against the live tree.

namespace orv_core::shell {

void install_shell_services();

}  // namespace orv_core::shell
