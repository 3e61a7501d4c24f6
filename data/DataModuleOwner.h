#pragma once

// What a program's data module asks of the window that owns it: the code
// conversions of its texts, the window's edit state, and the checks the
// maintenance window makes before a record is posted or after the current
// record moved. The kernel form implements it; the maintenance forms
// override what they add. A data module without such an owner converts
// nothing, browses, and checks nothing.

#include <string>
#include <string_view>

namespace corvane::db {
class DataSet;
class Field;
}  // namespace corvane::db

namespace corvane::data {

// The window's edit state (EditMode).
enum EditMode : int { emBrowse = 0, emEdit = 1, emInsert = 2 };

class DataModuleOwner {
public:
    virtual ~DataModuleOwner() = default;

    // Design-time text to the interface's code page, and back; database
    // text to the interface's code page.
    virtual std::string toUI(std::string_view text) const = 0;
    virtual std::string fromUI(std::string_view text) const = 0;
    virtual std::string dbToUI(std::string_view text) const = 0;

    virtual int editMode() const { return emBrowse; }
    // False (after the window's own message) when a required field of the
    // record is empty.
    virtual bool CheckRequiredFields(db::DataSet& /*dataSet*/) { return true; }
    // The current record moved: the window re-applies what the user may do with it.
    virtual void UpdateRecordRights(db::DataSet& /*dataSet*/) {}
    // Puts the focus on the control that edits the field, when there is one.
    virtual void focusFieldControl(db::Field& /*field*/) {}

    // A plain message box of the window (buttons: ui::MsgDlgBtn bits); the
    // button pressed, 0 when the window shows none.
    virtual int messageBox(const std::string& /*text*/, unsigned /*buttons*/) { return 0; }
    // The window lets the user sort the grid by a column.
    virtual bool sortingEnabled() const { return false; }
    // The grid has the current record selected (multi-select), and its selection cleared.
    virtual bool currentRowSelected() const { return false; }
    virtual void clearRowSelection() {}
    // Whether the window's colour management is on.
    virtual bool colorManaged() const { return false; }
};

}  // namespace corvane::data
