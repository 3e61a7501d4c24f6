// Labels (drawn on their parent's background) and panels (a raised frame
// with the caption centred).

#include <memory>

#include <QLabel>

#include "platform/qt/ControlKind.h"
#include "platform/qt/QtText.h"
#include "platform/qt/WidgetKinds.h"
#include "platform/ui/Control.h"

namespace corvane::qt::kinds {
namespace {

class LabelKind : public ControlKind {
public:
    QWidget* create(ui::Control&, QWidget* parent, RenderContext&) const override { return new QLabel(parent); }
    bool fillsBackground() const override { return false; }

protected:
    void applyControl(ui::Control& control, QWidget& widget, RenderContext&) const override {
        auto& label = static_cast<QLabel&>(widget);
        label.setText(toQt(control.caption()));
        if (control.prop("AutoSize").toBool()) fitText(control, label);
    }

private:
    // The model sizes an autosized label by an estimate; the real font may
    // need more. The label then grows, to the left when it stands left of
    // the control it belongs to (a caption before its edit).
    static void fitText(const ui::Control& control, QLabel& label) {
        const int needed = label.fontMetrics().horizontalAdvance(label.text()) + 2;
        const ui::Rect& r = control.bounds();
        if (needed <= r.width) return;
        const auto* owner = dynamic_cast<const ui::Control*>(control.owner());
        const bool beforeOwner = owner && owner->parent() == control.parent() && r.left + r.width <= owner->left();
        label.setGeometry(beforeOwner ? r.left + r.width - needed : r.left, r.top, needed, r.height);
        if (beforeOwner) label.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
};

class PanelKind : public LabelKind {
public:
    QWidget* create(ui::Control&, QWidget* parent, RenderContext&) const override {
        auto* panel = new QLabel(parent);
        panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        panel->setAlignment(Qt::AlignCenter);
        return panel;
    }
    bool fillsBackground() const override { return true; }
};

const WidgetKinds::Registration labels("TLabel", std::make_unique<LabelKind>());
const WidgetKinds::Registration panels("TPanel", std::make_unique<PanelKind>());

}  // namespace
}  // namespace corvane::qt::kinds
