#pragma once

// The text store the host lends its application: texts of the client's
// language files by package and key (GetLangMsg), in the interface's code
// page; the built-in text, converted to that code page, when a file or an
// entry is missing.

#include "platform/ui/TextSource.h"

namespace corvane::lang {

class LanguageFileTexts : public ui::TextSource {
public:
    std::string text(std::string_view package, std::string_view key, std::string_view builtIn) const override;
};

}  // namespace corvane::lang
