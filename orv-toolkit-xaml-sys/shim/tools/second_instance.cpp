// A later process of an application: hands its arguments to the running
// instance and reports through its exit code whether that worked.

#include <cstdlib>

#include "orv_xaml.h"

int main() {
  const char* app_id = std::getenv("ORV_TEST_APP_ID");
  return orv_xaml_claim_instance(app_id) == 0 ? 0 : 3;
}
