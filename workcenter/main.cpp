// CorvaneWorkCenter: the work-centre host. It logs in to the application
// server with the user and company of its command line (or of its login
// dialog) and a password from a file, the environment or the dialog,
// connects its services there, loads program modules and shows their
// windows. With --script it runs without a display and prints what a
// person would see.

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>

#include "config/TessaroINI.h"
#include "lang/FixWideCharCodepage.h"
#include "lang/LanguageTexts.h"
#include "platform/core/CodePage.h"
#include "platform/os/FileSystem.h"
#include "platform/ui/Application.h"
#include "platform/ui/PictureFolder.h"
#include "workcenter/CommandLine.h"
#include "workcenter/HostProfile.h"
#include "workcenter/ScriptRunner.h"
#include "workcenter/services/Chooser.h"
#ifdef CORVANE_WITH_QT
#include "platform/qt/LoginDialog.h"
#include "platform/qt/QtSession.h"
#include "platform/qt/QtText.h"
#endif

#ifndef CORVANE_DATA_DIR
#define CORVANE_DATA_DIR "data"
#endif

using namespace corvane::workcenter;

namespace {

// Fills what the command line left open: module folder, data folder,
// interface language and the application server's address. A language
// given on the command line is every program's interface language too.
bool completeSettings(Settings& settings, std::string& error) {
    if (settings.moduleFolder.empty()) settings.moduleFolder = corvane::gbkToUtf8(corvane::os::executableFolder());
    if (settings.dataFolder.empty()) settings.dataFolder = CORVANE_DATA_DIR;
    if (!settings.language.empty()) corvane::config::setHostInterfaceCodePage(codePageOfLanguage(settings.language));
    HostProfile profile;
    profile.load();
    settings.textCodePage = profile.textCodePage;
    if (settings.language.empty()) settings.language = profile.langType;
    if (settings.serverPort == 0) {
        settings.serverAddress = profile.serverAddress;
        settings.serverPort = profile.serverPort;
    }
    if (settings.language != "CHS" && settings.language != "CHT" && settings.language != "ENG") {
        error = "unknown interface language " + settings.language;
        return false;
    }
    return true;
}

void print(const std::string& line) { std::cout << line << '\n' << std::flush; }

// The glyph library the programs' buttons take their pictures from by number.
corvane::ui::PictureFolder glyphLibrary(const Settings& settings) {
    return corvane::ui::PictureFolder(settings.dataFolder + "/Glyphs");
}

#ifdef CORVANE_WITH_QT
// The lookup window's pick list for people: a real list in a dialog.
class QtChooser : public corvane::workcenter::Chooser {
public:
    explicit QtChooser(corvane::qt::QtSession& session) : session_(session) {}
    int choose(const corvane::workcenter::ChoiceRequest& request) override {
        return session_.chooseRow(request.title, request.captions, request.rows);
    }

private:
    corvane::qt::QtSession& session_;
};

// Script mode draws its windows only for `screenshot`: Qt starts then,
// offscreen, on the application object every program was given.
class ScriptScreenshots {
public:
    explicit ScriptScreenshots(corvane::ui::Application& application) : application_(application) {}
    bool save(corvane::ui::Form& window, const std::string& file, std::string& error) {
        if (!session_) session_ = std::make_unique<corvane::qt::QtSession>(application_, true);
        return session_->saveScreenshot(window, file, error);
    }

private:
    corvane::ui::Application& application_;
    std::unique_ptr<corvane::qt::QtSession> session_;
};
#endif

int runScript(const Settings& settings) {
    std::ifstream file;
    if (*settings.script != "-") {
        file.open(*settings.script);
        if (!file) {
            print("ERROR cannot read the script " + *settings.script);
            return 1;
        }
    }
    ScriptRunner runner(settings, print);
    std::string error;
    if (!runner.workCenter().loadMessages(error)) {
        print("ERROR " + error);
        return 1;
    }
    // The programs' forms belong to the host's application object, headless
    // until a screenshot asks for them to be drawn.
    corvane::ui::Application application;
    const corvane::ui::PictureFolder glyphs = glyphLibrary(settings);
    application.setPictureStore(&glyphs);
    const corvane::lang::LanguageFileTexts texts;
    application.setTextSource(&texts);
    application.setDialogService(&runner.dialogs());
    runner.workCenter().setApplication(&application);
#ifdef CORVANE_WITH_QT
    ScriptScreenshots screenshots(application);
    runner.screenshot = [&screenshots](corvane::ui::Form& window, const std::string& file, std::string& failure) {
        return screenshots.save(window, file, failure);
    };
#endif
    runner.workCenter().connectServer();
    return runner.run(*settings.script == "-" ? std::cin : file) ? 0 : 1;
}

#ifdef CORVANE_WITH_QT
// True when Qt has somewhere to show windows: a display, or a platform
// chosen explicitly (QT_QPA_PLATFORM, e.g. offscreen).
bool hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (const char* value = std::getenv(name); value && *value) return true;
    return false;
}

