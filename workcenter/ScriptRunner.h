#pragma once

// The work centre's script mode: one command a line, "#" starts a comment.
// workcenter/README.md is the reference of every command and output line.
//
//   open PROGRAM [MODE [START]]   load, Execute, SetRunMode(MODE), SetParameter(START), show
//   answer N                      queue the answer to the next message dialog
//   pick N | pick none            queue the row (from 1) the next lookup window returns
//   key, focus, type, click, dump the active window, through the component model (ScriptWindow.h)
//   screenshot FILE               the active window as PNG (when the host can draw)
//   close                         close the active window as a person would
//   anything else                 handed to the active program (its own test commands)
//
// Output lines (UTF-8): EVENT <code>, MSG <type> <code> <text>, STATE,
// FIELD, ROW, ERROR <text> and what the program prints. A command that
// fails prints "ERROR line N: ..." and "SKIPPED the rest of the script",
// and the rest is not run. The run fails when it printed an ERROR line (a
// failed command, a dialog no answer was queued for, a server that cannot
// be reached).
// Texts cross to and from the programs in the code page of their interface
// (BIG5 for traditional Chinese, else GBK).

#include <functional>
#include <istream>
#include <string>

#include "platform/ui/ScriptedDialogService.h"
#include "workcenter/WorkCenter.h"

namespace corvane::ui {
class Form;
}

namespace corvane::workcenter {

class ScriptRunner {
public:
    using Sink = std::function<void(const std::string& line)>;

    ScriptRunner(Settings settings, Sink sink);

    // Runs the script, then closes what is still open; true when no ERROR
    // line was printed (since the runner was made).
    bool run(std::istream& script);
    WorkCenter& workCenter() { return center_; }
    ui::ScriptedDialogService& dialogs() { return dialogs_; }
    // Saves a window as PNG; unset when this host cannot draw.
    std::function<bool(ui::Form& window, const std::string& file, std::string& error)> screenshot;

private:
    bool execute(const std::string& line);
    bool openCommand(const std::string& arguments);
    bool answerCommand(const std::string& arguments);
    bool pickCommand(const std::string& arguments);
    bool screenshotCommand(const std::string& file);
    bool windowCommand(const std::string& command, const std::string& arguments);
    bool programCommand(ProgramModule& program, const std::string& command, const std::string& arguments);
    void printDialog(const ui::ScriptedDialogService::Record& record);
    void closeEverything();
    void print(const std::string& line);
    // An ERROR line naming where the script is; text is GBK.
    void fail(const std::string& text);
    std::string shown(const std::string& programText) const;

    Sink sink_;
    int textCodePage_;
    ui::ScriptedDialogService dialogs_;
    WorkCenter center_;
    std::string where_;  // "line N: " while a command runs
    bool errorPrinted_ = false;
    bool explain_ = false;  // "explain": EVENT and STATE lines say what they mean
};

}  // namespace corvane::workcenter
