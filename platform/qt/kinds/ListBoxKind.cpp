// List boxes: a list widget with the model's items and current item. A
// click goes to the model with the point inside the item, which decides
// what becomes current (and, in a check list, what toggles). Owner-drawn
// lists paint each item as the model's paintItem says, marks of the symbol
// font drawn as shapes.

#include <memory>

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFocusRect>
#include <QStyledItemDelegate>

#include "platform/qt/ControlKind.h"
#include "platform/qt/GridTableModel.h"
#include "platform/qt/QtConvert.h"
#include "platform/qt/QtText.h"
#include "platform/qt/RenderContext.h"
#include "platform/qt/WidgetKinds.h"
#include "platform/ui/StdCtrls.h"

namespace corvane::qt::kinds {
namespace {

// Turns a rectangle relative to the item into one in view coordinates: (4, 2, 16, 16) in an item
// at (0, 40) becomes (4, 42, 16, 16).
QRect rectOf(const ui::Rect& r, const QPoint& origin) {
    return QRect(origin.x() + r.left, origin.y() + r.top, r.width, r.height);
}

// The marks of the symbol font the check lists use, drawn in box.
void drawMark(QPainter& painter, int mark, const QString& font, const QRect& box, const QColor& colour) {
    // The 1.5 px inset keeps the stroke inside box.
    const QRectF r = QRectF(box).adjusted(1.5, 1.5, -1.5, -1.5);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen grows with the box: a 24 px box gets a 2 px pen, small boxes never less than 1.
    painter.setPen(QPen(colour, std::max(1.0, box.height() / 12.0)));
    switch (mark) {
        case 0xA8:  // an empty box
            painter.drawRect(r);
            break;
        case 0xFE: {  // a box with a check mark
            painter.drawRect(r);
            QPainterPath check;
            // The check's three points are fractions of the inset box, so it scales with the item
            // height.
            check.moveTo(r.left() + r.width() * 0.2, r.top() + r.height() * 0.5);
            check.lineTo(r.left() + r.width() * 0.42, r.top() + r.height() * 0.75);
            check.lineTo(r.left() + r.width() * 0.82, r.top() + r.height() * 0.22);
            // The check is drawn thicker than the box: 24 px gives about 3.4 px, never less than
            // 1.5.
            painter.setPen(QPen(colour, std::max(1.5, box.height() / 7.0)));
            painter.drawPath(check);
            break;
        }
        case 0xE9:    // an outlined arrow up
        case 0xEA: {  // and down
            const bool up = mark == 0xE9;
            const qreal x0 = r.left(), x1 = r.right(), xm = r.center().x(), w = r.width();
            // Tip and base swap with the direction; the shoulder lies halfway between them.
            const qreal tip = up ? r.top() : r.bottom(), base = up ? r.bottom() : r.top();
            const qreal shoulder = up ? r.top() + r.height() * 0.5 : r.bottom() - r.height() * 0.5;
            QPolygonF arrow;
            // A seven-point outline: the tip, the right shoulder, the shaft's two sides (0.2 of
            // the width either side of centre) at shoulder and base, and the left shoulder.
            arrow << QPointF(xm, tip) << QPointF(x1, shoulder) << QPointF(xm + w * 0.2, shoulder)
                  << QPointF(xm + w * 0.2, base) << QPointF(xm - w * 0.2, base) << QPointF(xm - w * 0.2, shoulder)
                  << QPointF(x0, shoulder);
            painter.drawPolygon(arrow);
            break;
        }
        default: {  // any other character of the font as it is
            QFont symbols(font);
            // The character is sized to fill the box's height.
            symbols.setPixelSize(box.height());
            painter.setFont(symbols);
            painter.drawText(box, Qt::AlignCenter, QString(QChar(mark)));
            break;
        }
    }
    // Restores the pen, render hint and font for the rest of the item.
    painter.restore();
}

class OwnerDrawDelegate : public QStyledItemDelegate {
public:
    OwnerDrawDelegate(ui::ListBox& model, QObject* parent) : QStyledItemDelegate(parent), model_(&model) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Every row gets the model's item height, matching the uniform item sizes of the list.
        if (ui::ListBox* model = model_.get()) size.setHeight(model->itemHeight());
        return size;
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        ui::ListBox* model = model_.get();
        ui::ListItemPaint plan;
        // Selection comes from the model's item index, not from Qt's selection.
        const bool selected = model && index.row() == model->itemIndex();
        // Default painting is used without a model, for any style other than lbOwnerDrawFixed, for
        // rows past the model's count, or when paintItem declines.
        if (!model || model->style() != ui::ListBoxStyle::lbOwnerDrawFixed || index.row() >= model->count() ||
            !model->paintItem(index.row(), selected, plan))
            return QStyledItemDelegate::paint(painter, option, index);
        // The plan's rectangles are relative to the item's top-left corner.
        const QPoint origin = option.rect.topLeft();
        painter->save();
        painter->fillRect(option.rect, toQColor(plan.background));
        // A mark of 0 means no mark.
        if (plan.mark != 0)
            drawMark(*painter, plan.mark, toQt(plan.markFont), rectOf(plan.markRect, origin), toQColor(plan.markColor));
        painter->setFont(fontOf(model->font()));
        painter->setPen(toQColor(plan.textColor));
        painter->drawText(rectOf(plan.textRect, origin), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          toQt(plan.text));
        if (plan.focusRect) {
            QStyleOptionFocusRect focus;
            // Shrunk by one pixel on the right and bottom so the frame stays inside the item.
            focus.rect = option.rect.adjusted(0, 0, -1, -1);
            focus.palette = option.palette;
            QApplication::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, option.widget);
        }
        painter->restore();
    }

private:
    ui::ComponentRef<ui::ListBox> model_;
};

