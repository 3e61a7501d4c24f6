// Data grids: a table view over the grid's rows; clicks on cells and
// titles and double clicks go to the model.

#include <algorithm>
#include <memory>

#include <QHeaderView>
#include <QTableView>

#include "platform/qt/ControlKind.h"
#include "platform/qt/GridTableModel.h"
#include "platform/qt/RenderContext.h"
#include "platform/qt/WidgetKinds.h"
#include "platform/ui/Grids.h"

namespace corvane::qt::kinds {
namespace {

class DBGridKind : public ControlKind {
public:
    QWidget* create(ui::Control& control, QWidget* parent, RenderContext& context) const override {
        auto* grid = &static_cast<ui::DBGrid&>(control);
        auto* view = new QTableView(parent);
        // The table model is parented to the view and is deleted with it.
        view->setModel(new GridTableModel(*grid, view));
        view->setAlternatingRowColors(true);
        // dgRowSelect selects whole rows; without it single cells are selected.
        view->setSelectionBehavior((grid->options() & ui::dgRowSelect) ? QAbstractItemView::SelectRows
                                                                       : QAbstractItemView::SelectItems);
        // The lambdas are connected with the context's receiver as context object, so they stop
        // when it is destroyed.
        QObject* receiver = context.receiver();
        QObject::connect(view, &QTableView::clicked, receiver, [&context, grid](const QModelIndex& i) {
            // A click made while the renderer syncs is ignored; otherwise the model gets the
            // cell's row and column.
            if (!context.syncing()) context.guarded([&] { grid->cellClick(i.row(), i.column()); });
        });
        // The model's double click takes no cell, so the index is dropped.
        QObject::connect(view, &QTableView::doubleClicked, receiver, [&context, grid](const QModelIndex&) {
            if (!context.syncing()) context.guarded([&] { grid->dblClick(); });
        });
        QObject::connect(view->horizontalHeader(), &QHeaderView::sectionClicked, receiver,
                         [&context, grid](int column) {
                             if (!context.syncing()) context.guarded([&] { grid->titleClick(column); });
                         });
        return view;
    }
    // New columns or rows: the table model reads the grid again.
    void structureChanged(ui::Component& component, RenderContext& context) const override {
        // Skipped until the grid has a widget, since apply then has nothing to refresh.
        if (context.widgetOf(component)) context.apply(component);
    }

protected:
    QPalette::ColorRole backgroundRole() const override { return QPalette::Base; }
    void applyControl(ui::Control& control, QWidget& widget, RenderContext&) const override {
        auto& table = static_cast<QTableView&>(widget);
        auto& grid = static_cast<ui::DBGrid&>(control);
        // The table model reads the grid again before sizes are taken from its headers.
        if (auto* model = qobject_cast<GridTableModel*>(table.model())) model->refresh();
        // Rows as high as their text; a column at least as wide as its title.
        table.verticalHeader()->setDefaultSectionSize(table.fontMetrics().height() + 6);
        for (std::size_t i = 0; i < grid.columns().size(); ++i) {
            const QString caption = table.model()->headerData(static_cast<int>(i), Qt::Horizontal).toString();
            // Title text plus 12 px padding: a 50 px title makes a column designed 40 wide come
            // out 62.
            const int title = table.horizontalHeader()->fontMetrics().horizontalAdvance(caption) + 12;
            table.setColumnWidth(static_cast<int>(i), std::max(grid.columns()[i].width, title));
            table.setColumnHidden(static_cast<int>(i), !grid.columns()[i].visible);
        }
        // Every other row a shade darker than the grid's colour.
        QPalette palette = table.palette();
        // darker(106) divides the brightness by 1.06, so a white base becomes about 240.
        palette.setColor(QPalette::AlternateBase, palette.color(QPalette::Base).darker(106));
        table.setPalette(palette);
        table.horizontalHeader()->setVisible(grid.options() & ui::dgTitles);
        table.verticalHeader()->setVisible(grid.options() & ui::dgIndicator);
        // A read-only grid allows no editing; otherwise a double click or the edit key starts it.
        table.setEditTriggers(grid.readOnly() ? QAbstractItemView::NoEditTriggers
                                              : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
        // A current cell is set only for an active source with a current row, using the grid's
        // selected column.
        if (ui::GridRowSource* rows = grid.rowSource(); rows && rows->isActive() && rows->currentRow() >= 0)
            table.setCurrentIndex(table.model()->index(rows->currentRow(), grid.selectedIndex()));
    }
};

const WidgetKinds::Registration grids("TDBGrid", std::make_unique<DBGridKind>());

}  // namespace
}  // namespace corvane::qt::kinds
