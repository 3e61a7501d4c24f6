/*
 * Tests TCodeConverter against installations with chosen interface, database and system code
 * pages. Each case builds a Converter helper and then checks several things: the settings the
 * converter derived, value conversion in each direction, whole-form conversion with and without an
 * exception list, fonts per convert mode, and message dialogs. The helper's member order makes the
 * installation exist before the component is created, so the component reads the prepared profile
 * and registry. Expected BIG5 texts come from big5(), which encodes a traditional text through the
 * system's code page conversion.
 */
#include "lang/CodeConverter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/CodePage.h"
#include "platform/ui/ScriptedDialogService.h"
#include "tests/lang/LangTestSupport.h"
#include "tests/lang/SampleWindow.h"

namespace corvane::lang {
namespace {

using test::CodePages;
using test::Installation;

// GBK text in its traditional form, as BIG5 bytes.
std::string big5(const char16_t* traditional) { return utf16ToCodePage(traditional, CP_BIG5); }

struct Converter {
    explicit Converter(CodePages pages) : install(pages) {}
    // Declared before converter, so it is initialised first: the profile and registry are in place
    // when the component is made and reads its settings.
    Installation install;
    ui::ComponentPtr<TCodeConverter> converter = ui::makeComponent<TCodeConverter>();
    // Lets a test write converter->Member as though it held the component directly.
    TCodeConverter* operator->() { return converter.get(); }
};

TEST(CodeConverterSettings, ComeFromTheClientProfile) {
    struct Case {
        CodePages pages;
        const char *sys, *ui, *db;
        int uiMode, dbMode;
        bool translator;
    };
    // Each case gives the installation's pages, then the expected system, interface and database
    // code pages, the two convert modes, and whether a translator exists. For example,
    // {"950","936",936} gives interface 950 over database 936 on a 936 system, with mode 2 both
    // ways and a translator.
    const Case cases[] = {
        {{"950", "936", 936}, "936", "950", "936", 2, 2, true},
        {{"936", "950", 950}, "950", "936", "950", 4, 1, true},
        {{"936", "950", 936}, "936", "936", "950", 0, 1, true},  // BIG5 data still converts
        {{nullptr, nullptr, 1252}, "437", "437", "936", 0, 0, false},
        {{}, "936", "936", "936", 0, 0, false},
    };
    for (const Case& c : cases) {
        Converter converter(c.pages);
        // Labels any failure in the loop with the case, written as ui/db on sys.
        SCOPED_TRACE(std::string(c.ui) + "/" + c.db + " on " + c.sys);
        EXPECT_EQ(converter->SysCodePage, c.sys);
        EXPECT_EQ(converter->UICodePage, c.ui);
        EXPECT_EQ(converter->DBCodePage, c.db);
        EXPECT_EQ(converter->UIConvertMode, c.uiMode);
        EXPECT_EQ(converter->DBConvertMode, c.dbMode);
        EXPECT_EQ(converter->translator() != nullptr, c.translator);
    }
}

TEST(CodeConverterValues, ConvertValue) {
    Converter converter({"950", "936"});
    // Holds one element of each kind (text, number, null and a nested list), so a single case
    // exercises every branch for lists.
    Variant list = Variant::arrayOf({"资源", 5, Variant::null(), Variant::arrayOf({"主档"})});
    // Cells (0,1), (1,1) and (1,2) are set below; (0,2) is left empty, and the converted table
    // must still leave it empty.
    Variant table = Variant::array2(0, 1, 1, 2);
    table.at(0, 1) = "资源";
    table.at(1, 1) = 7;
    table.at(1, 2) = "主档";
    Variant convertedTable = Variant::array2(0, 1, 1, 2);
    convertedTable.at(0, 1) = big5(u"資源");
    convertedTable.at(1, 1) = "7";
    convertedTable.at(1, 2) = big5(u"主檔");
    struct Case {
        const char* what;
        int direction;
        Variant value, expected;
    };
    // Direction 2 converts to BIG5, 1 converts back, and 0 or any other number leaves the value as
    // it is. Numbers become text, and a null inside a list becomes an empty text, while a null or
    // empty value on its own stays unchanged.
    const Case cases[] = {
        {"a text to BIG5", 2, Variant("资源"), Variant(big5(u"資源"))},
        {"a text back", 1, Variant(big5(u"資源")), Variant("资源")},
        {"a UTF-16 text", 2, Variant(u"资源"), Variant(big5(u"資源"))},
        {"a number becomes text", 2, Variant(5), Variant("5")},
        {"null stays", 2, Variant::null(), Variant::null()},
        {"empty stays", 2, Variant(), Variant()},
        {"no direction", 0, Variant("资源"), Variant("资源")},
        {"an unknown direction", 3, Variant("资源"), Variant("资源")},
        {"an unknown direction on a list", 7, list, list},
        {"a list: nested lists too, null as text", 2, list,
         Variant::arrayOf({big5(u"資源"), "5", "", Variant::arrayOf({big5(u"主檔")})})},
        {"a table: empty cells stay", 2, table, convertedTable},
    };
    for (const Case& c : cases) EXPECT_EQ(converter->ConvertValue(c.direction, c.value), c.expected) << c.what;
}

TEST(CodeConverterValues, InterfaceAndDatabaseDirections) {
    {
        // On these pages ToUI and DBToUI both produce BIG5, and FromUI and UIToDB both return to
        // GB.
        Converter converter({"950", "936"});  // BIG5 interface over GB data
        EXPECT_EQ(converter->ToUI(Variant("资源")), Variant(big5(u"資源")));
        EXPECT_EQ(converter->FromUI(Variant(big5(u"資源"))), Variant("资源"));
        EXPECT_EQ(converter->DBToUI(Variant("资源")), Variant(big5(u"資源")));
        EXPECT_EQ(converter->UIToDB(Variant(big5(u"資源"))), Variant("资源"));
        EXPECT_EQ(converter->textToUI("主档"), big5(u"主檔"));
        EXPECT_EQ(converter->textFromUI(big5(u"主檔")), "主档");
    }
    {
        // The pages are reversed: ToUI leaves GB text alone, while the database directions cross
        // between the two encodings.
        Converter converter({"936", "950"});  // GB interface over BIG5 data
        EXPECT_EQ(converter->ToUI(Variant("资源")), Variant("资源"));
        EXPECT_EQ(converter->DBToUI(Variant(big5(u"資源"))), Variant("资源"));
        EXPECT_EQ(converter->UIToDB(Variant("资源")), Variant(big5(u"資源")));
    }
    Converter gbOnBig5({"936", "936", 950});  // mode 4: texts stay
    EXPECT_EQ(gbOnBig5->ToUI(Variant("资源")), Variant("资源"));
    EXPECT_EQ(gbOnBig5->FromUI(Variant("资源")), Variant("资源"));
}

TEST(CodeConverterForms, ConvertsAWindowToBig5AndBack) {
    Converter converter({"950", "936"});
    auto form = ui::makeComponent<test::TfrmLangSample>();
    // True keeps the caption as it is on this 936 system, as the next check shows. Hints, labels,
    // buttons, item lists, status panels and list-view texts convert, and fonts switch to SimSun
    // with charset 136.
    converter->ConvertForm(*form, "", true);
    EXPECT_EQ(form->caption(), "资源主档");  // the caption only on a BIG5 system
    EXPECT_EQ(form->hint(), big5(u"資源"));
    EXPECT_EQ(form->lblName->caption(), big5(u"資源名稱"));
    EXPECT_EQ(form->lblName->font().charset(), 136);
    EXPECT_EQ(form->lblName->font().fontName(), "SimSun");
    EXPECT_EQ(form->btnOK->caption(), big5(u"確定"));
    EXPECT_EQ(form->btnOK->hint(), big5(u"保存資料"));
    EXPECT_THAT(form->cboKind->items(), ::testing::ElementsAre(big5(u"機器"), big5(u"人力")));
    EXPECT_EQ(form->cboKind->itemIndex(), 1);
    EXPECT_EQ(form->cboKind->text(), big5(u"人力"));
    EXPECT_EQ(form->status->panel(0).text, big5(u"瀏覽"));
    EXPECT_EQ(form->lvList->columns()[1].caption, big5(u"名稱"));
    EXPECT_EQ(form->lvList->item(0).subItems[0], big5(u"機器"));
    EXPECT_EQ(form->edCode->text(), "资源");        // an edit's text is data
    EXPECT_EQ(form->lblInside->caption(), "里面");  // owned by the panel, not the window

    // And back: what the interface shows, as the database keeps it.
    EXPECT_EQ(converter->FromUI(Variant(form->lblName->caption())), Variant("资源名称"));
    // itemsText joins the items with CRLF, including after the last one, and the joined text
    // converts back as a whole.
    EXPECT_EQ(converter->FromUI(Variant(form->cboKind->itemsText())), Variant("机器\r\n人力\r\n"));
}

TEST(CodeConverterForms, Big5SystemConvertsTheCaption) {
    Converter converter({"950", "936", 950});
    auto form = ui::makeComponent<test::TfrmLangSample>();
    // On a 950 system the caption converts even though the third argument is false.
    converter->ConvertForm(*form, "", false);
    EXPECT_EQ(form->caption(), big5(u"資源主檔"));
}

TEST(CodeConverterForms, GbInterfaceOnABig5SystemConvertsOnlyTheCaption) {
    Converter converter({"936", "936", 950});
    auto form = ui::makeComponent<test::TfrmLangSample>();
    // With a GB interface on a 950 system only the caption converts; labels, list-view columns,
    // items and fonts keep their GB text and charset 134.
    converter->ConvertForm(*form, "", true);
    EXPECT_EQ(form->caption(), big5(u"資源主檔"));
    EXPECT_EQ(form->lblName->caption(), "资源名称");
    EXPECT_EQ(form->lblName->font().charset(), 134);
    EXPECT_EQ(form->lblName->font().fontName(), "SimSun");
    EXPECT_EQ(form->lvList->columns()[1].caption, "名称");
    EXPECT_EQ(form->cboKind->items()[0], "机器");
}

TEST(CodeConverterForms, NothingWithoutATranslator) {
    Converter converter({"936", "936"});
    auto form = ui::makeComponent<test::TfrmLangSample>();
    // Both pages are 936, so there is no translator and ConvertForm changes nothing, not even the
    // font name.
    converter->ConvertForm(*form, "", true);
    EXPECT_EQ(form->lblName->caption(), "资源名称");
    EXPECT_EQ(form->lblName->font().fontName(), "宋体");
}

TEST(CodeConverterForms, ExceptionListComparesGroupsExactly) {
    Converter converter({"950", "936"});
    auto form = ui::makeComponent<test::TfrmLangSample>();
    auto& lblCaption = form->create<ui::Label>();
    lblCaption.setName("lblCaption");
    lblCaption.setCaption("名称");
    lblCaption.setHint("名称");
    // A line is either a bare component name or a pair of name and property group. ExceptList
    // stores a pair as its two parts joined by the byte 0x03, as the next check shows.
    converter->ConvertFormWith(*form,
                               Variant::arrayOf({Variant::arrayOf({"LBLNAME", "TitleFont"}), "btnOK",
                                                 Variant::arrayOf({"lblCaption", "Hint"})}),
                               true);
    EXPECT_THAT(converter->ExceptList, ::testing::ElementsAre("LBLNAME\x03TitleFont", "btnOK", "lblCaption\x03Hint"));
    // "TitleFont" names that group only: the font and the caption convert.
    EXPECT_EQ(form->lblName->font().charset(), 136);
    EXPECT_EQ(form->lblName->caption(), big5(u"資源名稱"));
    // A line without groups leaves the component as it is.
    EXPECT_EQ(form->btnOK->caption(), "确定");
    EXPECT_EQ(form->btnOK->font().charset(), 134);
    // The component's own name holds "Caption"; the caption still converts.
    EXPECT_EQ(lblCaption.caption(), big5(u"名稱"));
    EXPECT_EQ(lblCaption.hint(), "名称");
    // Without the list switch the list is not looked at.
    converter->ConvertForm(*form, "", true);
    EXPECT_NE(form->btnOK->caption(), "确定");
    // An empty text adds nothing.
    converter->ConvertFormWith(*form, Variant(""), false);
    // After an empty text, ExceptList holds no lines.
    EXPECT_TRUE(converter->ExceptList.empty());
}

TEST(CodeConverterForms, SetModeFont) {
    struct Case {
        int mode;
        const char* name;
        int charset;
    };
    // Modes 0, 1 and 4 give SimSun with charset 134, and modes 2 and 3 give SimSun with 136; mode
    // 5 leaves the Arial font and charset 0 as they were.
    for (const Case& c : {Case{0, "SimSun", 134},
                          {1, "SimSun", 134},
                          {4, "SimSun", 134},
                          {2, "SimSun", 136},
                          {3, "SimSun", 136},
                          {5, "Arial", 0}}) {
        ui::Font font;
        font.setFontName("Arial");
        font.setCharset(0);
        TCodeConverter::SetModeFont(c.mode, font);
        EXPECT_EQ(font.fontName(), c.name) << c.mode;
        EXPECT_EQ(font.charset(), c.charset) << c.mode;
    }
}

TEST(CodeConverterDialogs, ShowMessageDlg) {
    ui::ScriptedDialogService dialogs;
    ui::Application application;
    application.setDialogService(&dialogs);
    struct Case {
        CodePages pages;
        std::string text;
        int charset;
    };
    // In all three cases the request's caption is the form's caption, unconverted; only an
    // interface page of 950 gives charset 136.
    const Case cases[] = {
        {{"950", "936"}, big5(u"已儲存") + "      ", 136},  // a GB system: six blanks
        {{"950", "936", 950}, big5(u"已儲存"), 136},
        {{"437", "936", 1252}, big5(u"已儲存"), 134},
    };
    for (const Case& c : cases) {
        // Only the Installation is used here. It has to exist when owned is created so that owned
        // reads these pages; the helper's own converter is never called.
        Converter converter(c.pages);
        auto& form = application.createForm<test::TfrmLangSample>();
        // Created on the form; the caption the dialog request carries matches that form's caption.
        auto& owned = form.create<TCodeConverter>();
        // Scripts the result of the next dialog, so the call returns mrYes with no user involved.
        dialogs.queueAnswer(ui::mrYes);
        EXPECT_EQ(owned.ShowMessageDlg(big5(u"已儲存"), ui::MsgDlgType::Confirmation, ui::mbYes | ui::mbNo), ui::mrYes);
        ASSERT_FALSE(dialogs.dialogs().empty());
        const ui::MessageDialogRequest& request = dialogs.dialogs().back().request;
        EXPECT_EQ(request.text, c.text);
        EXPECT_EQ(request.caption, "资源主档");
        EXPECT_EQ(request.fontCharset, c.charset);
        EXPECT_EQ(request.buttons, ui::mbYes | ui::mbNo);
        std::size_t shown = dialogs.dialogs().size();
        // An empty text shows no dialog and returns mrNone, so the dialog count must not grow.
        EXPECT_EQ(owned.ShowMessageDlg("", ui::MsgDlgType::Information, ui::mbOK), ui::mrNone);
        EXPECT_EQ(dialogs.dialogs().size(), shown);
        // Frees the form before the next case creates another one in the same application.
        form.free();
    }
}

}  // namespace
}  // namespace corvane::lang