// Logs the host in: with the password given when there is one, else (and
// after a refusal) through the login dialog. False when the person gave up.
// A server that cannot be reached has been said (the sink's message box);
// the program then runs without the host's services.
bool logIn(WorkCenter& center, const Settings& settings) {
    corvane::qt::LoginDetails details{settings.userId, settings.password, settings.companyId, {}};
    for (;;) {
        if (details.password.empty() && !corvane::qt::askLogin(details)) return false;
        center.setLogin(details.userId, details.companyId, details.password);
        if (center.connectServer() || !center.loginRefused()) return true;
        details.password.clear();
        details.notice = "The login was refused: check the user, the password and the company.";
    }
}

// The windowed host: the program of the command line in a real window; the
// host ends when its last window has gone. What goes wrong is said once,
// in a message box; the exit status is 1 when anything did.
int runWindows(const Settings& settings) {
    if (settings.program.empty()) {
        std::cerr << "CorvaneWorkCenter: name the program to open (for example RESI01), or use --script FILE\n";
        return 2;
    }
    if (!hasDisplay()) {
        std::cerr << "CorvaneWorkCenter: there is no display to show " << settings.program
                  << " on (DISPLAY and WAYLAND_DISPLAY are unset).\n"
                     "Drive the window with a script instead:  CorvaneWorkCenter --script FILE\n"
                     "or give it a virtual display:            xvfb-run CorvaneWorkCenter "
                  << settings.program << "\n";
        return 2;
    }
    corvane::ui::Application application;
    const corvane::ui::PictureFolder glyphs = glyphLibrary(settings);
    application.setPictureStore(&glyphs);
    const corvane::lang::LanguageFileTexts texts;
    application.setTextSource(&texts);
    corvane::qt::QtSession session(application, false);
    application.setDialogService(&session.dialogs());
    bool failed = false;
    WorkCenter center(settings, session.dialogs(), [&](const std::string& line) {
        if (line.rfind("ERROR ", 0) != 0) return print(line);
        failed = true;
        session.showError("CorvaneWorkCenter", line.substr(6));
    });
    center.setApplication(&application);
    center.setChooser(std::make_shared<QtChooser>(session));
    std::string error;
    if (!center.loadMessages(error)) {
        session.showError("CorvaneWorkCenter", error);
        return 1;
    }
    if (!settings.noServer && !logIn(center, settings)) return 0;
    WorkCenter::OpenRequest request;
    request.programId = settings.program;
    for (char& c : request.programId) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (center.open(request, error) != 0) {
        session.showError("CorvaneWorkCenter", corvane::gbkToUtf8(error));
        return 1;
    }
    int code = session.run([&] {
        center.processMessages();
        return center.openCount() > 0;
    });
    center.closeAll();
    return failed && code == 0 ? 1 : code;
}
#else
int runWindows(const Settings&) {
    std::cerr << "CorvaneWorkCenter: this build has no window system support; use --script FILE\n";
    return 2;
}
#endif

}  // namespace

int main(int argc, char** argv) {
    const corvane::lang::CodePage950Extension codePage950Extension;
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    std::optional<Settings> settings = parseCommandLine(args, error);
    if (!settings) {
        std::cerr << "CorvaneWorkCenter: " << error << '\n' << usageText();
        return 2;
    }
    if (settings->help) {
        std::cout << usageText();
        return 0;
    }
    if (!completeSettings(*settings, error) || !readPassword(*settings, error)) {
        std::cerr << "CorvaneWorkCenter: " << error << '\n';
        return 2;
    }
#ifdef CORVANE_WITH_QT
    corvane::qt::textCodePage() = settings->textCodePage;
#endif
    if (settings->script) return runScript(*settings);
    return runWindows(*settings);
}
