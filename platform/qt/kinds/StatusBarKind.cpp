// Status bars: a sunken label per panel (the last one stretches), or the
// simple text across the bar; remade when the panels change.

#include <memory>

#include <QLabel>
#include <QStatusBar>

#include "platform/qt/ControlKind.h"
#include "platform/qt/QtText.h"
#include "platform/qt/RenderContext.h"
#include "platform/qt/WidgetKinds.h"
#include "platform/ui/ComCtrls.h"

namespace corvane::qt::kinds {
namespace {

// Only direct QLabel children count as panels, so labels nested deeper in the bar are not touched.
QList<QLabel*> panelsOf(QStatusBar& bar) { return bar.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly); }

class StatusBarKind : public ControlKind {
public:
    QWidget* create(ui::Control&, QWidget* parent, RenderContext&) const override {
        auto* bar = new QStatusBar(parent);
        bar->setSizeGripEnabled(false);
        return bar;
    }
    // Runs only once the bar's widget exists.
    void structureChanged(ui::Component& component, RenderContext& context) const override {
        auto* bar = qobject_cast<QStatusBar*>(context.widgetOf(component));
        if (bar) rebuild(static_cast<ui::StatusBar&>(component), *bar, context);
    }

protected:
    void applyControl(ui::Control& control, QWidget& widget, RenderContext& context) const override {
        auto& status = static_cast<QStatusBar&>(widget);
        auto& model = static_cast<ui::StatusBar&>(control);
        const auto labels = panelsOf(status);
        // When the number of labels differs from the panel count, the bar is rebuilt. rebuild ends
        // by applying the model again, which comes back here with matching counts.
        if (labels.size() != model.panelCount()) {
            RenderContext::Syncing again(context);
            return rebuild(model, status, context);
        }
        for (int i = 0; i < model.panelCount(); ++i) {
            labels[i]->setText(toQt(model.panel(i).text));
            // Every panel but the last gets a fixed width; the last one is left free to stretch.
            if (i + 1 < model.panelCount()) labels[i]->setFixedWidth(model.panel(i).width);
        }
        // The simple text shows as the bar's message over the panels; otherwise the message is
        // cleared.
        if (model.simplePanel()) status.showMessage(toQt(model.simpleText()));
        else status.clearMessage();
    }

private:
    // Deletes the old labels, then adds one sunken label per panel, named panel0, panel1 and so
    // on. Only the last label gets stretch factor 1: with three panels, panel0 and panel1 keep
    // their fixed widths and panel2 takes the rest.
    static void rebuild(ui::StatusBar& model, QStatusBar& bar, RenderContext& context) {
        for (QLabel* label : panelsOf(bar)) {
            bar.removeWidget(label);
            delete label;
        }
        for (int i = 0; i < model.panelCount(); ++i) {
            auto* label = new QLabel(&bar);
            label->setObjectName(QStringLiteral("panel%1").arg(i));
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            bar.addWidget(label, i + 1 == model.panelCount() ? 1 : 0);
        }
        context.apply(model);
    }
};

const WidgetKinds::Registration statusBars("TStatusBar", std::make_unique<StatusBarKind>());

}  // namespace
}  // namespace corvane::qt::kinds
