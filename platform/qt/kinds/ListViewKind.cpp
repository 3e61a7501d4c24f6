// List views: a flat tree widget with the columns, items, check boxes and
// selection of the model; selecting and checking go back to the items.

#include <algorithm>
#include <memory>

#include <QTreeWidget>

#include "platform/qt/ControlKind.h"
#include "platform/qt/QtText.h"
#include "platform/qt/RenderContext.h"
#include "platform/qt/WidgetKinds.h"
#include "platform/ui/ComCtrls.h"

namespace corvane::qt::kinds {
namespace {

// Shows a list view as a QTreeWidget with no root decoration, one top-level row per model item.
class ListViewKind : public ControlKind {
public:
    QWidget* create(ui::Control& control, QWidget* parent, RenderContext& context) const override {
        auto* tree = new QTreeWidget(parent);
        tree->setRootIsDecorated(false);
        auto* list = &static_cast<ui::ListView&>(control);
        // Copies each row's selection to the model item at the same index, up to the smaller of
        // the two counts, then signals itemsChanged. Signals raised while the context is syncing
        // are ignored, so refilling the widget does not write back to the model.
        QObject::connect(tree, &QTreeWidget::itemSelectionChanged, context.receiver(), [&context, list, tree] {
            if (context.syncing()) return;
            context.guarded([&] {
                for (int i = 0; i < tree->topLevelItemCount() && i < list->itemCount(); ++i)
                    list->item(i).selected = tree->topLevelItem(i)->isSelected();
                list->itemsChanged();
            });
        });
        // Only column 0's check state goes back to the item, and no itemsChanged follows. A row
        // that is not top-level gives index -1 and is skipped.
        QObject::connect(tree, &QTreeWidget::itemChanged, context.receiver(),
                         [&context, list, tree](QTreeWidgetItem* item, int) {
                             if (context.syncing()) return;
                             const int i = tree->indexOfTopLevelItem(item);
                             if (i >= 0 && i < list->itemCount())
                                 list->item(i).checked = item->checkState(0) == Qt::Checked;
                         });
        return tree;
    }

protected:
    QPalette::ColorRole backgroundRole() const override { return QPalette::Base; }
    // Rebuilds the whole widget from the model each time: the rows are cleared, then headers,
    // selection mode, widths and rows are set anew.
    void applyControl(ui::Control& control, QWidget& widget, RenderContext&) const override {
        auto& tree = static_cast<QTreeWidget&>(widget);
        auto& list = static_cast<ui::ListView&>(control);
        tree.clear();
        QStringList headers;
        for (const auto& column : list.columns()) headers << toQt(column.caption);
        // At least one column is kept even when the model defines none, so item captions still
        // show. In that case the header is hidden.
        tree.setColumnCount(std::max<qsizetype>(1, headers.size()));
        tree.setHeaderLabels(headers);
        tree.setHeaderHidden(!list.showColumnHeaders() || headers.isEmpty());
        tree.setSelectionMode(list.multiSelect() ? QAbstractItemView::ExtendedSelection
                                                 : QAbstractItemView::SingleSelection);
        for (std::size_t i = 0; i < list.columns().size(); ++i)
            tree.setColumnWidth(static_cast<int>(i), list.columns()[i].width);
        for (int i = 0; i < list.itemCount(); ++i) addItem(tree, list, list.item(i));
    }

private:
    // The caption fills column 0 and each sub-item the next column. A check box is given only when
    // the list has check boxes.
    static void addItem(QTreeWidget& tree, const ui::ListView& list, const ui::ListItem& item) {
        QStringList texts{toQt(item.caption)};
        for (const auto& sub : item.subItems) texts << toQt(sub);
        auto* row = new QTreeWidgetItem(&tree, texts);
        if (list.checkBoxes()) row->setCheckState(0, item.checked ? Qt::Checked : Qt::Unchecked);
        row->setSelected(item.selected);
    }
};

// Registers this kind for "TListView".
const WidgetKinds::Registration listViews("TListView", std::make_unique<ListViewKind>());

}  // namespace
}  // namespace corvane::qt::kinds
