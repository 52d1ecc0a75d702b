#include "orv/base/file_size_signal.hpp"

#include <csignal>

namespace orv {
namespace {

void take_no_action(int) {}

}  // namespace

void fail_writes_past_file_size_limit() {
  struct sigaction current {};
  if (::sigaction(SIGXFSZ, nullptr, &current) != 0) return;
  // sa_handler and sa_sigaction share their storage: null only for SIG_DFL.
  if (current.sa_handler != SIG_DFL) return;
  struct sigaction quiet {};
  quiet.sa_handler = take_no_action;
  sigemptyset(&quiet.sa_mask);
  quiet.sa_flags = SA_RESTART;
  ::sigaction(SIGXFSZ, &quiet, nullptr);
}

}  // namespace orv
