#pragma once

// The code page 950 extension ("UseKBIG5"): on a BIG5 system, unless the
// registry value "UseKBIG5" of "Software\QVX\Tessaro" is "0" (a missing
// value counts as on), the code page 950 conversions of this binary also
// map the extension's pairs (see setCodePage950Extension). A program
// module installs it while it is loaded; the host does the same.

namespace corvane::lang {

// Whether the system and the registry ask for the extension.
bool codePage950ExtensionWanted();

// Installs the extension (when wanted) for its lifetime and removes it again.
class CodePage950Extension {
public:
    CodePage950Extension();
    ~CodePage950Extension();
    CodePage950Extension(const CodePage950Extension&) = delete;
    CodePage950Extension& operator=(const CodePage950Extension&) = delete;

private:
    bool installed_ = false;
};

}  // namespace corvane::lang
