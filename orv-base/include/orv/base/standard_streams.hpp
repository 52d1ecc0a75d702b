#pragma once
// A program started with standard input, output or error closed (<&-, >&-,
// 2>&-, or by a parent that closed them) would hand those numbers to the next
// files it opens: log lines would then go into a lock file, a socket or a
// file being saved. Putting /dev/null there first keeps every later file off
// them and lets writes to a closed stream vanish as intended.

namespace orv {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is not open; open
// ones are left as they are. Returns false when one cannot be opened.
bool open_missing_standard_streams();

}  // namespace orv
