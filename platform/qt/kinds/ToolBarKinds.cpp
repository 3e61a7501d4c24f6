// Tool bars: a Qt tool bar with a tool button per model button (pictures
// from the bar's image list, drop-down menus, separators), rebuilt when the
// buttons change; a click runs the model's click.

#include <memory>

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include "platform/qt/ControlKind.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/QtText.h"
#include "platform/qt/RenderContext.h"
#include "platform/qt/WidgetKinds.h"
#include "platform/ui/ComCtrls.h"

namespace corvane::qt::kinds {
namespace {

// Both the separator and divider styles become a plain separator.
bool isSeparator(const ui::ToolButton& button) {
    return button.style() == ui::ToolButtonStyle::tbsSeparator || button.style() == ui::ToolButtonStyle::tbsDivider;
}

class ToolBarKind : public ControlKind {
public:
    QWidget* create(ui::Control&, QWidget* parent, RenderContext&) const override {
        auto* bar = new QToolBar(parent);
        bar->setMovable(false);
        return bar;
    }
    // The buttons, made anew.
    void buildChildren(ui::Control& control, QWidget* container, RenderContext& context) const override {
        // Does nothing when the container is not a QToolBar.
        auto* bar = qobject_cast<QToolBar*>(container);
        if (!bar) return;
        // The Syncing guard covers the whole clear-and-refill.
        RenderContext::Syncing s(context);
        bar->clear();
        for (ui::ToolButton* button : static_cast<ui::ToolBar&>(control).buttons()) {
            context.observe(*button);
            // A separator has only its action bound and no widget, so ToolButtonKind::apply sets
            // its visibility and then stops.
            if (isSeparator(*button)) context.bindAction(*button, bar->addSeparator());
            else addButton(*bar, *button, context);
        }
    }

protected:
    // Sets the bar-wide style; each button then sets its own style in ToolButtonKind::apply.
    void applyControl(ui::Control& control, QWidget& widget, RenderContext&) const override {
        static_cast<QToolBar&>(widget).setToolButtonStyle(
            static_cast<ui::ToolBar&>(control).showCaptions() ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    }

private:
    // Binds both the action that addWidget returns and the QToolButton before apply runs. apply
    // finds them through the context: the action for visibility, the button for everything else.
    static void addButton(QToolBar& bar, ui::ToolButton& button, RenderContext& context) {
        auto* tb = new QToolButton(&bar);
        forwardClicks(*tb, button, context);
        if (QMenu* menu = context.popupMenuFor(button.dropdownMenuObject(), tb)) {
            tb->setMenu(menu);
            // A tbsDropDown button gets a split button with a separate arrow; any other button
            // with a menu opens it on any click.
            tb->setPopupMode(button.style() == ui::ToolButtonStyle::tbsDropDown ? QToolButton::MenuButtonPopup
                                                                                : QToolButton::InstantPopup);
        }
        context.bindAction(button, bar.addWidget(tb));
        context.bindWidget(button, tb);
        context.apply(button);
    }
};

// A tool bar's button: made by its bar; enabled as the model says with
// its parents, its picture from the bar's image list.
class ToolButtonKind : public ControlKind {
public:
    void apply(ui::Component& component, RenderContext& context) const override {
        auto& button = static_cast<ui::ToolButton&>(component);
        // Visibility goes on the action, because a widget inside a QToolBar is shown and hidden
        // through its action.
        if (QAction* action = context.actionOf(button)) action->setVisible(button.visible());
        auto* tb = qobject_cast<QToolButton*>(context.widgetOf(button));
        if (!tb) return;
        tb->setEnabled(button.isEffectivelyEnabled());
        tb->setToolTip(toQt(button.hint()));
        // An empty caption falls back to the hint text.
        tb->setText(toQt(button.caption().empty() ? button.hint() : button.caption()));
        // Only tbsCheck buttons can be checked, and their checked state follows down().
        tb->setCheckable(button.style() == ui::ToolButtonStyle::tbsCheck);
        tb->setChecked(button.down());
        const QPixmap pixmap = pictureOf(button);
        tb->setIcon(pixmap.isNull() ? QIcon() : QIcon(pixmap));
        // A button with no picture shows text only, whatever the bar's caption setting; with a
        // picture, the bar's showCaptions chooses text under the icon or icon only.
        tb->setToolButtonStyle(pixmap.isNull()         ? Qt::ToolButtonTextOnly
                               : showsCaptions(button) ? Qt::ToolButtonTextUnderIcon
                                                       : Qt::ToolButtonIconOnly);
    }

private:
    // False when the parent is missing or is not a TToolBar.
    static bool showsCaptions(const ui::ToolButton& button) {
        return button.parent() && button.parent()->isA("TToolBar") &&
               static_cast<ui::ToolBar*>(button.parent())->showCaptions();
    }
    // Gives an empty pixmap when the parent is not a TToolBar, the bar has no image list, or the
    // list has no picture at imageIndex.
    static QPixmap pictureOf(ui::ToolButton& button) {
        if (!button.parent() || !button.parent()->isA("TToolBar")) return {};
        ui::ImageList* images = static_cast<ui::ToolBar*>(button.parent())->images();
        const ui::Picture* picture = images ? images->picture(button.imageIndex()) : nullptr;
        return picture ? pixmapOf(*picture) : QPixmap();
    }
};

// Both kinds are registered under the model's class names.
const WidgetKinds::Registration toolBars("TToolBar", std::make_unique<ToolBarKind>());
const WidgetKinds::Registration toolButtons("TToolButton", std::make_unique<ToolButtonKind>());

}  // namespace
}  // namespace corvane::qt::kinds
