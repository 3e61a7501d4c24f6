/*
 * Looks up a client language-file text and falls back to the built-in text, which is first
 * converted from GB to BIG5 when the client uses code page BIG5.
 */
#include "lang/LanguageTexts.h"

#include "lang/LangCommon.h"
#include "lang/LanguageConvert.h"
#include "platform/core/CodePage.h"

namespace corvane::lang {

std::string LanguageFileTexts::text(std::string_view package, std::string_view key, std::string_view builtIn) const {
    const bool big5 = languageTextCodePage(TDesignType::dtClient) == CP_BIG5;
    return GetLangMsg(TDesignType::dtClient, package, key, big5 ? GBToBig5Str(builtIn) : std::string(builtIn));
}

}  // namespace corvane::lang
