/*
 * Reads the ANSI code page from the ACP value in the registry file, falling back to the default
 * when the key, the value or a positive number is missing.
 */
#include "platform/os/SystemCodePage.h"

#include <charconv>
#include <string>

#include "platform/core/AsciiText.h"
#include "platform/os/Registry.h"

namespace corvane::os {

int systemCodePage() {
    auto key = RegistryKey::openReadOnly(kLocalMachine, "SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage");
    if (!key) return kDefaultSystemCodePage;
    const std::string value = key->readString("ACP");
    std::string_view text = trimBlanks(value);
    int codePage = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), codePage);
    // The whole trimmed text must be a number: " 65001 " gives 65001, while "936a", "0", "-5" or
    // an empty value give the default.
    if (error != std::errc() || end != text.data() + text.size() || codePage <= 0) return kDefaultSystemCodePage;
    return codePage;
}

}  // namespace corvane::os
