/*
 * Tests the language controller, which translates a window's texts and properties from XML
 * language files kept under MultiLanguage in the installation. Window prepares an Installation,
 * then a sample form with a TQvLangController created on it. ApplyLanguageChain then opens one
 * file per class, starting with the base-most class below the given stop class and working towards
 * the derived class, and applies each file in turn. Other tests cover the folder chosen per
 * interface code page, activation errors, inline XML text, setting properties through dotted
 * paths, and message lookup through GetLangMsg, which keeps each file it reads for the rest of the
 * process.
 */
#include "lang/LanguageController.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/CodePage.h"
#include "tests/lang/LangTestSupport.h"
#include "tests/lang/SampleWindow.h"

namespace corvane::lang {
namespace {

using test::CodePages;
using test::Installation;
using ::testing::ElementsAre;

std::string big5(const char16_t* traditional) { return utf16ToCodePage(traditional, CP_BIG5); }

// A window with its language controller, as the base form places it.
struct Window {
    // Defaults to interface 437, which maps to the ENG folder.
    explicit Window(CodePages pages = {"437"}) : install(pages) {
        controller = &form->create<TQvLangController>();
        controller->setName("LangController");
    }
    // Declared first, so the installation is in place before the form and its controller are
    // built.
    Installation install;
    ui::ComponentPtr<test::TfrmLangSample> form = ui::makeComponent<test::TfrmLangSample>();
    TQvLangController* controller;
};

TEST(LanguageFolder, FollowsTheInterfaceCodePage) {
    struct Case {
        const char* ui;
        const char* code;
    };
    // 936 maps to CHS, 950 to CHT and 437 to ENG; 1252 has no language code, so it gets no folder.
    for (const Case& c : {Case{"936", "CHS"}, {"950", "CHT"}, {"437", "ENG"}, {"1252", ""}}) {
        Installation install({c.ui});
        EXPECT_EQ(LangCodeOf(c.ui), c.code);
        // The expected folder is the root, MultiLanguage and the code, each ending in a backslash;
        // an empty code expects an empty folder.
        std::string folder = *c.code ? install.rootPath() + "MultiLanguage\\" + c.code + "\\" : std::string();
        EXPECT_EQ(GetLangFolder(TDesignType::dtClient), folder) << c.ui;
    }
    // No folder: file names stay relative.
    Window window({"1252"});
    // Without a folder, the file name is simply the package name plus ".Lng".
    window.controller->setLangPackageName("TfrmSingle");
    EXPECT_EQ(window.controller->languageFile(), "TfrmSingle.Lng");
}

TEST(LanguageControllerApply, TranslatesTheWindowAndWhatItOwns) {
    Window window;
    // Names in the exclude list are matched without their surrounding blanks and regardless of
    // case: " PNLHIDDEN " excludes pnlHidden.
    window.controller->setExcludeControls({" PNLHIDDEN "});
    // Applies the files of the form's class chain, going no further up than TForm.
    ApplyLanguageChain(*window.controller, *window.form, "TForm");
    test::TfrmLangSample& form = *window.form;
    EXPECT_EQ(form.caption(), "Resource master");
    EXPECT_EQ(form.hint(), "Resources");
    EXPECT_EQ(form.lblName->caption(), "Name");
    EXPECT_EQ(form.lblName->font().style(), ui::fsBold);
    EXPECT_EQ(form.lblName->color(), ui::clRed);
    EXPECT_EQ(form.lblName->alignment(), ui::Alignment::taCenter);
    // The first element of a name, wherever it is nested.
    EXPECT_EQ(form.btnOK->caption(), "OK");
    EXPECT_EQ(form.btnOK->hint(), "Save the data");
    EXPECT_EQ(form.btnOK->width(), 75);  // a value that does not fit is skipped
    // Lines of an item list, the list grown with empty lines; the selection kept.
    EXPECT_THAT(form.cboKind->items(), ElementsAre("Machine", "Labour", "", "Outsourced"));
    EXPECT_EQ(form.cboKind->itemIndex(), 1);
    EXPECT_EQ(form.cboKind->text(), "Labour");
    // List-view columns and items; an index beyond the end changes nothing.
    EXPECT_EQ(form.lvList->columns()[0].caption, "Code");
    EXPECT_EQ(form.lvList->columns()[1].caption, "Name");
    EXPECT_EQ(form.lvList->item(0).caption, "R-01");
    // A grid column's title through its collection; unknown paths are ignored.
    EXPECT_EQ(form.gdHead->columns()[1].title, "Name");
    // Columns whose titles the file leaves alone keep their design-time titles.
    EXPECT_EQ(form.gdHead->columns()[0].title, "代号");
    EXPECT_EQ(form.gdHead->columns()[2].title, "工厂");
    EXPECT_TRUE(form.gdHead->visible());
    // Status-bar panels through their collection, beyond the end nothing.
    ASSERT_EQ(form.status->panelCount(), 2);
    EXPECT_EQ(form.status->panel(0).text, "浏览");
    EXPECT_EQ(form.status->panel(0).width, 96);
    EXPECT_EQ(form.status->panel(1).text, "Rows");
    // An excluded name keeps its texts; what it owns is translated.
    EXPECT_EQ(form.pnlHidden->caption(), "隐藏");
    EXPECT_EQ(form.lblInside->caption(), "Inside");
}

TEST(LanguageControllerApply, MostDerivedClassWins) {
    Installation install({"437"});
    auto form = ui::makeComponent<test::TfrmLangChild>();
    auto& controller = form->create<TQvLangController>();
    std::vector<std::string> opened;
    // Fires once for each language file opened, so opened records the order in which the packages
    // are read along the class chain.
    controller.AfterOpen = [&](ui::Component*) { opened.push_back(controller.langPackageName()); };
    ApplyLanguageChain(controller, *form, "TForm");
    // The parent's file is read first and the child's last, so where both set a value the child's
    // wins; lblName keeps the text that only the parent's file gives.
    EXPECT_THAT(opened, ElementsAre("TfrmLangSample", "TfrmLangChild"));
    EXPECT_EQ(form->caption(), "Child resource master");
    EXPECT_EQ(form->btnOK->caption(), "Done");
    EXPECT_EQ(form->lblName->caption(), "Name");
}

TEST(LanguageControllerApply, TextsArriveInTheInterfaceCodePage) {
    {
        Window window({"950"});
        ApplyLanguageChain(*window.controller, *window.form, "TForm");
        EXPECT_EQ(window.form->caption(), big5(u"資源主檔"));  // from a BIG5 file
        EXPECT_EQ(window.form->lblName->caption(), big5(u"資源名稱"));
        EXPECT_EQ(window.form->btnOK->caption(), "确定");
    }
    // With interface 936 the texts arrive as GB text, unconverted.
    Window window({"936"});
    ApplyLanguageChain(*window.controller, *window.form, "TForm");
    EXPECT_EQ(window.form->caption(), "资源主档维护");  // from a GB2312 file
    EXPECT_EQ(window.form->lblName->caption(), "名称");
}

TEST(LanguageControllerApply, LoadComponentEventsSurroundEachElement) {
    Window window;
    std::vector<std::string> seen;
    window.controller->BeforeLoadComponent = [&](ui::Component* c, pugi::xml_node e) {
        seen.push_back("before " + c->name() + " " + e.name());
    };
    window.controller->AfterLoadComponent = [&](ui::Component* c, pugi::xml_node) {
        seen.push_back("after " + c->name());
    };
    // Activation loads the package's file. ReadComponent on a single component then fires
    // BeforeLoadComponent with the element of the same name, followed by AfterLoadComponent, once
    // each.
    window.controller->setLangPackageName("TfrmLangSample");
    window.controller->setActive(true);
    window.controller->Reader().ReadComponent(*window.form->btnOK);
    EXPECT_THAT(seen, ElementsAre("before btnOK btnOK", "after btnOK"));
}

TEST(LanguageControllerActivation, Failures) {
    Window window;
    EXPECT_FALSE(window.controller->active());
    try {
        // Asking for the reader before any activation throws.
        window.controller->Reader();
        FAIL() << "no reader without a document";
    } catch (const LanguageControllerError& error) {
        EXPECT_STREQ(error.what(), "No active LanguageController!");
    }
    try {
        // With neither a package name nor inline text there is no file to find, so activation
        // throws.
        window.controller->setActive(true);
        FAIL() << "nothing to load";
    } catch (const LanguageControllerError& error) {
        EXPECT_STREQ(error.what(), "Cannot Find File !");
    }
    // A broken file throws and leaves the controller inactive; a package with no file throws too.
    window.controller->setLangPackageName("TfrmBroken");
    EXPECT_THROW(window.controller->setActive(true), LanguageControllerError);
    EXPECT_FALSE(window.controller->active());
    window.controller->setLangPackageName("TfrmMissing");
    EXPECT_THROW(window.controller->setActive(true), LanguageControllerError);
}

TEST(LanguageControllerActivation, InlineTextReplacesTheFile) {
    Window window;
    window.controller->setLangPackageName("TfrmLangSample");
    window.controller->setActive(true);
    std::vector<std::string> events;
    window.controller->BeforeClose = [&](ui::Component*) { events.push_back("before close"); };
    window.controller->AfterClose = [&](ui::Component*) { events.push_back("after close"); };
    // Setting inline XML closes the open document, firing BeforeClose and then AfterClose. It also
    // clears languageFile and leaves the controller inactive, and the next activation reads these
    // lines instead of a file.
    window.controller->setXMLText(
        {"<TfrmLangSample Caption=\"资源\">", "<btnOK Caption=\"好\"/>", "</TfrmLangSample>"});
    EXPECT_THAT(events, ElementsAre("before close", "after close"));
    EXPECT_FALSE(window.controller->active());
    EXPECT_EQ(window.controller->languageFile(), "");
    window.controller->setActive(true);
    window.controller->Reader().ReadComponent(*window.form);
    EXPECT_EQ(window.form->caption(), "资源");
    EXPECT_EQ(window.form->btnOK->caption(), "好");
}

TEST(LanguageControllerPaths, SetPropByPath) {
    auto form = ui::makeComponent<test::TfrmLangSample>();
    SetPropByPath(form->lblName, "Font.Name", "Arial");
    // Blanks around the parts of the path and around the dot are ignored.
    SetPropByPath(form->lblName, " Font . Size ", "12");
    SetPropByPath(form->lblName, "Visible", "False");
    // Colours are accepted in the "$" hexadecimal form.
    SetPropByPath(form->lblName, "Color", "$00FF00");
    EXPECT_EQ(form->lblName->font().fontName(), "Arial");
    EXPECT_EQ(form->lblName->font().size(), 12);
    EXPECT_FALSE(form->lblName->visible());
    EXPECT_EQ(form->lblName->color(), 0x00FF00);
    // Returns false for an unknown path, for a text that is not a boolean, and for a value that
    // does not parse as the property's type.
    EXPECT_FALSE(TrySetPropByPath(form->lblName, "Foo.Bar", "x"));
    EXPECT_FALSE(TrySetPropByPath(form->lblName, "Visible", "maybe"));
    EXPECT_FALSE(TrySetPropByPath(form->lblName, "Left", "clNoSuchColour"));
    // Returns the object behind a class-typed property, and null for a plain property such as
    // Caption.
    EXPECT_EQ(GetClassProp(form->lblName, "Font"), form->lblName->fontObject());
    EXPECT_EQ(GetClassProp(form->lblName, "Caption"), nullptr);
}

TEST(LanguageMessages, GetLangMsg) {
    Installation install({"437"});
    struct Case {
        const char* package;
        const char* key;
        const char* expected;
    };
    // The given default comes back when the key is missing, when the file is missing, or when the
    // file is broken.
    const Case cases[] = {
        {"TdmLangSample", "sFailedSave", "Save failed"},
        {"TdmLangSample", "sNoText", "second element"},  // the first element with the attribute
        {"TdmLangSample", "sMissing", "保存失败"},
        {"TdmNoFile", "sFailedSave", "保存失败"},
        {"TfrmBroken", "sFailedSave", "保存失败"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetLangMsg(TDesignType::dtClient, c.package, c.key, "保存失败"), c.expected)
            << c.package << " " << c.key;
    // Each file is read once per process.
    corvane::test::writeFile(install.root() / "MultiLanguage/ENG/TdmLangSample.Lng",
                             "<TdmLangSample><sFailedSave Msg=\"changed\"/></TdmLangSample>");
    // The file on disk now says "changed", but the answer read earlier comes back.
    EXPECT_EQ(GetLangMsg(TDesignType::dtClient, "TdmLangSample", "sFailedSave", ""), "Save failed");
}

TEST(LanguageMessages, TraditionalMessagesInBig5) {
    Installation install({"950"});
    // Interface 950 reads from the CHT folder, and the message arrives as BIG5 text.
    EXPECT_EQ(GetLangMsg(TDesignType::dtClient, "TfrmLangSample", "sSaved", "已保存"), big5(u"已儲存"));
}

}  // namespace
}  // namespace corvane::lang
