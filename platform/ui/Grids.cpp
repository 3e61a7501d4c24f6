/*
 * Implements the data grid and the adapter that lets it show a data set's rows. Rows come from
 * rowSource(): an explicit GridRowSource when one is set, else an internal DataSetRowSource
 * pointed at the data link's data source. Columns bind to fields by name, looked up again on each
 * read or edit, so a column whose field is missing shows empty text and refuses edits. Default
 * columns are built from the visible fields and, on each data change, brought back in line with
 * them. Input methods update the current row, the selected column and the selected rows, then call
 * changed().
 */
#include "platform/ui/Grids.h"

#include <algorithm>

#include "platform/core/AsciiText.h"

namespace corvane::ui {

using db::Field;
using db::FieldDataLink;

int GridRowSource::fieldIndex(const std::string& name) const {
    // A linear scan where the first match wins. Case is ignored for ASCII letters only.
    for (int i = 0; i < fieldCount(); ++i)
        if (equalsIgnoringAsciiCase(fieldName(i), name)) return i;
    return -1;
}

std::string DataSetRowSource::fieldName(int field) const {
    Field* f = model_.columnField(field);
    // A column without a field has an empty name.
    return f ? f->fieldName() : std::string();
}

Alignment DataSetRowSource::fieldAlignment(int field) const {
    Field* f = model_.columnField(field);
    // Numeric fields are right-aligned. Other fields, and a missing field, are left-aligned.
    return f && f->isNumeric() ? Alignment::taRightJustify : Alignment::taLeftJustify;
}

bool DataSetRowSource::setText(int row, int field, const std::string& text) {
    // Refuses when no active data set is shown or the model marks the field read-only.
    if (!isActive() || model_.readOnly(field)) return false;
    model_.setText(row, field, text);
    return true;
}

// Registers the grid's properties and events under TDBGrid. The Options names are listed in the
// order of the GridOption bits, from dgEditing (1) to dgMultiSelect (2048).
CORVANE_DEFINE_CLASS(DBGrid, "TDBGrid", Control,
                     p.object("DataSource", &DBGrid::dataSource, &DBGrid::setDataSource)
                         .boolean("ReadOnly", &DBGrid::readOnly, &DBGrid::setReadOnly)
                         .set("Options",
                              {"dgEditing", "dgTitles", "dgIndicator", "dgColumnResize", "dgColLines", "dgRowLines",
                               "dgTabs", "dgRowSelect", "dgAlwaysShowSelection", "dgConfirmDelete", "dgCancelOnExit",
                               "dgMultiSelect"},
                              &DBGrid::options, &DBGrid::setOptions)
                         .integer("TitleColor", &DBGrid::titleColor, &DBGrid::setTitleColor)
                         .event("OnCalcCellColors", &DBGrid::OnCalcCellColors)
                         .event("OnTitleButtonClick", &DBGrid::OnTitleButtonClick)
                         .event("OnCalcTitleImage", &DBGrid::OnCalcTitleImage)
                         .event("OnColEnter", &DBGrid::OnColEnter)
                         .event("OnCellClick", &DBGrid::OnCellClick))

DBGrid::DBGrid() {
    setTabStop(true);
    setColor(clWindow);
    setBounds(0, 0, 320, 120);
}

GridRowSource* DBGrid::rowSource() const {
    // An explicit source wins even when a data source is linked.
    if (rowSource_) return rowSource_;
    FieldDataLink* link = dataLink();
    // Without a link or a data set this is null, and every caller checks for that.
    if (!link || !link->dataSet()) return nullptr;
    // Rebinds the internal source only when the linked data source differs. dataSetRows_ is
    // mutable so this const getter can do it.
    if (dataSetRows_.dataSource() != link->dataSource()) dataSetRows_.setDataSource(link->dataSource());
    return &dataSetRows_;
}

void DBGrid::dataChanged() {
    // With no columns, builds the default ones and reports a structure change only if any were
    // built. With columns, only default ones follow the visible fields, and columns added by hand
    // are left alone. changed() runs either way.
    if (columns_.empty() ? (buildDefaultColumns(), !columns_.empty()) : defaultColumns_ && followVisibleFields())
        structureChanged();
    changed();
}

void DBGrid::setRowSource(GridRowSource* source) {
    if (rowSource_ == source) return;
    rowSource_ = source;
    // Selected row numbers belong to the old source, so they are dropped. Existing columns are
    // kept; default ones are built only when there are none.
    selectedRows_.clear();
    if (columns_.empty()) buildDefaultColumns();
    structureChanged();
}

GridColumn& DBGrid::addColumn(const std::string& fieldName, const std::string& title, int width) {
    GridRowSource* rows = rowSource();
    // The alignment comes from the field if it can be found now; otherwise the column is
    // left-aligned.
    const int field = rows ? rows->fieldIndex(fieldName) : -1;
    columns_.push_back(GridColumn{fieldName, title, width, true, false,
                                  field >= 0 ? rows->fieldAlignment(field) : Alignment::taLeftJustify});
    // Any added column stops the following of visible fields, including for default columns
    // already present.
    defaultColumns_ = false;
    structureChanged();
    return columns_.back();
}

void DBGrid::buildDefaultColumns() {
    GridRowSource* rows = rowSource();
    // Does nothing while the source is inactive. Columns are appended, so callers call it with no
    // columns.
    if (!rows || !rows->isActive()) return;
    for (int f = 0; f < rows->fieldCount(); ++f)
        if (rows->fieldVisible(f))
            columns_.push_back(GridColumn{rows->fieldName(f), rows->displayLabel(f), rows->displayWidth(f) * 7 + 4,
                                          true, false, rows->fieldAlignment(f)});
    defaultColumns_ = true;
}

bool DBGrid::columnsShowVisibleFields(const GridRowSource& rows) const {
    std::size_t column = 0;
    for (int f = 0, count = rows.fieldCount(); f < count; ++f) {
        if (!rows.fieldVisible(f)) continue;
        // Compares names and titles in order. Widths are not compared. A leftover column makes the
        // result false.
        if (column >= columns_.size() || columns_[column].fieldName != rows.fieldName(f) ||
            columns_[column].title != rows.displayLabel(f))
            return false;
        ++column;
    }
    return column == columns_.size();
}

bool DBGrid::followVisibleFields() {
    GridRowSource* rows = rowSource();
    if (!rows || !rows->isActive()) return false;
    // Every change of a row comes here: most leave the columns as they are.
    if (columnsShowVisibleFields(*rows)) return false;
    std::vector<GridColumn> wanted;
    for (int f = 0; f < rows->fieldCount(); ++f) {
        if (!rows->fieldVisible(f)) continue;
        const std::string name = rows->fieldName(f);
        auto kept = std::find_if(columns_.begin(), columns_.end(),
                                 [&name](const GridColumn& c) { return c.fieldName == name; });
        // A kept column, found by exact name, keeps its width, visibility, read-only flag and
        // alignment.
        wanted.push_back(kept != columns_.end() ? *kept
                                                : GridColumn{name, rows->displayLabel(f), rows->displayWidth(f) * 7 + 4,
                                                             true, false, rows->fieldAlignment(f)});
        wanted.back().title = rows->displayLabel(f);  // a label translated later shows too
    }
    auto same = [](const GridColumn& a, const GridColumn& b) {
        return a.fieldName == b.fieldName && a.title == b.title;
    };
    // When only the order differs, the current order is kept and nothing changes.
    if (std::is_permutation(wanted.begin(), wanted.end(), columns_.begin(), columns_.end(), same)) return false;
    columns_ = std::move(wanted);
    // A selected index past the new end falls back to 0.
    if (selectedIndex_ >= static_cast<int>(columns_.size())) selectedIndex_ = 0;
    return true;
}

int DBGrid::visibleColumnCount() const {
    return static_cast<int>(
        std::count_if(columns_.begin(), columns_.end(), [](const GridColumn& c) { return c.visible; }));
}

void DBGrid::setColumnWidth(int column, int width) {
    // at() throws std::out_of_range for a bad column index.
    GridColumn& c = columns_.at(static_cast<std::size_t>(column));
    if (c.width == width) return;
    c.width = width;
    changed();
}

void DBGrid::setSelectedIndex(int column) {
    // An out-of-range or unchanged column is ignored, so OnColEnter fires only on a real change.
    if (column < 0 || column >= static_cast<int>(columns_.size()) || column == selectedIndex_) return;
    selectedIndex_ = column;
    OnColEnter(this);
    changed();
}

std::string DBGrid::selectedField() const {
    if (selectedIndex_ < 0 || selectedIndex_ >= static_cast<int>(columns_.size())) return {};
    return columns_[static_cast<std::size_t>(selectedIndex_)].fieldName;
}

void DBGrid::toggleRowSelected(int row) { selectRow(row, !selectedRows_.contains(row)); }

void DBGrid::selectRow(int row, bool selected) {
    // Ignored unless multi-select is on, there is a source and the row is in range.
    if (!(options_ & dgMultiSelect) || !rowSource() || row < 0 || row >= rowSource()->rowCount()) return;
    // insert's second is false for a row already selected, and erase returns 0 for a row that was
    // not selected. Neither case calls changed().
    if (selected ? !selectedRows_.insert(row).second : selectedRows_.erase(row) == 0) return;
    changed();
}

void DBGrid::clearSelection() {
    if (selectedRows_.empty()) return;
    selectedRows_.clear();
    changed();
}

CellStyle DBGrid::cellStyle(int row, int column) const {
    CellStyle style;
    style.brush = color();
    style.fontColor = font().color();
    style.fontStyle = font().style();
    // A cell is highlighted on the current row when it is in the selected column, or anywhere on
    // that row with dgRowSelect.
    const bool highlight =
        rowSource() && rowSource()->currentRow() == row && (column == selectedIndex_ || (options_ & dgRowSelect));
    const std::string field = column >= 0 && column < static_cast<int>(columns_.size())
                                  ? columns_[static_cast<std::size_t>(column)].fieldName
                                  : "";
    // Events take a non-const sender. The handler may change the style before it is returned.
    OnCalcCellColors(const_cast<DBGrid*>(this), field, row, highlight, style);
    return style;
}

std::string DBGrid::cellText(int row, int column) const {
    if (!rowSource() || !rowSource()->isActive() || column < 0 || column >= static_cast<int>(columns_.size()))
        return {};
    // A column whose field cannot be found shows empty text.
    int field = rowSource()->fieldIndex(columns_[static_cast<std::size_t>(column)].fieldName);
    return field < 0 ? std::string() : rowSource()->displayText(row, field);
}

int DBGrid::titleImage(int column) const {
    if (column < 0 || column >= static_cast<int>(columns_.size())) return -1;
    // Stays -1 unless a handler sets it.
    int image = -1;
    OnCalcTitleImage(const_cast<DBGrid*>(this), columns_[static_cast<std::size_t>(column)].fieldName, image);
    return image;
}

void DBGrid::titleClick(int column) {
    if (column < 0 || column >= static_cast<int>(columns_.size()) || !isEffectivelyEnabled()) return;
    OnTitleButtonClick(this, columns_[static_cast<std::size_t>(column)].fieldName);
}

void DBGrid::cellClick(int row, int column) {
    if (!isEffectivelyEnabled() || !rowSource()) return;
    // Moves the current row only when the row is in range and different. The column is still
    // selected and OnCellClick still fires for a row out of range.
    if (row >= 0 && row < rowSource()->rowCount() && row != rowSource()->currentRow()) rowSource()->setCurrentRow(row);
    setSelectedIndex(column);
    OnCellClick(this);
    changed();
}

bool DBGrid::editCell(int row, int column, const std::string& text) {
    if (!rowSource() || readOnly() || !(options_ & dgEditing) || !isEffectivelyEnabled()) return false;
    if (column < 0 || column >= static_cast<int>(columns_.size()) ||
        columns_[static_cast<std::size_t>(column)].readOnly)
        return false;
    int field = rowSource()->fieldIndex(columns_[static_cast<std::size_t>(column)].fieldName);
    // Also false when the field is missing or the source refuses the text.
    if (field < 0 || !rowSource()->setText(row, field, text)) return false;
    changed();
    return true;
}

}  // namespace corvane::ui
