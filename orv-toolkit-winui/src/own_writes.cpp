#include "orv/toolkit_winui/own_writes.hpp"

namespace orv_toolkit_winui {
namespace {

// Controls and their callbacks live on the UI thread: a count per thread.
thread_local int own_write_depth = 0;

}  // namespace

OwnWrite::OwnWrite() { ++own_write_depth; }
OwnWrite::~OwnWrite() { --own_write_depth; }
bool OwnWrite::active() { return own_write_depth > 0; }

}  // namespace orv_toolkit_winui
