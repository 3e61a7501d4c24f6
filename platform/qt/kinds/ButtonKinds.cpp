// Buttons: push buttons (the form's default one marked) and speed buttons
// with their glyph strips (the second image for the disabled button); a
// click runs the model's click.

#include <memory>

#include <QPushButton>
#include <QToolButton>

#include "platform/qt/ControlKind.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/QtText.h"
#include "platform/qt/WidgetKinds.h"
#include "platform/ui/StdCtrls.h"

namespace corvane::qt::kinds {
namespace {

class ButtonKind : public ControlKind {
public:
    QWidget* create(ui::Control& control, QWidget* parent, RenderContext& context) const override {
        auto* button = new QPushButton(parent);
        // The click is wired once, when the widget is made, and goes to the model rather than
        // being handled here.
        forwardClicks(*button, control, context);
        return button;
    }

protected:
    void applyControl(ui::Control& control, QWidget& widget, RenderContext&) const override {
        auto& button = static_cast<QPushButton&>(widget);
        button.setText(toQt(control.caption()));
        // The downcast holds because this kind is found only for TButton and the classes that
        // descend from it.
        button.setDefault(static_cast<ui::Button&>(control).isDefault());
    }
};

class SpeedButtonKind : public ControlKind {
public:
    QWidget* create(ui::Control& control, QWidget* parent, RenderContext& context) const override {
        auto* button = new QToolButton(parent);
        forwardClicks(*button, control, context);
        return button;
    }

protected:
    void applyControl(ui::Control& control, QWidget& widget, RenderContext&) const override {
        auto& tool = static_cast<QToolButton&>(widget);
        auto& model = static_cast<ui::SpeedButton&>(control);
        tool.setText(toQt(control.caption()));
        tool.setAutoRaise(model.flat());
        // Only a button with a non-zero groupIndex can stay pressed; its checked state always
        // mirrors the model's down, never Qt's own toggling.
        tool.setCheckable(model.groupIndex() != 0);
        tool.setChecked(model.down());
        // The strip's first image; its second, when it has one, disabled.
        const QPixmap pixmap = glyphPixmapOf(model.glyph(), model.numGlyphs());
        QIcon icon;
        // A null pixmap means there is no glyph: the icon stays empty and the button shows only
        // text.
        if (!pixmap.isNull()) {
            icon.addPixmap(pixmap, QIcon::Normal);
            // With a single-image strip only the Normal pixmap is set, and QIcon derives its own
            // greyed look for the disabled button.
            if (model.numGlyphs() >= 2)
                icon.addPixmap(glyphPixmapOf(model.glyph(), model.numGlyphs(), 1), QIcon::Disabled);
            // The icon size follows the strip image, so Qt does not scale the glyph to its default
            // tool-button size.
            tool.setIconSize(pixmap.size());
        }
        // Setting the empty icon too clears a glyph shown earlier once the model's glyph is
        // removed.
        tool.setIcon(icon);
        tool.setToolButtonStyle(pixmap.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    }
};

const WidgetKinds::Registration buttons("TButton", std::make_unique<ButtonKind>());
const WidgetKinds::Registration speedButtons("TSpeedButton", std::make_unique<SpeedButtonKind>());

}  // namespace
}  // namespace corvane::qt::kinds
