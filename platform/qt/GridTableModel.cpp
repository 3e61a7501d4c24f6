/*
 * Presents a component-model grid to Qt views. Every method reads through a weak reference to the
 * grid and answers with empty values once it is gone. Rows come from the grid's row source, while
 * columns, cell texts and styles come from the grid; setData writes edits back through editCell
 * before telling the view the row changed. toQColor converts model colours, taking either a
 * palette colour or the parts of a blue-green-red integer. refresh resets the model so views ask
 * for everything again.
 */
#include "platform/qt/GridTableModel.h"

#include <QApplication>
#include <QBrush>
#include <QFont>
#include <QPalette>

#include "platform/qt/QtText.h"

namespace corvane::qt {

QColor toQColor(ui::Color color) {
    // The high bit marks a system colour whose low byte picks a palette role; unlisted indexes
    // fall back to the window colour.
    if (color & 0x80000000) {
        const QPalette palette = QApplication::palette();
        switch (color & 0xFF) {
            case 2:
                return palette.color(QPalette::Highlight);  // active caption
            case 3:
                return palette.color(QPalette::Mid);  // inactive caption
            case 5:
                return palette.color(QPalette::Base);  // window
            case 8:
            case 18:
                return palette.color(QPalette::Text);  // window and button text
            case 9:
            case 14:
                return palette.color(QPalette::HighlightedText);
            case 13:
                return palette.color(QPalette::Highlight);
            case 15:
                return palette.color(QPalette::Button);
            case 16:
                return palette.color(QPalette::Dark);
            case 17:
            case 19:
                return palette.color(QPalette::PlaceholderText);
            case 20:
                return palette.color(QPalette::Light);
            default:
                return palette.color(QPalette::Window);
        }
    }
    // The low byte is red, then green, then blue: 0x000080FF gives red 255, green 128, blue 0.
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

namespace {
// With multi-select on, column 0 holds the selection check boxes.
bool isCheckColumn(const ui::DBGrid& grid, int column) { return column == 0 && (grid.options() & ui::dgMultiSelect); }
}  // namespace

Qt::Alignment alignmentOf(ui::Alignment alignment) {
    switch (alignment) {
        case ui::Alignment::taRightJustify:
            return Qt::AlignRight | Qt::AlignVCenter;
        case ui::Alignment::taCenter:
            return Qt::AlignHCenter | Qt::AlignVCenter;
        default:
            // Left justification and any other value align left; every case is vertically centred.
            return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

GridTableModel::GridTableModel(ui::DBGrid& grid, QObject* parent) : QAbstractTableModel(parent), grid_(&grid) {}

int GridTableModel::rowCount(const QModelIndex& parent) const {
    ui::DBGrid* grid = grid_.get();
    if (!grid) return 0;
    // A table: valid parents have no children.
    if (parent.isValid()) return 0;
    ui::GridRowSource* rows = grid->rowSource();
    // A missing or inactive row source shows an empty table.
    return rows && rows->isActive() ? rows->rowCount() : 0;
}

int GridTableModel::columnCount(const QModelIndex& parent) const {
    ui::DBGrid* grid = grid_.get();
    if (!grid) return 0;
    return parent.isValid() ? 0 : static_cast<int>(grid->columns().size());
}

QVariant GridTableModel::data(const QModelIndex& index, int role) const {
    ui::DBGrid* grid = grid_.get();
    if (!grid) return {};
    if (!index.isValid()) return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            // The multi-select column shows its check box only.
            if (isCheckColumn(*grid, index.column())) return {};
            return toQt(grid->cellText(index.row(), index.column()));
        case Qt::BackgroundRole:
        case Qt::ForegroundRole:
        case Qt::FontRole: {
            // One style call serves the background, the foreground and the font roles.
            ui::CellStyle style = grid->cellStyle(index.row(), index.column());
            // The grid's own colour is left to the view, which alternates it.
            if (role == Qt::BackgroundRole)
                return style.brush == grid->color() ? QVariant() : QVariant(QBrush(toQColor(style.brush)));
            if (role == Qt::ForegroundRole) return QBrush(toQColor(style.fontColor));
            QFont font;
            // The font carries only bold, italic and underline, on the default face.
            font.setBold(style.fontStyle & ui::fsBold);
            font.setItalic(style.fontStyle & ui::fsItalic);
            font.setUnderline(style.fontStyle & ui::fsUnderline);
            return font;
        }
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(
                alignmentOf(grid->columns()[static_cast<std::size_t>(index.column())].alignment));
        case Qt::CheckStateRole:
            if (isCheckColumn(*grid, index.column()))
                return grid->selectedRows().contains(index.row()) ? Qt::Checked : Qt::Unchecked;
            return {};
        default:
            return {};
    }
}

QVariant GridTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    ui::DBGrid* grid = grid_.get();
    if (!grid) return {};
    if (orientation == Qt::Horizontal && section >= 0 && section < columnCount()) {
        const ui::GridColumn& column = grid->columns()[static_cast<std::size_t>(section)];
        if (role == Qt::DisplayRole) {
            // An empty title falls back to the column's field name.
            const QString title = toQt(column.title.empty() ? column.fieldName : column.title);
            // A title image of 0 or 1 adds an up or down triangle after the title; any other value
            // shows the title alone.
            switch (grid->titleImage(section)) {
                case 0:
                    return title + QStringLiteral(" \u25B2");
                case 1:
                    return title + QStringLiteral(" \u25BC");
                default:
                    return title;
            }
        }
        if (role == Qt::BackgroundRole) return QBrush(toQColor(grid->titleColor()));
    }
    if (orientation == Qt::Vertical && role == Qt::DisplayRole) {
        ui::GridRowSource* rows = grid->rowSource();
        // The vertical header marks only the row source's current row, with a right-pointing
        // triangle.
        return rows && rows->currentRow() == section ? QStringLiteral("\u25B6") : QString();
    }
    return {};
}

Qt::ItemFlags GridTableModel::flags(const QModelIndex& index) const {
    ui::DBGrid* grid = grid_.get();
    if (!grid) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // Editable only when the grid is not read-only, its options include dgEditing and the cell's
    // column is not read-only; every cell stays selectable and enabled.
    if (!grid->readOnly() && (grid->options() & ui::dgEditing) && index.isValid() &&
        !grid->columns()[static_cast<std::size_t>(index.column())].readOnly)
        f |= Qt::ItemIsEditable;
    return f;
}

bool GridTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    ui::DBGrid* grid = grid_.get();
    if (!grid) return false;
    if (role != Qt::EditRole || !index.isValid()) return false;
    // A refused edit leaves the view untouched and returns false.
    if (!grid->editCell(index.row(), index.column(), fromQt(value.toString()))) return false;
    // The whole row is reported changed, from column 0 to the last, so the view repaints every
    // cell of it.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    return true;
}

void GridTableModel::refresh() {
    // Nothing happens between begin and end: the reset alone makes attached views drop their state
    // and read counts and cells again.
    beginResetModel();
    endResetModel();
}

}  // namespace corvane::qt
