#pragma once

// An installation for the language tests: a registry naming a fresh
// installation folder, a client profile with the given code pages, the
// system's code page, and the fixture language files under MultiLanguage.

#include <filesystem>
#include <string>

#include "tests/support/TestSupport.h"

namespace corvane::lang::test {

struct CodePages {
    const char* ui = nullptr;  // "UICodePage"; none: the system's
    const char* db = nullptr;  // "DBCodePage"; none: 936
    int system = 936;
};

class Installation {
public:
    explicit Installation(CodePages pages = {});
    std::string rootPath() const { return dir_.path().string() + "\\"; }
    const std::filesystem::path& root() const { return dir_.path(); }

private:
    static std::string profileText(const CodePages& pages);
    static std::string nlsSection(int systemCodePage);

    corvane::test::TempDir dir_;
    corvane::test::ScopedEnv noHostChoice_{"TESSARO_UI_CODEPAGE", std::nullopt};
    corvane::test::ScopedRegistry registry_;
};

inline Installation::Installation(CodePages pages)
    : registry_("ClientPath=" + dir_.path().string(), nlsSection(pages.system)) {
    corvane::test::writeFile(dir_ / "TessaroC.ini", profileText(pages));
    std::filesystem::copy(std::filesystem::path(CORVANE_FIXTURES) / "MultiLanguage", dir_ / "MultiLanguage",
                          std::filesystem::copy_options::recursive);
}

inline std::string Installation::profileText(const CodePages& pages) {
    std::string text = "[CodePage]\r\n";
    if (pages.ui) text += std::string("UICodePage=") + pages.ui + "\r\n";
    if (pages.db) text += std::string("DBCodePage=") + pages.db + "\r\n";
    return text;
}

inline std::string Installation::nlsSection(int systemCodePage) {
    return "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage]\nACP=" +
           std::to_string(systemCodePage) + "\n";
}

}  // namespace corvane::lang::test
