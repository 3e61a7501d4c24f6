#pragma once

// Texts cross into Qt here: the model's byte strings become QStrings and
// back. Nothing else in the renderer converts. They are GBK, or BIG5 when
// the programs show a traditional-Chinese interface.

#include <QString>
#include <string>

#include "platform/core/CodePage.h"

namespace corvane::qt {

// The code page of the programs' texts (the host sets it from the interface language).
inline int& textCodePage() {
    static int codePage = CP_GBK;
    return codePage;
}

inline QString toQt(const std::string& text) {
    return QString::fromStdU16String(codePageToUtf16(text, textCodePage()));
}

inline std::string fromQt(const QString& text) { return utf16ToCodePage(text.toStdU16String(), textCodePage()); }

}  // namespace corvane::qt
