#pragma once

// The work centre: it logs in to the application server (the session
// ticket it receives signs in every further connection, its own and the
// modules'), lends a host object to every program it opens, with service
// objects that work for that program, and keeps the open programs (the
// last one opened is the active window). Output lines (EVENT, HELP, ...)
// go to the sink.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/com/RemoteDispatch.h"
#include "platform/core/Dispatch.h"
#include "workcenter/CommandLine.h"
#include "workcenter/MessageTable.h"
#include "workcenter/ProgramModule.h"

namespace corvane::workcenter {
class Chooser;
}

namespace corvane::ui {
class Application;
class DialogService;
}  // namespace corvane::ui

namespace corvane::workcenter {

// The service objects the host hands out (empty: not available).
struct HostServices {
    Variant validator;
    Variant lookupWindow;
    Variant gateway;
};

// ExecWork statuses beyond the loader's.
enum OpenStatus : int { osInitFailed = -6, osUnexpected = -7 };

class WorkCenter {
public:
    using Sink = std::function<void(const std::string& line)>;  // UTF-8 lines

    WorkCenter(Settings settings, ui::DialogService& dialogs, Sink sink);
    ~WorkCenter();
    WorkCenter(const WorkCenter&) = delete;
    WorkCenter& operator=(const WorkCenter&) = delete;

    // Loads the message texts; false with error when the file is unusable.
    bool loadMessages(std::string& error);
    void setServices(HostServices services) { services_ = std::move(services); }
    bool hasServices() const { return !services_.validator.isEmpty(); }
    // The application object handed to every program opened from now on
    // (its forms then belong to it); null keeps the programs headless.
    void setApplication(ui::Application* application) { application_ = application; }
    ui::Application* application() const { return application_; }
    // The pick list the lookup window shows (default: the script's queue).
    void setChooser(std::shared_ptr<Chooser> chooser);
    // Logs in to the application server of the settings with their user,
    // company and password, and connects the host's service objects there,
    // once. When the server cannot be reached or refuses the login it says
    // so (alert log and an ERROR line) and the services stay absent; false
    // then. The password is forgotten once used.
    bool connectServer();
    bool loggedIn() const { return !endpoint_.ticket.empty(); }
    // The server was reached but refused the last login.
    bool loginRefused() const { return loginRefused_; }
    // Who logs in next (from the login dialog); texts in UTF-8.
    void setLogin(std::string userId, std::string companyId, std::string password);

    // The host automation object ("CorvaneWorkCenter.Manager") of programs
    // opened without a login.
    DispatchRef hostObject() const { return hostObject_; }

    struct OpenRequest {
        std::string programId;
        int runMode = 1;
        int flags = 255;
        Variant runModeValue;
        Variant startParameter;  // given to SetParameter as element 1 when not empty
        Variant startParams;     // Execute's parameters; empty: the login's
    };
    // Opens a program and shows it; 0, or a negative status with error set.
    int open(const OpenRequest& request, std::string& error);

    // The active program, null when none is open.
    ProgramModule* active();
    std::size_t openCount() const { return programs_.size(); }
    // Runs the posted messages (the application's and the modules') and
    // drops programs whose window is gone.
    void processMessages();
    // Destroys every program, the last opened first.
    void closeAll();

    // Lookup rows queued by the script for the next lookup windows.
    std::deque<Variant>& pickQueue() { return picks_; }
    const Settings& settings() const { return settings_; }

private:
    DispatchRef buildHostObject(HostServices services);
    // The host object a program gets: with services that work for it
    // when the host is logged in.
    DispatchRef hostObjectFor(const std::string& programId);
    void showWindow(ProgramModule& program);
    std::int64_t execWork(const Variant& caller, const Variant& param, const Variant& options, Variant& result);
    Variant startParamsOfLogin() const;

    Settings settings_;
    ui::DialogService& dialogs_;
    Sink sink_;
    MessageTable messages_;
    HostServices services_;
    DispatchRef hostObject_;
    com::ServerEndpoint endpoint_;                            // with the login's ticket
    std::shared_ptr<com::RemoteConnection> loginConnection_;  // logs out when the host ends
    bool loginRefused_ = false;
    std::vector<std::unique_ptr<ProgramModule>> programs_;
    std::deque<Variant> picks_;
    std::shared_ptr<Chooser> chooser_;
    ui::Application* application_ = nullptr;
    bool serverTried_ = false;
};

}  // namespace corvane::workcenter
