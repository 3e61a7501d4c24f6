// Every window and data-module class of the code base ships its language
// file for each interface language, and every shipped file is a document
// the controller can load: adding a window without its files fails here.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>

#include "lang/LangCommon.h"
#include "tests/support/TestSupport.h"

namespace corvane::lang {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = CORVANE_SOURCE_DIR;
const fs::path kLanguageFiles = kSource / "data" / "MultiLanguage";

// The window ("Tfrm...", "TQVForm") and data-module ("Tdm...") classes the
// sources define, by the class macro or a class information of their own.
std::set<std::string> definedClasses() {
    static const std::regex definition(
        R"((?:CORVANE_DEFINE_CLASS\(\s*\w+\s*,|ClassInfo\s+\w+\()\s*"(T(?:frm|dm|QVForm)\w*)\")");
    std::set<std::string> classes;
    for (const char* folder :
         {"host", "data", "forms", "query", "settings", "lang", "controls", "programs", "tests/workcenter"}) {
        if (!fs::exists(kSource / folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(kSource / folder)) {
            if (entry.path().extension() != ".cpp") continue;
            std::string text = test::readFile(entry.path()).value_or("");
            for (std::sregex_iterator m(text.begin(), text.end(), definition), end; m != end; ++m)
                classes.insert((*m)[1]);
        }
    }
    return classes;
}

TEST(LanguageFilesTest, EveryWindowClassHasItsFiles) {
    std::set<std::string> classes = definedClasses();
    EXPECT_FALSE(classes.empty());
    for (const std::string& className : classes)
        for (const char* language : {"CHS", "CHT", "ENG"})
            EXPECT_TRUE(fs::exists(kLanguageFiles / language / (className + ".Lng")))
                << "data/MultiLanguage/" << language << "/" << className << ".Lng is missing";
}

TEST(LanguageFilesTest, EveryShippedFileLoadsAndNamesItsClass) {
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kLanguageFiles)) {
        if (entry.path().extension() != ".Lng") continue;
        ++files;
        pugi::xml_document document;
        std::string reason;
        ASSERT_TRUE(loadLanguageFile(entry.path().string(), document, reason)) << entry.path() << ": " << reason;
        EXPECT_EQ(std::string(document.document_element().name()), entry.path().stem().string()) << entry.path();
    }
    EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace corvane::lang
