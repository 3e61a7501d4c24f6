// The framework's own controls on screen: labelled edits with their lookup
// buttons and glyphs from the glyph library, combos, picture check boxes,
// the check list, radio buttons and check boxes; what a person clicks goes
// back to the model. Saves the window for people to look at.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <filesystem>

#include "controls/BtChkBox.h"
#include "controls/ChkList.h"
#include "controls/DBLabel.h"
#include "controls/F2Button.h"
#include "controls/FDbChkBox.h"
#include "controls/QVCheckBox.h"
#include "controls/QvRadioButton.h"
#include "controls/QvxEdit.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/qt/GridTableModel.h"
#include "platform/qt/QtRenderer.h"
#include "platform/qt/QtText.h"
#include "platform/ui/PictureFolder.h"
#include "platform/ui/StdCtrls.h"
#include "tests/platform/qt/QtTestApp.h"
#include "tests/support/TestSupport.h"

namespace corvane::qt {

using db::DataSet;
using db::DataSource;

using controls::glyphFactoryLookup;
using controls::glyphPhrase;
using controls::TBitCheckBox;
using controls::TDBLabel;
using controls::TF2Button;
using controls::TFCheckListBox;
using controls::TFDbCheckBox;
using controls::TLabelPosition;
using controls::TQvBtnDBEdit;
using controls::TQVCheckBox;
using controls::TQvComboBox;
using controls::TQvDBComboBox;
using controls::TQvDBEdit;
using controls::TQvRadioButton;
using controls::WM_F2LOOKUP;

namespace {

// The first data page of the resource master window, and the query and
// find dialogs' check controls beside it.
struct ResourcePage {
    // Holds the form made by createForm below; the form is kept here only as a pointer. As the
    // first member it is destroyed last, after the data set and data source that the controls
    // point at.
    ui::Application app;
    ui::PictureFolder glyphs{std::filesystem::path(CORVANE_DATA_DIR) / "Glyphs"};
    // Holds the single record the page shows. The controls reach it only through ds, which is
    // linked to it once the record is posted.
    DataSet cds{"cdsMain"};
    DataSource ds{"dsMain"};
    ui::Form* form = nullptr;
    // Each edit is named after the field it binds to; edMB003 and edMB007 are the two that also
    // carry a lookup button.
    TQvDBEdit *edMB001 = nullptr, *edMB002 = nullptr, *edMB004 = nullptr, *edMB005 = nullptr, *edMB006 = nullptr;
    TQvBtnDBEdit *edMB003 = nullptr, *edMB007 = nullptr;
    TQvDBComboBox* cboKind = nullptr;
    TQvComboBox* cboUnit = nullptr;
    TBitCheckBox* chkUserChoice = nullptr;
    TFDbCheckBox* chkStop = nullptr;
    TFCheckListBox* lstFields = nullptr;
    TQvRadioButton *rbForward = nullptr, *rbBackward = nullptr;
    TQVCheckBox* chkCase = nullptr;
    ui::Edit* edBegin = nullptr;
    TF2Button* btnBegin = nullptr;
    TDBLabel* lblBegin = nullptr;
    std::vector<std::string> lookups;
    // Indices that lstFields passed to OnCheck, in order. Only a click that toggles a check adds
    // an entry.
    std::vector<int> checks;

    // Every control on this page is created by the form and parented directly to it, so the bounds
    // given here are in form coordinates.
    template <class T>
    T& make(const std::string& name, int left, int top, int width, int height) {
        T& c = form->create<T>();
        c.setName(name);
        c.setParent(form);
        c.setBounds(left, top, width, height);
        return c;
    }
    // Labelled controls are always 21 pixels high. The tests expect the caption label to end 4
    // pixels before the control's left edge (right = left - 4 - 1), unless the label position is
    // changed.
    template <class T>
    T& labelled(const std::string& name, const std::string& field, const std::string& caption, int left, int top,
                int width) {
        T& c = make<T>(name, left, top, width, 21);
        c.setLabelCaption(caption);
        c.setDataField(field);
        c.setDataSource(&ds);
        return c;
    }

