/*
 * Carries out the window commands by finding components of one program's form by name and driving
 * them as a person's input would. run picks the command; key, focus, type and click run the
 * program's handlers inside asPerson, so an error a handler raises becomes an error message dialog
 * through the dialog service. A command the window cannot take throws ScriptCommandError to the
 * caller instead. Name lookup tries the components the form owns at any depth, then its control
 * tree. The dumps only read the form and append lines to output.
 */
#include "workcenter/ScriptWindow.h"

#include <algorithm>
#include <set>
#include <utility>

#include "platform/core/AsciiText.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grids.h"
#include "platform/ui/Menu.h"
#include "platform/ui/StdCtrls.h"
#include "workcenter/KeyStroke.h"

namespace corvane::workcenter {

using db::DataSet;
using db::Field;

namespace {

// handles() tests membership in this list; run() treats any word other than the first four as
// dump, so it relies on handles() having been checked first.
constexpr std::string_view kWindowCommands[] = {"key", "focus", "type", "click", "dump"};

// The component named name (any case) among those root owns, at any depth.
ui::Component* findOwned(const ui::Component& root, std::string_view name) {
    // A direct match at each level wins before any deeper owner is searched, so a name owned by
    // the form hides the same name owned further down.
    if (ui::Component* found = root.findComponent(name)) return found;
    for (int i = 0; i < root.componentCount(); ++i)
        if (ui::Component* found = findOwned(*root.component(i), name)) return found;
    return nullptr;
}

// The control named name among parent's children, at any depth (controls
// another component owns).
ui::Control* findChild(const ui::Control& parent, std::string_view name) {
    // Each child is tested before its own subtree, so the first match in placement order is
    // returned.
    for (ui::Control* child : parent.controls()) {
        if (equalsIgnoringAsciiCase(child->name(), name)) return child;
        if (ui::Control* found = findChild(*child, name)) return found;
    }
    return nullptr;
}

// Every control below parent, depth first in the order they were placed.
void collectControls(const ui::Control& parent, std::vector<ui::Control*>& found) {
    for (ui::Control* child : parent.controls()) {
        found.push_back(child);
        collectControls(*child, found);
    }
}

std::vector<ui::Control*> controlsOf(const ui::Form& form) {
    std::vector<ui::Control*> found;
    collectControls(form, found);
    return found;
}

// Arrows count only with no shift state at all; Home and End only with exactly Ctrl, so
// Ctrl+Shift+Home is left alone.
bool isGridKey(const KeyStroke& stroke) {
    switch (stroke.key) {
        case ui::VK_UP:
        case ui::VK_DOWN:
        case ui::VK_LEFT:
        case ui::VK_RIGHT:
            return stroke.shift == 0;
        case ui::VK_HOME:
        case ui::VK_END:
            return stroke.shift == ui::ssCtrl;
        default:
            return false;
    }
}

}  // namespace

ScriptWindow::ScriptWindow(ui::Form& form, std::string programId, ui::DialogService& dialogs)
    : form_(form), programId_(std::move(programId)), dialogs_(dialogs) {}

bool ScriptWindow::handles(std::string_view command) {
    return std::find(std::begin(kWindowCommands), std::end(kWindowCommands), command) != std::end(kWindowCommands);
}

void ScriptWindow::run(std::string_view command, const std::string& arguments, std::vector<std::string>& output) {
    if (command == "key") return key(arguments);
    if (command == "focus") return focus(arguments);
    if (command == "type") return type(arguments);
    if (command == "click") return click(arguments);
    // Splits at the first space: "grid Orders" gives what "grid" and name "Orders"; "state" has no
    // space, so find gives npos, what is the whole argument and name stays empty. "state X" and
    // "fields X" fall through to the error.
    std::string what = arguments.substr(0, arguments.find(' '));
    std::string name = what.size() < arguments.size() ? arguments.substr(what.size() + 1) : std::string();
    if (what == "state" && name.empty()) return dumpState(output);
    if (what == "fields" && name.empty()) return dumpFields(output);
    if (what == "grid") return dumpGrid(name, output);
    throw ScriptCommandError("dump needs state, fields or grid [NAME]");
}

// EAbort is tested first, so the abort shows no dialog; any other std::exception goes to the
// dialog service as an Error message, and the script goes on.
void ScriptWindow::asPerson(const std::function<void()>& action) {
    try {
        action();
    } catch (const EAbort&) {
        // the silent abort: the operation ended, its message already shown
    } catch (const std::exception& error) {
        ui::MessageDialogRequest request;
        request.type = ui::MsgDlgType::Error;
        request.text = error.what();
        dialogs_.messageDialog(request);
    }
}

// ------------------------------------------------------------ input

void ScriptWindow::key(const std::string& name) {
    // Keys pass in the order a person's key would: key-down to the form's handlers, then the
    // character as key-press unless Ctrl or Alt is held, and only if neither was taken the
    // platform's own grid movement.
    std::optional<KeyStroke> stroke = parseKeyStroke(name);
    if (!stroke) throw ScriptCommandError("key needs a key name: " + std::string(keyNamesHelp()));
    bool taken = false;
    asPerson([&] {
        if (stroke->key != 0) taken = form_.dispatchKeyDown(stroke->key, stroke->shift);
        if (!taken && stroke->character != 0 && !(stroke->shift & (ui::ssCtrl | ui::ssAlt)))
            taken = form_.dispatchKeyPress(stroke->character);
        if (!taken) platformKey(*stroke);
    });
}

void ScriptWindow::platformKey(const KeyStroke& stroke) {
    ui::Control* focused = form_.activeControl();
    // The platform moves only the focused data grid, and only for the keys isGridKey accepts.
    if (!focused || !focused->isA("TDBGrid") || !isGridKey(stroke)) return;
    auto& grid = static_cast<ui::DBGrid&>(*focused);
    ui::GridRowSource* rows = grid.rowSource();
    if (!rows || !rows->isActive()) return;
    // Up stops at row 0 and Down at last: with 10 rows, Down on row 9 keeps min(9, 10) = 9.
    const int last = rows->rowCount() - 1;
    switch (stroke.key) {
        case ui::VK_LEFT:
            grid.setSelectedIndex(grid.selectedIndex() - 1);
            return;
        case ui::VK_RIGHT:
            grid.setSelectedIndex(grid.selectedIndex() + 1);
            return;
        case ui::VK_UP:
            rows->setCurrentRow(std::max(0, rows->currentRow() - 1));
            return;
        case ui::VK_DOWN:
            rows->setCurrentRow(std::min(last, rows->currentRow() + 1));
            return;
        case ui::VK_HOME:
            rows->setCurrentRow(0);
            return;
        case ui::VK_END:
            rows->setCurrentRow(last);
            return;
    }
}

void ScriptWindow::focus(const std::string& name) {
    // A control that cannot take the focus is an error of the command; a focus change the leaving
    // control refuses is not, and is seen only as its message dialog.
    ui::Control& target = control(name);
    if (!target.canFocus())
        throw ScriptCommandError(target.name() + " cannot take the focus (it is hidden, disabled or not windowed)");
    moveFocusTo(target);
}

bool ScriptWindow::moveFocusTo(ui::Control& control) {
    // Success is judged by which control is active afterwards, since a refusal from the control
    // left may arrive as a dialog or as nothing at all.
    asPerson([&] { form_.setActiveControl(&control); });
    return form_.activeControl() == &control;
}

void ScriptWindow::type(const std::string& text) {
    ui::Control* focused = form_.activeControl();
    if (!focused) throw ScriptCommandError("type: no control of " + programId_ + " has the focus");
    typeInto(*focused, text);
}

void ScriptWindow::typeInto(ui::Control& control, const std::string& text) {
    bool taken = false;
    // An edit selects all before typing so the text replaces the content; a grid edits the cell at
    // its current row and selected column; a combo takes text only when enabled. Any of them
    // returning false ends in the "refuses typing" error.
    if (control.isA("TEdit")) {
        auto& edit = static_cast<ui::Edit&>(control);
        asPerson([&] {
            edit.selectAll();
            taken = edit.typeText(text);
        });
    } else if (control.isA("TDBGrid")) {
        auto& grid = static_cast<ui::DBGrid&>(control);
        ui::GridRowSource* rows = grid.rowSource();
        asPerson([&] { taken = rows && grid.editCell(rows->currentRow(), grid.selectedIndex(), text); });
    } else if (control.isA("TComboBox")) {
        taken = control.isEffectivelyEnabled();
        if (taken) typeIntoCombo(static_cast<ui::ComboBox&>(control), text);
    } else {
        throw ScriptCommandError(control.name() + " takes no typing");
    }
    if (!taken) throw ScriptCommandError(control.name() + " refuses typing (it is read-only or disabled)");
}

void ScriptWindow::typeIntoCombo(ui::ComboBox& combo, const std::string& text) {
    const auto& items = combo.items();
    // Text equal to a list item picks that item by its index, as choosing from the list would.
    const auto item = std::find(items.begin(), items.end(), text);
    if (item != items.end()) return asPerson([&] { combo.pick(static_cast<int>(item - items.begin())); });
    // Only a plain drop-down combo takes text outside its list.
    if (combo.style() == ui::ComboStyle::csDropDownList || combo.dataLink())
        throw ScriptCommandError(combo.name() + " has no item " + text);
    // OnChange is called here after setText, so the program's handler sees the new text.
    asPerson([&] {
        combo.setText(text);
        combo.OnChange(&combo);
    });
}

void ScriptWindow::click(const std::string& name) {
    // Menu items are handled before the TControl test; tab sheets go to clickTab before the
    // showing test, since a page not shown still has a clickable tab.
    ui::Component& target = component(name);
    if (target.isA("TMenuItem")) {
        auto& item = static_cast<ui::MenuItem&>(target);
        if (!item.visible() || !item.isEffectivelyEnabled())
            throw ScriptCommandError("the menu item " + name + " is hidden or disabled");
        return asPerson([&] { item.click(); });
    }
    if (!target.isA("TControl")) throw ScriptCommandError(name + " is neither a control nor a menu item");
    if (target.isA("TTabSheet")) return clickTab(static_cast<ui::TabSheet&>(target));
    auto& clicked = static_cast<ui::Control&>(target);
    if (!clicked.isShowing() || !clicked.isEffectivelyEnabled())
        throw ScriptCommandError(name + " is hidden or disabled");
    // A focusable control takes the focus first, as a person's click would; when the control left
    // refuses it, the click is dropped without an error.
    if (clicked.canFocus() && !clicked.focused() && !moveFocusTo(clicked)) return;
    asPerson([&] { clicked.click(); });
}

void ScriptWindow::clickTab(ui::TabSheet& page) {
    // A page that is not shown still has its tab to click.
    ui::PageControl* pages = page.pageControl();
    // A page with a negative tab index has no tab to click.
    if (!pages || page.tabIndex() < 0 || !pages->isShowing() || !pages->isEffectivelyEnabled())
        throw ScriptCommandError("the tab of " + page.name() + " is hidden or disabled");
    asPerson([&] { pages->selectTab(page.tabIndex()); });
}

// ------------------------------------------------------------ dumps

void ScriptWindow::dumpState(std::vector<std::string>& output) const {
    Variant mode = form_.prop("EditMode");
    // A form without an EditMode property reports 0; the buttons follow in control order, so a
    // form with neither prints just "STATE 0".
    std::string line = "STATE " + std::to_string(mode.isEmpty() ? 0 : mode.toInt());
    for (ui::Control* control : controlsOf(form_)) {
        if (!control->isA("TToolBar")) continue;
        for (ui::ToolButton* button : static_cast<ui::ToolBar*>(control)->buttons())
            if (button->isShowing() && button->isEffectivelyEnabled() &&
                button->style() != ui::ToolButtonStyle::tbsSeparator &&
                button->style() != ui::ToolButtonStyle::tbsDivider)
                line += " " + button->name();
    }
    output.push_back(line);
}

void ScriptWindow::dumpFields(std::vector<std::string>& output) const {
    // Keyed by data set and field name, so two controls on one field print a single FIELD line
    // while equal field names in different data sets both print.
    std::set<std::pair<const DataSet*, std::string>> shown;
    bool bound = false;
    for (ui::Control* control : controlsOf(form_)) {
        // Grids are left to dump grid.
        if (!control->dataSource() || control->isA("TDBGrid")) continue;
        bound = true;
        Field* field = control->field();
        if (!field || !shown.emplace(&field->dataSet(), field->fieldName()).second) continue;
        output.push_back("FIELD " + field->fieldName() + "=" + field->displayText());
    }
    // bound tells a form without data-aware controls apart from one whose controls have no field
    // now, reported as closed data.
    if (!bound) throw ScriptCommandError(programId_ + " has no data fields");
    if (shown.empty()) throw ScriptCommandError(programId_ + " shows no record (its data is closed)");
}

void ScriptWindow::dumpGrid(const std::string& name, std::vector<std::string>& output) const {
    const ui::DBGrid& shown = grid(name);
    ui::GridRowSource* rows = shown.rowSource();
    // A grid with no row source or a closed one prints no ROW lines and is no error.
    if (!rows || !rows->isActive()) return;
    std::vector<std::pair<std::string, int>> columns;  // field name, column
    for (std::size_t c = 0; c < shown.columns().size(); ++c)
        if (shown.columns()[c].visible) columns.emplace_back(shown.columns()[c].fieldName, static_cast<int>(c));
    for (int row = 0; row < rows->rowCount(); ++row) {
        std::string line = "ROW " + std::to_string(row + 1);
        for (const auto& [field, column] : columns) line += " " + field + "=" + shown.cellText(row, column);
        output.push_back(line);
    }
}

// ------------------------------------------------------------ lookup

ui::Component& ScriptWindow::component(const std::string& name) const {
    if (name.empty()) throw ScriptCommandError("name the component");
    ui::Component* found = findOwned(form_, name);
    // The control tree finds controls another component owns, which findOwned from the form may
    // miss.
    if (!found) found = findChild(form_, name);
    if (!found) throw ScriptCommandError(programId_ + " has no " + name);
    return *found;
}

ui::Control& ScriptWindow::control(const std::string& name) const {
    ui::Component& found = component(name);
    if (!found.isA("TControl")) throw ScriptCommandError(name + " is not a control");
    return static_cast<ui::Control&>(found);
}

ui::DBGrid& ScriptWindow::grid(const std::string& name) const {
    if (!name.empty()) {
        ui::Control& named = control(name);
        if (!named.isA("TDBGrid")) throw ScriptCommandError(name + " is not a grid");
        return static_cast<ui::DBGrid&>(named);
    }
    ui::Control* focused = form_.activeControl();
    // Without a name the focused grid wins; otherwise the first grid in control order, except that
    // a later shown grid replaces a first one not shown. For controls A (hidden), B (shown), C
    // (shown) the result is B.
    if (focused && focused->isA("TDBGrid")) return static_cast<ui::DBGrid&>(*focused);
    ui::DBGrid* first = nullptr;
    for (ui::Control* control : controlsOf(form_))
        if (control->isA("TDBGrid") && (!first || (!first->isShowing() && control->isShowing())))
            first = static_cast<ui::DBGrid*>(control);
    if (!first) throw ScriptCommandError(programId_ + " has no grid");
    return *first;
}

}  // namespace corvane::workcenter
