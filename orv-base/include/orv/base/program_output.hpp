#pragma once
// The last word of a command-line program on its standard output. Output
// is buffered, so a full disk or a device that refuses it is only found
// when the buffer is flushed, which exit() does without telling anyone: a
// program ends through this instead, so that output which never arrived
// fails the run rather than passing as success.

#include <string_view>

namespace orv {

// Flushes standard output (both the C++ stream and the C one beneath it).
// When anything written there was lost, says so on standard error as
// "<program>: cannot write the output: <reason>" and gives 1, or `status`
// when that already tells of a failure; otherwise gives `status`.
int finish_output(std::string_view program, int status);

}  // namespace orv
