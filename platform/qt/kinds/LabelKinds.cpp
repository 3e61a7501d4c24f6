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
        static_cast<QLabel&>(widget).setText(toQt(control.caption()));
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
