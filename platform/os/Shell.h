#pragma once

// The shell's "open" verb: hands a file to the desktop's default
// application (xdg-open) without waiting for it.

#include <string_view>

namespace corvane::os {

// modulePath in the module's notation (GBK, either separator). False when
// the opener could not be started.
bool ShellOpen(std::string_view modulePath);

}  // namespace corvane::os
