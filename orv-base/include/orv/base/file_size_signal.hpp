#pragma once
// A write that would make a file larger than the process may make it
// (RLIMIT_FSIZE, a quota set with ulimit -f) raises SIGXFSZ, whose default
// action ends the process. Every writer here already handles a failed write
// (a full disk looks the same to it), so the process takes the signal as
// nothing and lets the write fail with EFBIG instead.

namespace orv {

// Installs a handler that does nothing for SIGXFSZ when it still has its
// default action; a disposition someone chose (ignored, or a handler of
// their own) is left alone. Being a handler rather than SIG_IGN, it is not
// passed on to programs started later: they get the default back.
void fail_writes_past_file_size_limit();

}  // namespace orv