    // The order matters: fields are defined, the set is opened, and one record is appended and
    // posted before ds is linked. The data-aware controls therefore find a posted record to show.
    ResourcePage() {
        struct FieldDef {
            const char* name;
            FieldType type;
            int size;
            const char* label;
        };
        // Float fields pass a size of 0; the display labels set here are what a control with
        // AutoCaption shows, for example chkStop's caption.
        for (const FieldDef& d :
             {FieldDef{"MB001", FieldType::String, 10, "资源编号"},
              FieldDef{"MB002", FieldType::String, 20, "资源名称"}, FieldDef{"MB003", FieldType::String, 6, "工厂"},
              FieldDef{"MB004", FieldType::Float, 0, "每日最大产能"},
              FieldDef{"MB005", FieldType::Float, 0, "每日产能"}, FieldDef{"MB006", FieldType::String, 4, "产能单位"},
              FieldDef{"MB007", FieldType::String, 255, "备注"}, FieldDef{"MB010", FieldType::String, 1, "停用"}})
            cds.addField(d.name, d.type, d.size).setDisplayLabel(d.label);
        cds.open();
        cds.append();
        // The value of MB010 matters to the tests: chkStop shows it as grayed, and checking the
        // box writes "Y" back.
        for (auto [field, value] : {std::pair{"MB001", "R01"},
                                    {"MB002", "车床一号"},
                                    {"MB003", "F01"},
                                    {"MB004", "12"},
                                    {"MB005", "8"},
                                    {"MB006", "小时"},
                                    {"MB007", "二号车间"},
                                    {"MB010", "X"}})
            cds.fieldByName(field).setAsString(value);
        cds.post();
        ds.setDataSet(&cds);
        app.setPictureStore(&glyphs);

        form = &app.createForm<ui::Form>();
        form->setCaption("资源资料维护");
        form->setBounds(0, 0, 620, 330);
        // The message carries the edit, not its button. A click on edMB003's button therefore
        // records "edMB003".
        form->onMessage(WM_F2LOOKUP, [this](ui::Message& m) { lookups.push_back(m.control->name()); });

        edMB001 = &labelled<TQvDBEdit>("edMB001", "MB001", "资源编号", 90, 16, 100);
        edMB002 = &labelled<TQvDBEdit>("edMB002", "MB002", "资源名称", 90, 46, 160);
        edMB003 = &labelled<TQvBtnDBEdit>("edMB003", "MB003", "工厂", 90, 76, 80);
        // The first test expects this index to give the button a non-null icon and no text.
        edMB003->setGlyphIndex(glyphFactoryLookup);
        // The edit's hint becomes the edit's tooltip, and the button hint becomes the button's
        // tooltip; the first test checks both separately.
        edMB003->setHint("[F2]工厂信息查询");
        edMB003->setButtonHint("工厂信息查询");
        edMB007 = &labelled<TQvBtnDBEdit>("edMB007", "MB007", "备注", 90, 106, 160);
        edMB007->setGlyphIndex(glyphPhrase);
        edMB007->setButtonHint("常用语查询");
        edMB004 = &labelled<TQvDBEdit>("edMB004", "MB004", "每日最大产能", 400, 16, 80);
        edMB005 = &labelled<TQvDBEdit>("edMB005", "MB005", "每日产能", 400, 46, 80);
        edMB006 = &labelled<TQvDBEdit>("edMB006", "MB006", "产能单位", 400, 76, 80);
        // Not data-bound, so its items and index are all it has; item 0 is selected from the
        // start.
        cboUnit = &make<TQvComboBox>("cboUnit", 400, 106, 80, 21);
        cboUnit->setLabelCaption("时间单位");
        cboUnit->setItems({"小时", "天"});
        cboUnit->setItemIndex(0);
        // Bound to the same field as edMB006, so with the record's value it shows the item "小时".
        // Putting the label on the right places it at 90 + 80 + 4 = 174, just past the combo.
        cboKind = &labelled<TQvDBComboBox>("cboKind", "MB006", "单位", 90, 136, 80);
        cboKind->setItems({"小时", "件"});
        cboKind->setLabelPosition(TLabelPosition::lpRight);

        // Starts checked, so a single click in the second test must leave it unchecked.
        chkUserChoice = &make<TBitCheckBox>("chkUserChoice", 20, 176, 110, 17);
        chkUserChoice->setCaption("区间选择");
        chkUserChoice->setChecked(true);
        // The component name differs from the member name. AllowGrayed lets the "X" value show as
        // the third state, and AutoCaption takes the caption from the field's display label.
        chkStop = &make<TFDbCheckBox>("chkMB010", 140, 176, 110, 17);
        chkStop->setAllowGrayed(true);
        chkStop->setDataField("MB010");
        chkStop->setDataSource(&ds);
        chkStop->setAutoCaption(true);

        // Item 0 starts checked; the third test looks for its red mark inside the box area.
        lstFields = &make<TFCheckListBox>("lstFields", 20, 204, 200, 100);
        lstFields->setItems({"资源编号", "资源名称", "工厂"});
        lstFields->setChecked(0, true);
        lstFields->OnCheck = [this](ui::Component*, int index) { checks.push_back(index); };

        // Both radio buttons share the form as their parent. Clicking rbBackward must therefore
        // clear rbForward in the model and in its widget.
        rbForward = &make<TQvRadioButton>("RbForward", 260, 176, 100, 17);
        rbForward->setCaption("向下(&D)");
        rbForward->setChecked(true);
        rbBackward = &make<TQvRadioButton>("RbBackward", 260, 196, 100, 17);
        rbBackward->setCaption("向上(&B)");
        chkCase = &make<TQVCheckBox>("ChkCaseSentitive", 260, 220, 130, 17);
        chkCase->setCaption("区分大小写(&C)");
        // The second test expects this alignment to show as a right-to-left layout on the check
        // box, which puts the caption on the box's left.
        chkCase->setAlignment(ui::Alignment::taLeftJustify);

        // lblBegin and btnBegin are given tiny bounds at 0,0; what ties them to this edit is the
        // FocusControl and F2Control set below.
        edBegin = &make<ui::Edit>("edBegin", 440, 176, 90, 21);
        lblBegin = &make<TDBLabel>("lblBegin", 0, 0, 10, 13);
        lblBegin->setCaption("起");
        lblBegin->setFocusControl(edBegin);
        btnBegin = &make<TF2Button>("btnBegin", 0, 0, 10, 10);
        btnBegin->setF2Control(edBegin);
        // Gives edMB001 the initial focus; the first test expects the lookup click to move the
        // active control to edMB003.
        form->setActiveControl(edMB001);
    }
};

// Member order matters. qapp comes first so a QApplication exists before any widget, and the
// renderer is built from page.app after the page, so it is destroyed before the page.
class ControlKinds : public ::testing::Test {
protected:
    // qobject_cast returns null when the widget is of another class, so the null checks in the
    // tests also check which kind of widget a control became.
    template <class W>
    W* widget(const ui::Component& c) {
        return qobject_cast<W*>(renderer.widgetOf(c));
    }
    // Maps a point from the control's own widget into the top-level window's coordinates, which
    // are the coordinates of a window grab or screenshot.
    QPoint inWindow(const ui::Component& c, QPoint at) {
        QWidget* w = renderer.widgetOf(c);
        return w->mapTo(renderer.windowOf(*page.form), at);
    }
    QApplication& qapp = test::qtApp();
    ResourcePage page;
    QtRenderer renderer{page.app};
};

TEST_F(ControlKinds, LabelledEditsShowTheirLabelsAndLookupButtons) {
    page.form->show();
    auto* factory = widget<QLineEdit>(*page.edMB003);
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(fromQt(factory->text()), "F01");
    auto* label = widget<QLabel>(*page.edMB003->editLabel());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(fromQt(label->text()), "工厂");
    // The edit starts at 90, the label ends 4 pixels before it, and QRect::right() is left + width
    // - 1, which gives 85.
    EXPECT_EQ(label->geometry().right(), 90 - 4 - 1);
    auto* button = widget<QToolButton>(*page.edMB003->button());
    ASSERT_NE(button, nullptr);
    // 172 = 90 + 80 + 2: the button sits 2 pixels right of the 80-wide edit and is a 21-pixel
    // square matching the edit's height.
    EXPECT_EQ(button->geometry(), QRect(172, 76, 21, 21));
    EXPECT_FALSE(button->icon().isNull());  // glyph 63 of the library
    EXPECT_TRUE(button->text().isEmpty());
    EXPECT_EQ(fromQt(button->toolTip()), "工厂信息查询");
    EXPECT_EQ(fromQt(factory->toolTip()), "[F2]工厂信息查询");
    EXPECT_EQ(widget<QLabel>(*page.cboKind->editLabel())->geometry().left(), 90 + 80 + 4);
    EXPECT_EQ(fromQt(widget<QComboBox>(*page.cboKind)->currentText()), "小时");

    // A person clicks the lookup button: the form is asked for the edit's lookup.
    QTest::mouseClick(button, Qt::LeftButton);
    // Delivers the events queued by the click before the lookup list and the active control are
    // checked.
    QApplication::processEvents();
    EXPECT_EQ(page.lookups, (std::vector<std::string>{"edMB003"}));
    EXPECT_EQ(page.form->activeControl(), page.edMB003);

    // Disabled with its edit; hidden with it.
    page.edMB003->setEnabled(false);
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(label->isEnabled());
    page.edMB007->setVisible(false);
    EXPECT_FALSE(widget<QToolButton>(*page.edMB007->button())->isVisible());
    EXPECT_FALSE(widget<QLabel>(*page.edMB007->editLabel())->isVisible());
}

TEST_F(ControlKinds, PictureCheckBoxesPaintTheirGlyphsAndToggleOnClicks) {
    page.form->show();
    QWidget* box = renderer.widgetOf(*page.chkUserChoice);
    ASSERT_NE(box, nullptr);
    // A null cast shows the control is not rendered as a standard check box.
    EXPECT_EQ(qobject_cast<QCheckBox*>(box), nullptr);  // drawn from its pictures
    QTest::mouseClick(box, Qt::LeftButton);
    // The click toggles the initial checked state to unchecked and also makes the box the active
    // control.
    EXPECT_FALSE(page.chkUserChoice->checked());
    EXPECT_EQ(page.form->activeControl(), page.chkUserChoice);

    // The data check box shows "X" as grayed and writes when toggled.
    EXPECT_EQ(page.chkStop->state(), ui::CheckState::cbGrayed);
    EXPECT_EQ(page.chkStop->caption(), "停用");
    // One click from the grayed state gives checked. Posting writes the field's checked value "Y"
    // into the record.
    QTest::mouseClick(renderer.widgetOf(*page.chkStop), Qt::LeftButton);
    EXPECT_TRUE(page.chkStop->checked());
    page.cds.post();
    EXPECT_EQ(page.cds.fieldByName("MB010").asString(), "Y");

    // What the widget shows: the glyph's frame at the box, on the control's colour.
    const QImage image = renderer.windowOf(*page.form)->grab().toImage();
    ui::CheckBoxPaint paint;
    // paintGlyphs fills paint.glyphRect in the control's coordinates; inWindow turns it into
    // window coordinates for the grab.
    ASSERT_TRUE(page.chkStop->paintGlyphs(paint));
    const QPoint frame = inWindow(*page.chkStop, QPoint(paint.glyphRect.left + 6, paint.glyphRect.top));
    // Six pixels in along the top edge of the glyph rect the pixel must be dark (grey below 140),
    // which shows the frame is drawn there.
    EXPECT_LT(qGray(image.pixel(frame)), 140);
    const QPoint inside = inWindow(*page.chkStop, QPoint(paint.glyphRect.left + 2, paint.glyphRect.top + 10));
    // Two pixels in and ten down, inside the frame, the pixel must be opaque white in ARGB.
    EXPECT_EQ(image.pixel(inside), 0xFFFFFFFFu);

    // The find dialog's controls: standard widgets, the caption where the alignment puts it.
    auto* caseBox = widget<QCheckBox>(*page.chkCase);
    ASSERT_NE(caseBox, nullptr);
    EXPECT_EQ(caseBox->layoutDirection(), Qt::RightToLeft);
    // Checking rbBackward must clear rbForward in the model and in its widget as well.
    QTest::mouseClick(widget<QRadioButton>(*page.rbBackward), Qt::LeftButton);
    EXPECT_TRUE(page.rbBackward->checked());
    EXPECT_FALSE(page.rbForward->checked());
    EXPECT_FALSE(widget<QRadioButton>(*page.rbForward)->isChecked());
}

TEST_F(ControlKinds, TheCheckListTogglesInTheBoxAndSelectsOnTheText) {
    page.form->show();
    auto* list = widget<QListWidget>(*page.lstFields);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 3);
    // Rows are 24 pixels high, so y = 12 in the clicks below is the middle of the second row.
    EXPECT_EQ(list->visualItemRect(list->item(1)).height(), 24);

