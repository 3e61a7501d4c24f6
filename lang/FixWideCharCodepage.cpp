/*
 * Turns on the code page 950 extension for the lifetime of a CodePage950Extension object. The
 * constructor installs it when codePage950ExtensionWanted allows, and the destructor removes it
 * only if this object installed it.
 */
#include "lang/FixWideCharCodepage.h"

#include "config/TessaroINI.h"
#include "platform/core/CodePage.h"
#include "platform/os/Registry.h"
#include "platform/os/SystemCodePage.h"

namespace corvane::lang {

using config::kTessaroRegistryKey;

using os::kLocalMachine;
using os::RegistryKey;
using os::systemCodePage;

bool codePage950ExtensionWanted() {
    if (systemCodePage() != CP_BIG5) return false;
    auto key = RegistryKey::openReadOnly(kLocalMachine, kTessaroRegistryKey);
    // On a BIG5 system the extension is wanted unless the registry key opens and its UseKBIG5
    // value reads "0"; a key that cannot be opened counts as wanted.
    return !key || key->readString("UseKBIG5") != "0";
}

CodePage950Extension::CodePage950Extension() : installed_(codePage950ExtensionWanted()) {
    if (installed_) setCodePage950Extension(true);
}

CodePage950Extension::~CodePage950Extension() {
    if (installed_) setCodePage950Extension(false);
}

}  // namespace corvane::lang
