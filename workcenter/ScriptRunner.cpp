/*
 * Runs a script of one command per line against a WorkCenter and sends result lines to the sink.
 * run converts each line from UTF-8 to the programs' code page, dispatches it by its first word,
 * and then lets the centre process messages. The first failing line prints ERROR and ends the
 * script, and closeEverything runs after the loop either way. Commands other than open, answer,
 * pick, screenshot and explain go to the active program: to ScriptWindow when it handles them,
 * otherwise to the controller's ScriptCommand. Program text is converted back to UTF-8 by shown,
 * and run returns whether any ERROR line was printed.
 */
#include "workcenter/ScriptRunner.h"

#include <sstream>

#include "config/LibStrs.h"
#include "platform/core/CodePage.h"
#include "workcenter/OutputExplainer.h"
#include "workcenter/ScriptWindow.h"

namespace corvane::workcenter {

using config::TrimStr;

namespace {

// Splits off the first word of text.
std::string firstWord(std::string& text) {
    // For "  open RESI01 2 X=1" this returns "open" and leaves "RESI01 2 X=1". Blank text returns
    // empty and clears text.
    std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos) {
        text.clear();
        return {};
    }
    std::size_t end = text.find_first_of(" \t", start);
    std::string word = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::size_t rest = end == std::string::npos ? std::string::npos : text.find_first_not_of(" \t", end);
    text = rest == std::string::npos ? std::string() : text.substr(rest);
    return word;
}

// stoi throws on text that is not a number or overflows, which gives false. The used == size check
// refuses trailing text such as "12x".
bool parseInt(const std::string& text, int& value) {
    try {
        std::size_t used = 0;
        value = std::stoi(text, &used);
        return used == text.size();
    } catch (...) {
        return false;
    }
}

// This keeps every printed message on a single output line.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

}  // namespace

ScriptRunner::ScriptRunner(Settings settings, Sink sink)
    : sink_(std::move(sink)),
      textCodePage_(settings.textCodePage),
      center_(std::move(settings), dialogs_, [this](const std::string& line) { print(line); }) {
    // Every dialog raised through the scripted service prints a DIALOG or MSG line.
    dialogs_.onDialog = [this](const ui::ScriptedDialogService::Record& record) { printDialog(record); };
}

void ScriptRunner::print(const std::string& line) {
    // Any line starting with ERROR counts, including lines the centre prints, and this decides
    // run's result.
    if (line.rfind("ERROR", 0) == 0) errorPrinted_ = true;
    sink_(explain_ ? explainedLine(line) : line);
}

void ScriptRunner::fail(const std::string& text) { print("ERROR " + where_ + gbkToUtf8(oneLine(text))); }

void ScriptRunner::printDialog(const ui::ScriptedDialogService::Record& record) {
    const ui::MessageDialogRequest& request = record.request;
    if (!record.formName.empty()) {
        print("DIALOG " + record.formName);
    } else {
        // "-" stands in for an empty type or code, so MSG lines always keep their four leading
        // fields.
        std::string type = request.messageType.empty() ? "-" : request.messageType;
        std::string code = request.messageCode.empty() ? "-" : request.messageCode;
        print("MSG " + type + " " + code + " " + shown(oneLine(TrimStr(request.text))));
    }
    // A dialog that had no queued answer prints an ERROR. That makes run return false even when
    // the command itself succeeded.
    if (!record.expected) fail("no answer was queued for this dialog");
}

std::string ScriptRunner::shown(const std::string& programText) const {
    return utf16ToUtf8(codePageToUtf16(programText, textCodePage_));
}