    const QRect second = list->visualItemRect(list->item(1));
    // Eighty pixels in lands on the item's text: this selects item 1 but must not toggle its
    // check.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.topLeft() + QPoint(80, 12));  // its text
    EXPECT_EQ(page.lstFields->itemIndex(), 1);
    EXPECT_FALSE(page.lstFields->checked(1));
    // Twelve pixels in lands inside the check box area; this toggles item 1 and fires OnCheck with
    // index 1.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.topLeft() + QPoint(12, 12));  // its box
    EXPECT_TRUE(page.lstFields->checked(1));
    // Only the box click reported a check, so the text click added nothing.
    EXPECT_EQ(page.checks, (std::vector<int>{1}));

    // The checked first item shows its red mark in the box.
    const QImage image = list->viewport()->grab().toImage();
    const QRect first = list->visualItemRect(list->item(0));
    // boxRect is relative to an item, so it is offset by item 0's rectangle in the viewport before
    // pixels are counted.
    const ui::Rect box = page.lstFields->boxRect();
    int red = 0;
    for (int y = first.top() + box.top; y < first.top() + box.top + box.height; ++y)
        for (int x = first.left() + box.left; x < first.left() + box.left + box.width; ++x) {
            const QColor c = image.pixelColor(x, y);
            // A pixel counts as red when red is above 180 and green and blue are below 100. More
            // than ten such pixels means the mark was drawn.
            if (c.red() > 180 && c.green() < 100 && c.blue() < 100) ++red;
        }
    EXPECT_GT(red, 10);
}

TEST_F(ControlKinds, ScreenshotOfTheResourcePage) {
    // Set before showing, so the screenshot shows the third item selected.
    page.lstFields->setItemIndex(2);
    page.form->show();
    const std::filesystem::path file = corvane::test::artefactPath("LabelledControls.png");
    ASSERT_TRUE(renderer.saveScreenshot(*page.form, QString::fromStdString(file.string())));
    // Reading the file back checks what was saved, not what is on screen.
    QImage image(QString::fromStdString(file.string()));
    ASSERT_FALSE(image.isNull());
    // The lookup buttons show their pictures: colour where glyph 63 is.
    const QRect button = renderer.widgetOf(*page.edMB003->button())->geometry();
    const QPoint origin = inWindow(*page.edMB003->button(), QPoint(0, 0));
    int coloured = 0;
    for (int y = 0; y < button.height(); ++y)
        for (int x = 0; x < button.width(); ++x) {
            const QColor c = image.pixelColor(origin + QPoint(x, y));
            // Grey and white pixels have low saturation, so counting pixels above 80 counts the
            // glyph's coloured pixels only.
            if (c.saturation() > 80) ++coloured;
        }
    EXPECT_GT(coloured, 20);
}

}  // namespace
}  // namespace corvane::qt
