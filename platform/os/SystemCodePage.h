#pragma once

// The system's ANSI code page. On the machines the module was written for
// it is a property of the installed system; here it is configuration: the
// registry value "ACP" of
// HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Nls\CodePage, where
// the system keeps it, read from the registry file like every other value.
// Without that value (or with one that is not a number) it is 936.

namespace corvane::os {

inline constexpr int kDefaultSystemCodePage = 936;

int systemCodePage();

}  // namespace corvane::os
