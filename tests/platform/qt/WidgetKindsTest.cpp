// The table of widget kinds: a class without a kind of its own is shown as
// its nearest registered ancestor, names compare without regard to case,
// and a control kind added in one file of its own is built, updated and
// feeds user input back like the built-in ones.

#include <gtest/gtest.h>

#include <QSlider>
#include <memory>

#include "controls/DBLabel.h"
#include "controls/ExtPage.h"
#include "platform/qt/ControlKind.h"
#include "platform/qt/QtRenderer.h"
#include "platform/qt/RenderContext.h"
#include "platform/qt/WidgetKinds.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/Menu.h"
#include "platform/ui/StdCtrls.h"
#include "tests/platform/qt/QtTestApp.h"

namespace corvane::qt {

using controls::ExtPageControl;
using controls::TDBLabel;

namespace {

// A control kind the platform does not have: a dial with a position.
class Dial : public ui::Control {
    CORVANE_COMPONENT()
public:
    int position() const { return position_; }
    void setPosition(int p) {
        position_ = p;
        changed();
    }

private:
    int position_ = 0;
};

}  // namespace
}  // namespace corvane::qt

CORVANE_DEFINE_CLASS(corvane::qt::Dial, "TTestDial", corvane::ui::Control)

namespace corvane::qt {
namespace {

// What a new control kind's file holds: the widget, the model's properties
// copied into it, and user input given back to the model.
class DialKind : public ControlKind {
public:
    QWidget* create(ui::Control& control, QWidget* parent, RenderContext& context) const override {
        auto* slider = new QSlider(Qt::Horizontal, parent);
        auto* dial = &static_cast<Dial&>(control);
        QObject::connect(slider, &QSlider::valueChanged, context.receiver(), [&context, dial](int value) {
            if (!context.syncing()) context.guarded([&] { dial->setPosition(value); });
        });
        return slider;
    }

protected:
    void applyControl(ui::Control& control, QWidget& widget, RenderContext&) const override {
        static_cast<QSlider&>(widget).setValue(static_cast<Dial&>(control).position());
    }
};

const WidgetKinds::Registration dials("ttestdial", std::make_unique<DialKind>());

const WidgetKind* kindOf(const ui::Component& component) { return WidgetKinds::instance().find(component); }

TEST(WidgetKinds, DescendantsWithoutAKindOfTheirOwnAreShownAsTheirAncestor) {
    ui::MaskEdit mask;
    ui::Edit edit;
    ui::DBText dbText;
    TDBLabel dbLabel;
    ui::Label label;
    ui::DBComboBox dbCombo;
    ui::ComboBox combo;
    ui::DBCheckBox dbCheck;
    ui::CheckBox check;
    ExtPageControl extPages;
    ui::PageControl pages;
    ui::MainMenu mainMenu;
    ui::ImageList images;
    const struct {
        const ui::Component& descendant;
        const ui::Component& ancestor;
    } alike[] = {{mask, edit},     {dbText, label},  {dbLabel, label},
                 {dbCombo, combo}, {dbCheck, check}, {extPages, pages}};
    for (const auto& c : alike) {
        ASSERT_NE(kindOf(c.ancestor), nullptr) << c.ancestor.className();
        EXPECT_EQ(kindOf(c.descendant), kindOf(c.ancestor)) << c.descendant.className();
    }
    // Components that show nothing themselves have no kind.
    EXPECT_EQ(kindOf(mainMenu), nullptr);
    EXPECT_EQ(kindOf(images), nullptr);
}

TEST(WidgetKinds, AKindOfItsOwnWinsOverTheAncestors) {
    ui::DBEdit dbEdit;
    ui::Edit edit;
    ui::DBRadioGroup dbGroup;
    ui::RadioGroup group;
    ui::Panel panel;
    ui::Control control;
    EXPECT_NE(kindOf(dbEdit), kindOf(edit));
    EXPECT_NE(kindOf(dbGroup), kindOf(group));
    EXPECT_NE(kindOf(panel), kindOf(control));
    EXPECT_NE(kindOf(control), nullptr);
}

TEST(WidgetKinds, AControlKindInAFileOfItsOwnWorksBothWays) {
    test::qtApp();
    ui::Application app;
    QtRenderer renderer(app);
    ui::Form& form = app.createForm<ui::Form>();
    form.setBounds(0, 0, 300, 100);
    Dial& dial = form.create<Dial>();
    dial.setParent(&form);
    dial.setBounds(10, 20, 200, 24);
    dial.setPosition(30);
    form.show();

    auto* slider = qobject_cast<QSlider*>(renderer.widgetOf(dial));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->value(), 30);
    EXPECT_EQ(slider->geometry(), QRect(10, 20, 200, 24));  // what every control shows
    dial.setPosition(55);
    EXPECT_EQ(slider->value(), 55);
    slider->setValue(70);  // as a person dragging it
    EXPECT_EQ(dial.position(), 70);
}

}  // namespace
}  // namespace corvane::qt
