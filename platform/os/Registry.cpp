/*
 * Reads one key of the text-file registry. openReadOnly finds the file through registryFilePath,
 * and openReadOnlyFrom scans it line by line, collecting the name=value lines of each section
 * whose name matches the wanted key into the key's map. Names are matched in lower case. Values
 * are converted from UTF-8 to GBK once, at load, so valueExists and readString only look names up.
 */
#include "platform/os/Registry.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "platform/core/AsciiText.h"
#include "platform/core/CodePage.h"

namespace corvane::os {

namespace {

// Lower-cases both parts and drops trailing backslashes, so "HKEY_LOCAL_MACHINE" with
// "Software\QVX\" gives "hkey_local_machine\software\qvx"; a root with an empty path gives just
// the root.
std::string keyName(std::string_view root, std::string_view path) {
    std::string key = lowerAscii(root) + "\\" + lowerAscii(path);
    while (!key.empty() && key.back() == '\\') key.pop_back();
    return key;
}

}  // namespace

std::string registryFilePath() {
    const char* env = std::getenv("TESSARO_REGISTRY");
    // An empty variable counts as unset.
    return env && *env ? env : kDefaultRegistryPath;
}

std::optional<RegistryKey> RegistryKey::openReadOnly(std::string_view root, std::string_view path) {
    return openReadOnlyFrom(registryFilePath(), root, path);
}

std::optional<RegistryKey> RegistryKey::openReadOnlyFrom(const std::string& file, std::string_view root,
                                                         std::string_view path) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    const std::string wanted = keyName(root, path);
    std::optional<RegistryKey> key;
    bool inside = false;
    std::string line;
    while (std::getline(in, line)) {
        std::string_view text = trimBlanks(line);
        if (text.empty() || text.front() == ';' || text.front() == '#') continue;
        if (text.front() == '[' && text.back() == ']') {
            text = text.substr(1, text.size() - 2);
            auto slash = text.find('\\');
            std::string_view sectionRoot = text.substr(0, slash);
            std::string_view sectionPath = slash == std::string_view::npos ? "" : text.substr(slash + 1);
            inside = keyName(sectionRoot, sectionPath) == wanted;
            // A matching section yields a key even when it holds no values; a second section of
            // the same name adds to it, with later values replacing earlier ones.
            if (inside && !key) key.emplace();
            continue;
        }
        auto eq = text.find('=');
        // Lines before the first section, lines in other sections and lines without '=' are
        // skipped.
        if (!inside || eq == std::string_view::npos) continue;
        key->values_[lowerAscii(trimBlanks(text.substr(0, eq)))] = utf8ToGbk(trimBlanks(text.substr(eq + 1)));
    }
    return key;
}

bool RegistryKey::valueExists(std::string_view name) const { return values_.count(lowerAscii(name)) != 0; }

std::string RegistryKey::readString(std::string_view name) const {
    auto it = values_.find(lowerAscii(name));
    return it == values_.end() ? std::string() : it->second;
}

}  // namespace corvane::os
