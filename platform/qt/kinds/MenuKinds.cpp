// Menu items as Qt actions (caption with its shortcut, enabled, visible,
// checked), refilled when their sub-items change; popup menus the program
// shows open at the pointer.

#include <memory>

#include <QAction>
#include <QCursor>
#include <QMenu>

#include "platform/qt/QtConvert.h"
#include "platform/qt/QtText.h"
#include "platform/qt/RenderContext.h"
#include "platform/qt/WidgetKinds.h"
#include "platform/ui/Menu.h"

namespace corvane::qt::kinds {
namespace {

class MenuItemKind : public WidgetKind {
public:
    void apply(ui::Component& component, RenderContext& context) const override {
        auto& item = static_cast<ui::MenuItem&>(component);
        QAction* action = context.actionOf(item);
        if (!action) return;
        if (!action->isSeparator()) action->setText(item.count() > 0 ? toQt(item.caption()) : menuText(item));
        action->setEnabled(item.enabled());
        action->setVisible(item.visible());
        action->setCheckable(item.checked() || item.radioItem());
        action->setChecked(item.checked());
    }
    void structureChanged(ui::Component& component, RenderContext& context) const override {
        auto& item = static_cast<ui::MenuItem&>(component);
        if (QMenu* menu = context.menuOf(item)) {
            menu->clear();
            context.fillMenu(*menu, item);
            return;
        }
        // The root of a main menu (or an item that now has sub-items).
        context.rebuildMenuBars();
    }
};

class PopupMenuKind : public WidgetKind {
public:
    // Shown by the program (popup()): open it at the pointer.
    void changed(ui::Component& component, RenderContext& context) const override {
        if (QMenu* menu = context.popupMenuFor(&component, nullptr); menu && !context.syncing() && !menu->isVisible())
            menu->popup(QCursor::pos());
    }
};

const WidgetKinds::Registration menuItems("TMenuItem", std::make_unique<MenuItemKind>());
const WidgetKinds::Registration popupMenus("TPopupMenu", std::make_unique<PopupMenuKind>());

}  // namespace
}  // namespace corvane::qt::kinds
