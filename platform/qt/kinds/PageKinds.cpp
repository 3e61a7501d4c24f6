// Page controls: a tab widget with a tab per page (the model's fixed tab
// size, owner-drawn tabs); a tab a person picks goes to the model, and a
// refused change goes back. The pages themselves are placed by the tabs.

#include <memory>

#include <QTabBar>
#include <QTabWidget>

#include "platform/qt/ControlKind.h"
#include "platform/qt/PageTabWidget.h"
#include "platform/qt/QtText.h"
#include "platform/qt/RenderContext.h"
#include "platform/qt/WidgetKinds.h"
#include "platform/ui/ComCtrls.h"

namespace corvane::qt::kinds {
namespace {

class PageControlKind : public ControlKind {
public:
    QWidget* create(ui::Control& control, QWidget* parent, RenderContext& context) const override {
        auto* pc = &static_cast<ui::PageControl&>(control);
        auto* tabs = new PageTabWidget(*pc, parent);
        QObject::connect(tabs, &QTabWidget::currentChanged, context.receiver(), [&context, pc, tabs](int index) {
            if (context.syncing()) return;
            context.guarded([&] {
                if (index >= 0 && index < pc->pageCount() && pc->page(index) != pc->activePage())
                    pc->selectTab(pc->page(index)->tabIndex());
            });
            RenderContext::Syncing s(context);
            tabs->setCurrentIndex(pc->activePageIndex());  // a refused change goes back
        });
        return tabs;
    }
    // The pages become the tabs; their children are built on them.
    void buildChildren(ui::Control& control, QWidget* container, RenderContext& context) const override {
        auto* tabs = qobject_cast<QTabWidget*>(container);
        if (!tabs) return;
        auto& pc = static_cast<ui::PageControl&>(control);
        {
            RenderContext::Syncing s(context);
            while (tabs->count() > 0) tabs->removeTab(0);
            for (ui::TabSheet* page : pc.pages()) {
                QWidget* pageWidget = context.widgetOf(*page);
                if (!pageWidget) pageWidget = context.createWidget(*page, nullptr);
                tabs->addTab(pageWidget, toQt(page->caption()));
            }
        }
        for (ui::TabSheet* page : pc.pages()) {
            context.buildChildren(*page, context.widgetOf(*page));
            context.apply(*page);
        }
        context.apply(control);
    }

protected:
    void applyControl(ui::Control& control, QWidget& widget, RenderContext& context) const override {
        auto& tabs = static_cast<QTabWidget&>(widget);
        auto& pc = static_cast<ui::PageControl&>(control);
        for (int i = 0; i < pc.pageCount() && i < tabs.count(); ++i) {
            ui::TabSheet* page = pc.page(i);
            tabs.setTabText(i, toQt(page->caption()));
            tabs.setTabVisible(i, page->tabVisible());
            if (QWidget* pw = context.widgetOf(*page)) pw->setEnabled(page->enabled());
        }
        tabs.setCurrentIndex(pc.activePageIndex());
        tabs.tabBar()->update();
    }
};

// A page: its tab places it.
class TabSheetKind : public ControlKind {
protected:
    bool placedByParent() const override { return true; }
};

const WidgetKinds::Registration pageControls("TPageControl", std::make_unique<PageControlKind>());
const WidgetKinds::Registration tabSheets("TTabSheet", std::make_unique<TabSheetKind>());

}  // namespace
}  // namespace corvane::qt::kinds