bool ScriptRunner::run(std::istream& script) {
    std::string line;
    // number counts every line, comments and blank lines included, so "line N: " points at the
    // file's own line.
    for (int number = 1; std::getline(script, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        where_ = "line " + std::to_string(number) + ": ";
        bool ok = false;
        try {
            // The line is converted to the programs' code page before dispatch so that arguments
            // compare with the programs' texts. processMessages after each command lets its queued
            // output print before the next line is read.
            ok = execute(utf16ToCodePage(utf8ToUtf16(line.substr(start)), textCodePage_));
            center_.processMessages();
        } catch (const std::exception& error) {
            fail(error.what());
            ok = false;
        }
        if (!ok) {
            print("SKIPPED the rest of the script");
            break;
        }
    }
    // This also runs after a stop, so every window is closed either way.
    closeEverything();
    return !errorPrinted_;
}

void ScriptRunner::closeEverything() {
    // This relabels errors raised while closing, since they belong to no script line.
    where_ = "at the end of the script: ";
    try {
        center_.closeAll();
    } catch (const std::exception& error) {
        fail(error.what());
    }
    where_.clear();
}

bool ScriptRunner::execute(const std::string& line) {
    std::string arguments = line;
    std::string command = firstWord(arguments);
    if (command == "open") return openCommand(arguments);
    if (command == "answer") return answerCommand(arguments);
    if (command == "pick") return pickCommand(arguments);
    if (command == "screenshot") return screenshotCommand(arguments);
    if (command == "explain") {
        explain_ = true;
        return true;
    }
    return windowCommand(command, arguments);
}

bool ScriptRunner::answerCommand(const std::string& arguments) {
    int answer = 0;
    // Only these answer codes are accepted; they go into the dialog service's queue in script
    // order.
    if (!parseInt(arguments, answer) || (answer != 1 && answer != 2 && answer != 6 && answer != 7 && answer != 10)) {
        fail("answer needs 1, 2, 6, 7 or 10");
        return false;
    }
    dialogs_.queueAnswer(answer);
    return true;
}

bool ScriptRunner::pickCommand(const std::string& arguments) {
    int row = 0;
    if (arguments == "none") {
        // "none" queues an empty Variant. Rows count from 1, so "pick 0" is refused.
        center_.pickQueue().push_back(Variant());
    } else if (parseInt(arguments, row) && row >= 1) {
        center_.pickQueue().push_back(Variant(row));
    } else {
        fail("pick needs a row number (from 1) or none");
        return false;
    }
    return true;
}

bool ScriptRunner::screenshotCommand(const std::string& file) {
    if (file.empty()) {
        fail("screenshot needs a file name");
        return false;
    }
    ProgramModule* program = center_.active();
    if (!program) {
        fail("screenshot: no window is open");
        return false;
    }
    if (!program->window()) {
        fail("screenshot: " + program->programId() + " shows no window of its own");
        return false;
    }
    if (!screenshot) {
        fail("screenshot: this host was built without a window system");
        return false;
    }
    std::string error;
    if (!screenshot(*program->window(), shown(file), error)) {
        fail("screenshot: " + utf8ToGbk(error));
        return false;
    }
    return true;
}

bool ScriptRunner::openCommand(const std::string& arguments) {
    std::string rest = arguments;
    WorkCenter::OpenRequest request;
    request.programId = firstWord(rest);
    if (request.programId.empty()) {
        fail("open needs a program id");
        return false;
    }
    // The program id is upper-cased, so "open resi01" opens RESI01.
    for (char& c : request.programId) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::string mode = firstWord(rest);
    // The run mode is optional. "open RESI01 2 A=1 B=2" gives runMode 2 and startParameter "A=1
    // B=2", and the start parameter stays unset when nothing follows.
    if (!mode.empty() && !parseInt(mode, request.runMode)) {
        fail("open: the run mode must be a number");
        return false;
    }
    if (!rest.empty()) request.startParameter = rest;
    std::string error;
    // Any nonzero result from open is a failure, reported with the error text open set.
    if (center_.open(request, error) != 0) {
        fail(error);
        return false;
    }
    return true;
}

bool ScriptRunner::windowCommand(const std::string& command, const std::string& arguments) {
    ProgramModule* program = center_.active();
    if (!program) {
        fail(command + ": no window is open");
        return false;
    }
    // Commands ScriptWindow does not handle go to the program's controller even when it shows no
    // window.
    if (!ScriptWindow::handles(command)) return programCommand(*program, command, arguments);
    if (!program->window()) {
        fail(command + ": " + program->programId() + " shows no window of its own");
        return false;
    }
    std::vector<std::string> output;
    try {
        ScriptWindow(*program->window(), program->programId(), dialogs_).run(command, arguments, output);
    } catch (const ScriptCommandError& error) {
        fail(error.what());
        return false;
    }
    // ScriptWindow's lines are in the programs' code page, so they are converted before printing.
    for (const std::string& line : output) print(shown(line));
    return true;
}

bool ScriptRunner::programCommand(ProgramModule& program, const std::string& command, const std::string& arguments) {
    std::vector<std::string> output;
    bool ok = false;
    try {
        // An exception's text becomes an output line, and ok stays false, so it is reported as an
        // error.
        ok = program.controller().ScriptCommand(command, arguments, output);
    } catch (const std::exception& failure) {
        output.push_back(failure.what());
    }
    // On failure each output line becomes its own ERROR prefixed with the command; on success the
    // lines print as given.
    for (const std::string& line : output) {
        if (ok) print(shown(line));
        else fail(command + ": " + line);
    }
    // A failure with no output still prints one ERROR, so the stop is never silent.
    if (!ok && output.empty()) fail(command + " failed");
    return ok;
}

}  // namespace corvane::workcenter
