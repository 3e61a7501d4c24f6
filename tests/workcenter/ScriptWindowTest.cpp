// The host's window commands on a maintenance-like window built in the
// component model: a form publishing its edit mode, a tool bar, a main
// menu, two tab sheets, data-aware edits, a combo and a grid on one data set.

#include "workcenter/ScriptWindow.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/core/Exceptions.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grids.h"
#include "platform/ui/Menu.h"
#include "platform/ui/ScriptedDialogService.h"
#include "platform/ui/StdCtrls.h"

namespace corvane::workcenter {

using db::DataSet;
using db::DataSetState;
using db::DataSource;

// A form with an edit state, as the maintenance forms publish it.
class EditingForm : public ui::Form {
    CORVANE_COMPONENT()
public:
    // Published as the integer property EditMode; a fresh form has 0, and the state dump prints it
    // as the number after STATE.
    int editMode = 0;
};

// The state dump reads this property; a plain Form without it still reports STATE 0.
CORVANE_DEFINE_CLASS(EditingForm, "TEditingForm", Form,
                     p.integer(
                         "EditMode", [](const EditingForm& f) { return f.editMode; },
                         [](EditingForm& f, int v) { f.editMode = v; }))

namespace {

using ::testing::ElementsAre;

class ScriptWindowTest : public ::testing::Test {
protected:
    // Order matters: the dialog service is set before anything can show a message, the data set
    // and data source are ready before bind() attaches edits to them, and the form is shown only
    // after every control has its parent.
    ScriptWindowTest() {
        app.setDialogService(&dialogs);
        buildData();
        form = &app.createForm<EditingForm>();
        form->setName("frmTest");
        buildToolBar();
        buildMenu();
        buildPages();
        form->show();
    }

    void buildData() {
        cds.addField("MB001", FieldType::String, 10);
        cds.addField("MB002", FieldType::String, 20);
        cds.addField("MB004", FieldType::Integer);
        cds.open();
        // Three rows whose third cell is the capacity as text; setText converts it for the integer
        // field MB004.
        const char* const rows[][3] = {{"R01", "车床", "8"}, {"R02", "铣床", "6"}, {"R03", "钻床", "4"}};
        for (const auto& row : rows) {
            cds.append();
            // Cells are filled by field position, so the three addField calls above fix which
            // column gets which cell.
            for (int field = 0; field < 3; ++field) cds.fields()[static_cast<std::size_t>(field)]->setText(row[field]);
            cds.post();
        }
        // Leaves R01 current, which the dumps and the key tests start from.
        cds.first();
        ds.setDataSet(&cds);
    }
    void buildToolBar() {
        auto& bar = make<ui::ToolBar>("ToolBar1", form);
        int left = 0;
        for (const char* name : {"btnAdd", "btnEdit", "btnSep", "btnSave", "btnExit"}) {
            auto& button = make<ui::ToolButton>(name, &bar);
            // Lefts become 30, 60, 90, 120 and 150 in list order, and every button logs its own
            // name when clicked.
            button.setLeft(left += 30);
            button.OnClick = [this](ui::Component* c) { log.push_back("click " + c->name()); };
        }
        // This line and the next two take three buttons out of reach: the separator, the disabled
        // btnEdit and the hidden btnSave. The state dump and the click errors count on exactly
        // these.
        static_cast<ui::ToolButton*>(form->findComponent("btnSep"))->setStyle(ui::ToolButtonStyle::tbsSeparator);
        static_cast<ui::Control*>(form->findComponent("btnEdit"))->setEnabled(false);
        static_cast<ui::Control*>(form->findComponent("btnSave"))->setVisible(false);
    }
    void buildMenu() {
        auto& menu = form->create<ui::MainMenu>();
        // Set as the form's menu; the routing test reaches miQuery through its F3 shortcut.
        form->setMenu(&menu);
        ui::MenuItem& data = menu.items().addNew("miData", "资料");
        ui::MenuItem& query = data.addNew("miQuery", "查询");
        query.setShortCut(ui::VK_F3);
        query.OnClick = [this](ui::Component*) { log.push_back("query"); };
        // Disabled so that clicking it gives the menu-item refusal in the errors test.
        data.addNew("miPrint", "打印").setEnabled(false);
    }
    void buildPages() {
        auto& pages = make<ui::PageControl>("pgcMain", form);
        pages.OnChange = [this](ui::Component*) { log.push_back("page changed"); };
        // Sheets are made without a parent and joined to the page control by setPageControl. The
        // head sheet is made active, so its edits are showing and can take the focus while the
        // grid's sheet stays hidden.
        auto& head = make<ui::TabSheet>("tbsHead", nullptr);
        head.setPageControl(&pages);
        auto& browse = make<ui::TabSheet>("tbsBrowse", nullptr);
        browse.setPageControl(&pages);
        pages.setActivePage(&head);
        edCode = &bind<ui::DBEdit>("edMB001", "MB001", head);
        edName = &bind<ui::DBEdit>("edMB002", "MB002", head);
        edCapacity = &bind<ui::DBEdit>("edMB004", "MB004", head);
        // A second control bound to MB002, yet the fields dump must list MB002 only once.
        bind<ui::DBText>("lblMB002", "MB002", head);  // the same field once more
        auto& combo = make<ui::ComboBox>("cmbUnit", &head);
        combo.setItems({"台", "小时"});
        // A drop-down list accepts only its own items: typing 小时 selects index 1, and typing 天
        // fails.
        combo.setStyle(ui::ComboStyle::csDropDownList);
        grid = &make<ui::DBGrid>("grdBrowse", &browse);
        grid->setDataSource(&ds);
    }
    template <class T>
    T& make(const char* name, ui::Control* parent) {
        T& control = form->create<T>();
        control.setName(name);
        if (parent) control.setParent(parent);
        return control;
    }
    template <class T>
    T& bind(const char* name, const char* field, ui::Control& parent) {
        T& control = make<T>(name, &parent);
        control.setDataField(field);
        control.setDataSource(&ds);
        return control;
    }

