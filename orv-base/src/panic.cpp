#include "orv/base/panic.hpp"

namespace orv {

void panic(std::string message) { throw Panic(std::move(message)); }

std::string describe_exception(std::exception_ptr error, std::string_view fallback) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return std::string(fallback);
}

}  // namespace orv
