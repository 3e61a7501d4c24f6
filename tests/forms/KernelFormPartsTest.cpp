// Parts of the kernel window that need no server: the disabled button
// pictures, the posted function-key messages, Enter moving the focus, the
// tool-bar layout and rebinding data sources.

#include <gtest/gtest.h>

#include "forms/DisabledGlyph.h"
#include "forms/RadicalCF.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/StdCtrls.h"

namespace corvane::forms {

using db::DataSource;

using component::Component;
using component::ComponentPtr;
using component::makeComponent;

namespace {

constexpr std::uint32_t T = 0xFFFF00FF;  // the transparent colour (bottom-left)
constexpr std::uint32_t D = 0xFF000000;  // dark
constexpr std::uint32_t L = 0xFFFFFFFF;  // light

TEST(DisabledGlyph, DarkAndOutlinePixelsBecomeAnEmbossedShadow) {
    // A 4x3 picture: a light block with a dark pixel, on the transparent colour.
    ui::Picture glyph{4, 3, {T, L, L, T, T, L, D, T, T, T, T, T}};
    ButtonColors c;
    ui::Picture disabled = disabledGlyphOf(glyph, c);
    // Every non-transparent pixel here touches the outline or is dark: shadow,
    // the highlight shows one pixel right and down where no shadow covers it.
    EXPECT_EQ(disabled.argb, (std::vector<std::uint32_t>{c.face, c.shadow, c.shadow, c.face, c.face, c.shadow, c.shadow,
                                                         c.highlight, c.face, c.face, c.highlight, c.highlight}));
    ui::Picture both = withDisabledGlyph(glyph, c);
    EXPECT_EQ(both.width, 8);
    EXPECT_EQ(both.argb[0], T);
    EXPECT_EQ(both.argb[4], c.face);
    EXPECT_EQ(both.argb[8 + 2], D);
}

TEST(DisabledGlyph, AnInnerLightPixelStaysFace) {
    ui::Picture glyph{3, 3, {L, L, L, L, L, L, T, L, L}};
    ButtonColors c;
    ui::Picture disabled = disabledGlyphOf(glyph, c);
    EXPECT_EQ(disabled.argb[4], c.face);    // light, no transparent neighbour
    EXPECT_EQ(disabled.argb[7], c.shadow);  // next to the transparent corner
}

// A window with two edits, a grid-less panel and a tool bar.
class Window : public TfrmRadical {
public:
    Window() {
        for (const char* name : {"edA", "edB"}) {
            auto& edit = create<ui::Edit>();
            edit.setName(name);
            edit.setParent(this);
        }
        auto& bar = create<ui::ToolBar>();
        bar.setName("ToolBar1");
        bar.setParent(this);
        for (const char* name : {"btn1", "btn2", "btn3"}) {
            auto& button = create<ui::ToolButton>();
            button.setName(name);
            button.setParent(&bar);
            button.setBounds(100, 0, 30, 22);
        }
    }
    std::vector<std::string> handled;
    void HandleF2Key(int& key, ui::Control* control) override { note("F2", key, control); }
    void HandleF11Key(int& key, ui::Control* control) override { note("F11", key, control); }
    ui::Control& control(const char* name) { return *static_cast<ui::Control*>(findComponent(name)); }

protected:
    std::string runningProgramName() const override { return "/opt/CorvaneWorkCenter"; }

private:
    void note(const char* what, int key, ui::Control* control) {
        handled.push_back(std::string(what) + " " + std::to_string(key) + " " + (control ? control->name() : "-"));
    }
};

struct Parts : ::testing::Test {
    ui::Application application;
    ComponentPtr<Window> window = makeComponent<Window>();
    void SetUp() override {
        application.adoptForm(*window);
        window->show();
    }
};

TEST_F(Parts, PostedMessagesRunTheKeyHandlers) {
    window->F2State = f2Delivering;
    window->postMessage(WM_F2KEY, 0, &window->control("edB"));
    window->postMessage(WM_F11KEY, 0, nullptr);
    window->processMessages();
    EXPECT_EQ(window->handled, (std::vector<std::string>{"F2 113 edB", "F11 122 -"}));
    EXPECT_EQ(window->F2State, f2Normal);
}

TEST_F(Parts, EnterMovesToTheNextControl) {
    window->setActiveControl(&window->control("edA"));
    EXPECT_TRUE(window->dispatchKeyPress('\r'));
    EXPECT_EQ(window->activeControl(), &window->control("edB"));
}

TEST_F(Parts, ToolButtonsSitSideBySide) {
    auto& bar = static_cast<ui::ToolBar&>(window->control("ToolBar1"));
    window->control("btn2").setVisible(false);
    window->ArrangeToolButtons(bar);
    EXPECT_EQ(window->control("btn1").left(), 0);
    EXPECT_EQ(window->control("btn3").left(), 30);
}

TEST_F(Parts, DataSourcesAreRebindByName) {
    DataSource& old = window->create<DataSource>("dsMain");
    auto& edit = window->create<ui::DBEdit>();
    edit.setParent(window.get());
    edit.setDataSource(&old);
    ComponentPtr<Component> module = makeComponent<Component>();
    DataSource& fresh = module->create<DataSource>("DSMAIN");
    window->RebindDataSources(fresh);
    EXPECT_EQ(edit.dataSource(), &fresh);
}

}  // namespace
}  // namespace corvane::forms