    // Builds a fresh ScriptWindow for program id TESTX01 on each call, so only the form, the data
    // and the dialogs carry over between commands. Returns the lines the command wrote.
    std::vector<std::string> run(const std::string& command, const std::string& arguments = {}) {
        std::vector<std::string> output;
        ScriptWindow(*form, "TESTX01", dialogs).run(command, arguments, output);
        return output;
    }
    // Returns the message of a ScriptCommandError, or (no error) when the command succeeds; any
    // other exception escapes and fails the test.
    std::string errorOf(const std::string& command, const std::string& arguments) {
        try {
            run(command, arguments);
        } catch (const ScriptCommandError& error) {
            return error.what();
        }
        return "(no error)";
    }

    ui::Application app;
    ui::ScriptedDialogService dialogs;
    DataSet cds{"cdsMain"};
    DataSource ds{"dsMain"};
    EditingForm* form = nullptr;
    ui::DBEdit *edCode = nullptr, *edName = nullptr, *edCapacity = nullptr;
    ui::DBGrid* grid = nullptr;
    // What the OnClick, OnChange and OnKeyDown handlers record, in call order.
    std::vector<std::string> log;
};

TEST_F(ScriptWindowTest, DumpStateNamesTheEditModeAndTheToolButtonsAPersonCanPress) {
    // Only reachable tool buttons are named. Setting editMode to 2 and enabling btnEdit change the
    // second dump.
    EXPECT_THAT(run("dump", "state"), ElementsAre("STATE 0 btnAdd btnExit"));
    form->editMode = 2;
    static_cast<ui::Control*>(form->findComponent("btnEdit"))->setEnabled(true);
    EXPECT_THAT(run("dump", "state"), ElementsAre("STATE 2 btnAdd btnEdit btnExit"));
}

TEST_F(ScriptWindowTest, DumpFieldsShowsEveryBoundFieldOnceAndDumpGridEveryRow) {
    // Each bound field appears once, although lblMB002 binds MB002 a second time.
    EXPECT_THAT(run("dump", "fields"), ElementsAre("FIELD MB001=R01", "FIELD MB002=车床", "FIELD MB004=8"));
    EXPECT_THAT(run("dump", "grid"),
                ElementsAre("ROW 1 MB001=R01 MB002=车床 MB004=8", "ROW 2 MB001=R02 MB002=铣床 MB004=6",
                            "ROW 3 MB001=R03 MB002=钻床 MB004=4"));
    // Naming the grid gives the same three rows.
    EXPECT_EQ(run("dump", "grid grdBrowse").size(), 3u);
    cds.close();
    // With the data set closed, the grid dump is empty, but the fields dump is refused with an
    // error.
    EXPECT_TRUE(run("dump", "grid").empty());
    EXPECT_EQ(errorOf("dump", "fields"), "TESTX01 shows no record (its data is closed)");
}

TEST_F(ScriptWindowTest, TypedTextReachesTheFieldWhenTheFocusLeaves) {
    run("focus", "edMB002");
    // Typing puts the set into Edit but leaves the field unchanged until the focus leaves. Tab
    // then moves the focus to edMB004 and writes the text, with no dialog.
    run("type", "刨床");
    EXPECT_EQ(cds.state(), DataSetState::Edit);
    EXPECT_EQ(cds.fieldByName("MB002").asString(), "车床");
    run("key", "Tab");
    EXPECT_TRUE(edCapacity->focused());
    EXPECT_EQ(cds.fieldByName("MB002").asString(), "刨床");
    EXPECT_TRUE(dialogs.dialogs().empty());
}

TEST_F(ScriptWindowTest, ARefusedValueIsShownAsAPersonSeesItAndKeepsTheFocus) {
    run("focus", "edMB004");
    // The text many cannot become an integer, so moving the focus away raises an error box through
    // the dialog service. The queued mrOk answers it, and the focus stays in edMB004.
    run("type", "many");
    dialogs.queueAnswer(ui::mrOk);
    run("focus", "edMB001");
    ASSERT_EQ(dialogs.dialogs().size(), 1u);
    EXPECT_EQ(dialogs.dialogs()[0].request.type, ui::MsgDlgType::Error);
    EXPECT_EQ(dialogs.dialogs()[0].request.text, "'many' is not a valid integer value");
    EXPECT_TRUE(edCapacity->focused());
    // The silent abort shows nothing.
    edCapacity->OnExit = [](ui::Component*) { throw EAbort(); };
    run("type", "9");
    run("key", "Tab");
    // Still one dialog, the one from many, and the focus stays put.
    EXPECT_EQ(dialogs.dialogs().size(), 1u);
    EXPECT_TRUE(edCapacity->focused());
}

TEST_F(ScriptWindowTest, KeysGoThroughTheFormsRoutingThenTheGridMovesBetweenRows) {
    // With KeyPreview on, the form's OnKeyDown sees each key first. F3 is logged as 114/0 before
    // the menu runs query, and Ctrl+F5, which nothing else handles, is logged as 116/4.
    form->setKeyPreview(true);
    form->OnKeyDown = [this](ui::Component*, int& key, unsigned shift) {
        log.push_back("form " + std::to_string(key) + "/" + std::to_string(shift));
    };
    run("key", "F3");  // the menu's shortcut
    run("key", "Ctrl+F5");
    EXPECT_THAT(log, ElementsAre("form 114/0", "query", "form 116/4"));

    // The grid can take the focus only once its sheet is shown.
    run("click", "tbsBrowse");
    run("focus", "grdBrowse");
    // Three Downs from R01 leave R03 current, the last of the three rows.
    run("key", "Down");
    run("key", "Down");
    run("key", "Down");
    EXPECT_EQ(cds.fieldByName("MB001").asString(), "R03");
    run("key", "Ctrl+Home");
    EXPECT_EQ(cds.fieldByName("MB001").asString(), "R01");
    // Right moves the grid to the MB002 column, typing edits that cell, and Down leaves the row
    // with the text kept, so R01 has the new name after first().
    run("key", "Right");
    run("type", "镗床");
    run("key", "Down");
    cds.first();
    EXPECT_EQ(cds.fieldByName("MB002").asString(), "镗床");
}

TEST_F(ScriptWindowTest, ClicksReachButtonsMenuItemsAndTabs) {
    run("click", "btnAdd");
    run("click", "miQuery");
    run("click", "tbsBrowse");
    EXPECT_THAT(log, ElementsAre("click btnAdd", "query", "page changed"));
    // Clicking the tab fires OnChange and shows the browse sheet together with its grid.
    EXPECT_TRUE(grid->isShowing());
    run("click", "tbsHead");
    run("focus", "cmbUnit");
    run("type", "小时");
    EXPECT_EQ(static_cast<ui::ComboBox*>(form->findComponent("cmbUnit"))->itemIndex(), 1);
}

TEST_F(ScriptWindowTest, CommandsTheWindowCannotTakeSaySo) {
    struct Case {
        const char* command;
        const char* arguments;
        const char* error;
    };
    // Each case is a command that must fail, with its exact message. Hidden and disabled controls
    // share one message, and unknown names quote the program id.
    const Case cases[] = {
        {"click", "btnEdit", "btnEdit is hidden or disabled"},
        {"click", "btnSave", "btnSave is hidden or disabled"},
        {"click", "miPrint", "the menu item miPrint is hidden or disabled"},
        {"click", "btnNope", "TESTX01 has no btnNope"},
        {"focus", "grdBrowse", "grdBrowse cannot take the focus (it is hidden, disabled or not windowed)"},
        {"focus", "miQuery", "miQuery is not a control"},
        {"focus", "", "name the component"},
        {"dump", "grid edMB001", "edMB001 is not a grid"},
        {"dump", "rows", "dump needs state, fields or grid [NAME]"},
        {"key", "Hyper+X",
         "key needs a key name: F1..F12, Enter, Esc, Tab, Up, Down, Left, Right, PgUp, PgDn, "
         "Home, End, Insert, Delete, Backspace, Space or one character, after Shift+, Ctrl+ or "
         "Alt+ as needed"},
    };
    for (const Case& c : cases) EXPECT_EQ(errorOf(c.command, c.arguments), c.error) << c.command << " " << c.arguments;

    run("focus", "cmbUnit");
    // The csDropDownList combo refuses text that is not among its items, and once disabled it
    // refuses any typing.
    EXPECT_EQ(errorOf("type", "天"), "cmbUnit has no item 天");
    ui::Control* unit = static_cast<ui::Control*>(form->findComponent("cmbUnit"));
    unit->setEnabled(false);
    EXPECT_EQ(errorOf("type", "台"), "cmbUnit refuses typing (it is read-only or disabled)");
    // Shift+Tab still moves the focus into a read-only edit, but typing there fails.
    edCode->setReadOnly(true);
    run("focus", "edMB002");
    run("key", "Shift+Tab");
    EXPECT_TRUE(edCode->focused());
    EXPECT_EQ(errorOf("type", "R09"), "edMB001 refuses typing (it is read-only or disabled)");
}

// A bare Form: no grid, no data-aware controls, no focused control and no EditMode property.
TEST(ScriptWindowWithoutData, AWindowWithoutGridOrDataFieldsSaysSo) {
    ui::Application app;
    ui::ScriptedDialogService dialogs;
    ui::Form& form = app.createForm<ui::Form>();
    form.show();
    ScriptWindow window(form, "TESTP01", dialogs);
    std::vector<std::string> output;
    // Checks both the exception type and its message, rethrowing so EXPECT_THROW sees it.
    EXPECT_THROW(
        {
            try {
                window.run("dump", "grid", output);
            } catch (const ScriptCommandError& error) {
                EXPECT_STREQ(error.what(), "TESTP01 has no grid");
                throw;
            }
        },
        ScriptCommandError);
    EXPECT_THROW(window.run("dump", "fields", output), ScriptCommandError);
    EXPECT_THROW(window.run("type", "x", output), ScriptCommandError);  // nothing has the focus
    window.run("dump", "state", output);
    EXPECT_THAT(output, ElementsAre("STATE 0"));  // a window without an edit state browses
}

}  // namespace
}  // namespace corvane::workcenter
