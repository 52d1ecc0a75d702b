#pragma once
// rapidcheck generators of arbitrary steps of every kind, driven by the same
// descriptor table the readers and the writer use, so a kind added to the
// table is generated without further work (step_generators.cpp).

#include <rapidcheck.h>

#include <string>
#include <vector>

#include "orv/json/value.hpp"
#include "orv/script_protocol/step.hpp"

namespace orv_script_protocol::testing {

rc::Gen<std::string> text_gen();
rc::Gen<double> number_gen();
rc::Gen<orv_json::Value> json_scalar_gen(rc::Gen<std::string> text);
rc::Gen<orv_json::Value> json_gen(int depth = 2);

// One arbitrary step of each of the kinds, in kind order (call inside a property).
std::vector<Step> one_step_of_each_kind();

}  // namespace orv_script_protocol::testing
