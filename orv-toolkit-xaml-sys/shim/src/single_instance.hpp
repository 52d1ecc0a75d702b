#pragma once
// The single-instance claim: the first process of an application id keeps
// running and receives the command lines of later ones, which hand theirs
// over and end.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace orv_toolkit_xaml_sys::shim {

// 1: this process runs as the instance; 0: its command line was delivered
// to the running instance and it is to end.
int32_t claim_instance(const char* app_id);
// This process's arguments after the program name, each followed by a NUL
// but the last; a relative name of something in the working directory is
// made absolute, since the running instance has a directory of its own.
// Fails when the command line cannot be read whole (it is longer than a
// forwarded frame may be).
std::expected<std::string, std::string> own_arguments();
// The loop has ended: a line forwarded from now on is not taken, and its
// sender is not told it was.
void stop_taking_forwards();
void release_instance();

}  // namespace orv_toolkit_xaml_sys::shim
