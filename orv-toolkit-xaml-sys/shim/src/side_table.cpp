/*
 * Tracks living side tables through their constructors and destructors, so one call reaches each.
 */
#include "side_table.hpp"

#include <algorithm>

namespace orv_toolkit_xaml_sys::shim {
namespace {

std::vector<SideTableBase*>& tables() {
  // Built on first use, so global tables in other files can register during static initialization.
  static std::vector<SideTableBase*> all;
  return all;
}

}  // namespace

SideTableBase::SideTableBase() { tables().push_back(this); }
SideTableBase::~SideTableBase() { std::erase(tables(), this); }

void erase_from_side_tables(ElementKey element) {
  for (SideTableBase* table : tables()) table->erase(element);
}

int side_tables_holding(ElementKey element) {
  return int(std::ranges::count_if(tables(), [&](SideTableBase* t) { return t->holds(element); }));
}

}  // namespace orv_toolkit_xaml_sys::shim
