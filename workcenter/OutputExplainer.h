#pragma once

// Script output a person can read: an EVENT or STATE line gets what its
// code means after the code ("EVENT 272 window shown", "STATE 2 adding a
// record; can press: btnOK ..."). The line's first two words stay as they
// are, so scripts that read them still do; other lines pass unchanged.

#include <string>

namespace corvane::workcenter {

std::string explainedLine(const std::string& line);

}  // namespace corvane::workcenter