// A list whose clicks go to the model as points inside the item.
class ModelListWidget : public QListWidget {
public:
    ModelListWidget(ui::ListBox& model, RenderContext& context, QWidget* parent)
        : QListWidget(parent), model_(&model), context_(context) {
        // The delegate is parented to the list and is deleted with it.
        setItemDelegate(new OwnerDrawDelegate(model, this));
        // Uniform sizes fit the single item height the delegate reports.
        setUniformItemSizes(true);
        setSelectionMode(QAbstractItemView::SingleSelection);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        ui::ListBox* model = model_.get();
        const QModelIndex index = indexAt(event->position().toPoint());
        // Clicks on empty space, other buttons or a lost model are dropped and never passed to
        // QListWidget, so Qt's own selection never moves; the current row comes only from the
        // model.
        if (!model || event->button() != Qt::LeftButton || !index.isValid()) return;
        const QRect item = visualRect(index);
        // The point is given relative to the item: a click at (30, 47) on an item at (0, 40)
        // reaches the model as (30, 7).
        const QPoint at = event->position().toPoint() - item.topLeft();
        takeInput(context_, *model, [model, row = index.row(), at] { model->clickItem(row, at.x(), at.y()); });
    }

private:
    ui::ComponentRef<ui::ListBox> model_;
    RenderContext& context_;
};

class ListBoxKind : public ControlKind {
public:
    QWidget* create(ui::Control& control, QWidget* parent, RenderContext& context) const override {
        return new ModelListWidget(static_cast<ui::ListBox&>(control), context, parent);
    }

protected:
    QPalette::ColorRole backgroundRole() const override { return QPalette::Base; }
    void applyControl(ui::Control& control, QWidget& widget, RenderContext&) const override {
        auto& list = static_cast<QListWidget&>(widget);
        auto& model = static_cast<ui::ListBox&>(control);
        QStringList items;
        for (const auto& item : model.items()) items << toQt(item);
        QStringList shown;
        for (int i = 0; i < list.count(); ++i) shown << list.item(i)->text();
        // The list is rebuilt only when the texts differ, which keeps its scroll position
        // otherwise.
        if (shown != items) {
            list.clear();
            list.addItems(items);
        }
        // An item index of -1 leaves no row current.
        list.setCurrentRow(model.itemIndex());
        // Repaints every item so owner-drawn ones show the model's state even when no text
        // changed.
        list.viewport()->update();
    }
};

const WidgetKinds::Registration listBoxes("TListBox", std::make_unique<ListBoxKind>());

}  // namespace
}  // namespace corvane::qt::kinds
