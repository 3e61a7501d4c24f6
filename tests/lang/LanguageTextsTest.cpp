// The host's text store: the controls' messages from the shipped language
// files in the interface's language, the built-in text otherwise.

#include "lang/LanguageTexts.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/CodePage.h"
#include "tests/lang/LangTestSupport.h"

namespace corvane::lang {
namespace {

// An installation whose MultiLanguage folder holds the files the product ships.
struct ShippedInstallation {
    explicit ShippedInstallation(const char* uiCodePage) : install({uiCodePage}) {
        std::filesystem::copy(
            std::filesystem::path(CORVANE_SOURCE_DIR) / "data" / "MultiLanguage", install.root() / "MultiLanguage",
            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    }
    test::Installation install;
};

TEST(LanguageFileTexts, ControlMessagesInTheInterfaceLanguage) {
    struct Case {
        const char* uiCodePage;
        const char* package;
        const char* key;
        std::u16string expected;
    };
    const Case cases[] = {
        {"437", "TGSpeedButton", "sReadBmpError", u"Error reading the BMP picture"},
        {"437", "TF2Button", "sTwoButtonsForOneEdit", u"Two F2Buttons cannot point to the same Edit."},
        {"437", "TDBLabel", "sTwoLabelsForOneControl", u"Two DBLabels cannot point to the same Control."},
        {"936", "TGSpeedButton", "sReadBmpError", u"读取 BMP 发生错误"},
        {"950", "TGSpeedButton", "sReadBmpError", u"讀取 BMP 發生錯誤"},
        {"950", "TDBLabel", "sTwoLabelsForOneControl", u"不能同時有兩個 DBLabel 指到同一個 Control."},
        // No entry: the built-in text, in the interface's code page.
        {"437", "TGSpeedButton", "sNoSuchKey", u"读取 BMP 发生错误"},
        {"950", "TNoSuchControl", "sReadBmpError", u"讀取 BMP 發生錯誤"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.uiCodePage) + " " + c.package + " " + c.key);
        ShippedInstallation shipped(c.uiCodePage);
        const int codePage = std::string(c.uiCodePage) == "950" ? CP_BIG5 : CP_GBK;
        EXPECT_EQ(LanguageFileTexts().text(c.package, c.key, "读取 BMP 发生错误"),
                  utf16ToCodePage(c.expected, codePage));
    }
}

}  // namespace
}  // namespace corvane::lang
