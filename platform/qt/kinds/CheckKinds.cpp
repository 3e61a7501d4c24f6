// Check boxes, radio buttons and radio groups. A click goes to the model,
// which decides the state; the widget then shows the model's state again.

#include <algorithm>
#include <memory>

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>

#include "platform/qt/ControlKind.h"
#include "platform/qt/QtText.h"
#include "platform/qt/RenderContext.h"
#include "platform/qt/WidgetKinds.h"
#include "platform/ui/StdCtrls.h"

namespace corvane::qt::kinds {
namespace {

// Caption right of the box (taRightJustify) or left of it.
Qt::LayoutDirection directionOf(ui::Alignment alignment) {
    // Only taLeftJustify mirrors the layout so the caption sits left of the box; every other
    // alignment keeps the box first.
    return alignment == ui::Alignment::taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight;
}

class CheckBoxKind : public ControlKind {
public:
    QWidget* create(ui::Control& control, QWidget* parent, RenderContext& context) const override {
        auto* box = new QCheckBox(parent);
        forwardClicks(*box, control, context, true);
        return box;
    }

protected:
    void applyControl(ui::Control& control, QWidget& widget, RenderContext&) const override {
        auto& box = static_cast<QCheckBox&>(widget);
        auto& model = static_cast<ui::CheckBox&>(control);
        box.setText(toQt(control.caption()));
        box.setLayoutDirection(directionOf(model.alignment()));
        // A grayed state coming from the model turns tristate on even when allowGrayed is off, so
        // the partial state can still be shown.
        box.setTristate(model.allowGrayed() || model.state() == ui::CheckState::cbGrayed);
        // Any state other than checked or grayed is shown as unchecked.
        box.setCheckState(model.state() == ui::CheckState::cbChecked  ? Qt::Checked
                          : model.state() == ui::CheckState::cbGrayed ? Qt::PartiallyChecked
                                                                      : Qt::Unchecked);
    }
};

class RadioButtonKind : public ControlKind {
public:
    QWidget* create(ui::Control& control, QWidget* parent, RenderContext& context) const override {
        auto* radio = new QRadioButton(parent);
        radio->setAutoExclusive(false);  // the model unchecks the siblings
        forwardClicks(*radio, control, context, true);
        return radio;
    }

protected:
    void applyControl(ui::Control& control, QWidget& widget, RenderContext&) const override {
        auto& radio = static_cast<QRadioButton&>(widget);
        auto& model = static_cast<ui::RadioButton&>(control);
        radio.setText(toQt(control.caption()));
        radio.setLayoutDirection(directionOf(model.alignment()));
        // With auto-exclusive off, Qt never unchecks siblings itself; each button's checked state
        // is exactly the model's.
        radio.setChecked(model.checked());
    }
};

// A group box with a radio button per item, remade when the items change.
class RadioGroupKind : public ControlKind {
public:
    // The group box starts empty; its radio buttons are added on the first apply.
    QWidget* create(ui::Control&, QWidget* parent, RenderContext&) const override { return new QGroupBox(parent); }

protected:
    void applyControl(ui::Control& control, QWidget& widget, RenderContext& context) const override {
        auto& group = static_cast<QGroupBox&>(widget);
        auto& model = static_cast<ui::RadioGroup&>(control);
        group.setTitle(toQt(control.caption()));
        // Direct children only, so radio buttons inside nested widgets are not counted as items.
        const auto buttons = group.findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly);
        // The buttons are rebuilt only when their count differs from the item count: three buttons
        // and four items delete all three and create four.
        if (buttons.size() != static_cast<qsizetype>(model.items().size())) {
            // Deleting the buttons also drops their clicked connections, so no stale pick can
            // reach the model.
            qDeleteAll(buttons);
            for (std::size_t i = 0; i < model.items().size(); ++i) addItem(model, group, static_cast<int>(i), context);
        }
        // Queried again because after a rebuild the earlier list holds deleted pointers.
        const auto all = group.findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly);
        // Relies on findChildren listing the buttons in creation order, so position i is item i;
        // an itemIndex of -1 leaves every button unchecked.
        for (qsizetype i = 0; i < all.size(); ++i) all[i]->setChecked(i == model.itemIndex());
    }
    // A person picking an item.
    virtual void pick(ui::RadioGroup& group, int index) const { group.setItemIndex(index); }

private:
    void addItem(ui::RadioGroup& model, QGroupBox& group, int index, RenderContext& context) const {
        auto* radio = new QRadioButton(toQt(model.items()[static_cast<std::size_t>(index)]), &group);
        radio->setAutoExclusive(false);
        // Items sit 20 px apart below an 18 px title band, inset 8 px each side but never narrower
        // than 20: index 2 in a 200-wide group gets (8, 58, 184, 18).
        radio->setGeometry(8, 18 + index * 20, std::max(20, model.width() - 16), 18);
        // Children added to a parent that is already visible stay hidden until shown.
        radio->show();
        // The lambda keeps the model pointer and index by value, but holds context by reference,
        // so the context must outlive the connection made through its receiver.
        ui::RadioGroup* target = &model;
        QObject::connect(radio, &QRadioButton::clicked, context.receiver(), [this, &context, target, index] {
            // The pick goes through takeInput and the virtual pick, so a TDBRadioGroup writes its
            // field.
            takeInput(context, *target, [this, target, index] { pick(*target, index); });
        });
    }
};

// Picking writes the item's value to the field.
class DBRadioGroupKind : public RadioGroupKind {
protected:
    // The cast holds because this kind is registered only for TDBRadioGroup.
    void pick(ui::RadioGroup& group, int index) const override { static_cast<ui::DBRadioGroup&>(group).pick(index); }
};

const WidgetKinds::Registration checkBoxes("TCheckBox", std::make_unique<CheckBoxKind>());
const WidgetKinds::Registration radioButtons("TRadioButton", std::make_unique<RadioButtonKind>());
const WidgetKinds::Registration radioGroups("TRadioGroup", std::make_unique<RadioGroupKind>());
const WidgetKinds::Registration dataRadioGroups("TDBRadioGroup", std::make_unique<DBRadioGroupKind>());

}  // namespace
}  // namespace corvane::qt::kinds
