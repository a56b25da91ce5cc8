#pragma once
// Window state as a window manager sets it, for tests that run without one.
#include <string>
#include <vector>

namespace qv::test {

// Sets `property` of the window to a list of atoms (xprop can set one atom only).
void set_atoms(unsigned long window, const std::string& property, const std::vector<std::string>& names);

}  // namespace qv::test
