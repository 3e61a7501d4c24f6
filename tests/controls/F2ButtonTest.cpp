// The lookup button that attaches itself to an edit: its place, one button
// per edit, and the lookup it asks the form for.

#include <gtest/gtest.h>

#include "controls/F2Button.h"
#include "tests/controls/ControlsFixture.h"

namespace corvane {

using controls::glyphLookup;
using controls::TF2Button;
using controls::WM_F2LOOKUP;

namespace {

// The form's handler logs each lookup message with the name of the control it carries. Focus
// starts on edOther, so the tests can see the lookup move focus to edBegin.
struct F2Form : test::ControlsForm {
    std::vector<std::string> log;
    ui::Edit* edBegin = nullptr;
    ui::Edit* edOther = nullptr;
    TF2Button* button = nullptr;
    F2Form() {
        form->onMessage(WM_F2LOOKUP, [this](ui::Message& m) { log.push_back("lookup " + m.control->name()); });
        edOther = &make<ui::Edit>("edOther");
        edBegin = &make<ui::Edit>("edBegin");
        edBegin->setBounds(40, 10, 90, 21);
        button = &make<TF2Button>("btnBegin");
        button->OnClick = [this](ui::Component*) { log.push_back("click"); };
        edOther->setFocus();
    }
};

TEST(F2Button, AlignsSquareBesideItsControl) {
    F2Form f;
    EXPECT_TRUE(f.button->flat());
    EXPECT_EQ(f.button->glyphIndex(), glyphLookup);
    f.button->setF2Control(f.edBegin);
    // The edit spans 40 to 130, so the default gap of 2 gives a left of 132. The button's width
    // equals the edit's 21 pixel height, which makes it square and level with the edit's top.
    EXPECT_EQ(f.button->bounds(), (ui::Rect{132, 10, 21, 21}));
    f.button->setGap(6);
    // 130 + 6 = 136: changing the gap moves the button again at once.
    EXPECT_EQ(f.button->bounds(), (ui::Rect{136, 10, 21, 21}));
    f.button->setAutoAlign(false);
    f.button->setBounds(0, 0, 30, 30);
    f.button->setGap(2);
    // With AutoAlign off, a gap change leaves the bounds set by hand untouched.
    EXPECT_EQ(f.button->bounds(), (ui::Rect{0, 0, 30, 30}));
    // F2Control is exposed as an object property that points to the same edit.
    EXPECT_EQ(f.button->objectProp("F2Control"), f.edBegin);
}

TEST(F2Button, OneLookupButtonPerControl) {
    F2Form f;
    f.button->setF2Control(f.edBegin);
    auto& second = f.make<TF2Button>("btnSecond");
    try {
        second.setF2Control(f.edBegin);
        FAIL() << "a second button for the same edit";
    } catch (const ui::EInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "不能同时有两个 F2Button 指到同一个 Edit.");
    }
    // A refused attach leaves the second button detached.
    EXPECT_EQ(second.f2Control(), nullptr);
    second.setF2Control(f.edOther);  // another edit is fine
    EXPECT_EQ(second.f2Control(), f.edOther);
}

// OnClick runs during click, while the lookup is posted and only reaches the form when messages
// are processed; focus also moves to the edit.
TEST(F2Button, ClickRunsOnClickThenAsksForTheLookup) {
    F2Form f;
    f.button->setF2Control(f.edBegin);
    f.button->click();
    f.app.processMessages();
    EXPECT_EQ(f.log, (std::vector<std::string>{"click", "lookup edBegin"}));
    EXPECT_TRUE(f.edBegin->focused());

    // A disabled control: the click event only.
    f.log.clear();
    // A disabled edit gets no lookup message, but OnClick still runs.
    f.edBegin->setEnabled(false);
    f.button->click();
    f.app.processMessages();
    EXPECT_EQ(f.log, (std::vector<std::string>{"click"}));

    // A control freed meanwhile leaves the button without one.
    f.edBegin->free();
    // Freeing the edit clears the button's reference to it, so a later click cannot reach a freed
    // control.
    EXPECT_EQ(f.button->f2Control(), nullptr);
    f.log.clear();
    f.button->click();
    // With no control, nothing is posted, so no processMessages call is needed.
    EXPECT_EQ(f.log, (std::vector<std::string>{"click"}));
}

// The form has no application and so no message queue; the test expects the lookup handler to run
// during click itself, carrying the edit.
TEST(F2Button, WithoutAnApplicationTheFormHearsAtOnce) {
    auto form = ui::makeComponent<ui::Form>();
    std::vector<ui::Component*> heard;
    form->onMessage(WM_F2LOOKUP, [&](ui::Message& m) { heard.push_back(m.control.get()); });
    auto& edit = form->create<ui::Edit>();
    edit.setParent(form.get());
    auto& button = form->create<TF2Button>();
    button.setParent(form.get());
    button.setF2Control(&edit);
    form->show();
    button.click();
    EXPECT_EQ(heard, (std::vector<ui::Component*>{&edit}));
}

}  // namespace
}  // namespace corvane
