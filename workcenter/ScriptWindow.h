#pragma once

// The script-mode commands on a program's window, the same for every
// program: they work through the component model (the form, its controls,
// tool bars, menus, grids and the data-aware controls' DataSource and
// DataField) as a person's keys and clicks would.
//
//   key NAME          a key to the window (names: KeyStroke.h)
//   focus NAME        the focus to the control NAME; the control left
//                     writes and validates its field, as for a person
//   type TEXT         replaces the focused control's text, as a person
//                     selecting all and typing would
//   click NAME        clicks a button, tool button, menu item, check box,
//                     radio button or tab sheet
//   dump state        STATE <EditMode> <enabled tool-bar buttons...>
//   dump fields       FIELD <field>=<text> for every field a data-aware
//                     control shows
//   dump grid [NAME]  ROW <n> <field>=<text>... for every row of the grid
//
// An error a program's handler raises reaches the dialog service as the
// message box a person would see (the silent abort shows nothing). A
// command the window cannot take raises ScriptCommandError.

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/ComponentModel.h"

namespace corvane::ui {
class ComboBox;
class Control;
class DBGrid;
class DialogService;
class Form;
class TabSheet;
}  // namespace corvane::ui

namespace corvane::workcenter {

struct KeyStroke;

// A command the window cannot take; the text says why (GBK).
class ScriptCommandError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ScriptWindow {
public:
    ScriptWindow(ui::Form& form, std::string programId, ui::DialogService& dialogs);

    // True for the commands above.
    static bool handles(std::string_view command);
    // Runs one of them; lines to print (GBK) are appended to output.
    void run(std::string_view command, const std::string& arguments, std::vector<std::string>& output);

private:
    void key(const std::string& name);
    void focus(const std::string& name);
    void type(const std::string& text);
    void click(const std::string& name);
    void clickTab(ui::TabSheet& page);
    void dumpState(std::vector<std::string>& output) const;
    void dumpFields(std::vector<std::string>& output) const;
    void dumpGrid(const std::string& name, std::vector<std::string>& output) const;

    // What the platform does with a key no handler took: a grid moves
    // between its rows and columns.
    void platformKey(const KeyStroke& stroke);
    // Moves the focus as a person clicking the control; false when the
    // control left kept it (its field was refused).
    bool moveFocusTo(ui::Control& control);
    void typeInto(ui::Control& control, const std::string& text);
    void typeIntoCombo(ui::ComboBox& combo, const std::string& text);
    ui::Component& component(const std::string& name) const;
    ui::Control& control(const std::string& name) const;
    ui::DBGrid& grid(const std::string& name) const;
    // Runs what a person's input starts: an error is shown as a message box.
    void asPerson(const std::function<void()>& action);

    ui::Form& form_;
    std::string programId_;
    ui::DialogService& dialogs_;
};

}  // namespace corvane::workcenter
