/*
 * Hosts the loaded program modules and the login to the application server. Programs reach the
 * host through a dispatch object from buildHostObject, whose properties and methods capture this
 * and call back into WorkCenter on every access. open loads a module, gives its controller the
 * host object, event sink, dialog service and application, then runs Execute, SetRunMode and
 * SetParameter and shows its window; the last program in programs_ is the active one.
 * connectServer logs in at most once per login and keeps the ticket the host object publishes; the
 * destructor closes every program before logging out.
 */
#include "workcenter/WorkCenter.h"

#include "config/LibStrs.h"
#include "platform/com/DispatchObject.h"
#include "platform/com/RemoteDispatch.h"
#include "platform/core/CodePage.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/DialogService.h"
#include "workcenter/services/Chooser.h"
#include "workcenter/services/HostServices.h"

namespace corvane::workcenter {

using com::RemoteConnection;

using config::WriteAlertLog;

using com::arg;
using com::Args;

WorkCenter::WorkCenter(Settings settings, ui::DialogService& dialogs, Sink sink)
    : settings_(std::move(settings)),
      dialogs_(dialogs),
      sink_(std::move(sink)),
      chooser_(std::make_shared<ScriptedChooser>(picks_)) {
    endpoint_.address = settings_.serverAddress;
    // A port outside 1..65535 becomes 0, which connectServer reports as no configured server:
    // 70000 gives 0.
    endpoint_.port = static_cast<std::uint16_t>(
        settings_.serverPort > 0 && settings_.serverPort <= 65535 ? settings_.serverPort : 0);
    endpoint_.tls = settings_.serverTls;
    endpoint_.caFile = settings_.serverCaFile;
    // Built with no services of its own, so its service properties always fall back to services_.
    hostObject_ = buildHostObject({});
}

void WorkCenter::setChooser(std::shared_ptr<Chooser> chooser) { chooser_ = std::move(chooser); }

bool WorkCenter::connectServer() {
    // One attempt: a program asking again later (Connect) is not told
    // twice; a new login (setLogin) may try again.
    if (settings_.noServer || serverTried_) return hasServices();
    serverTried_ = true;
    loginRefused_ = false;
    // Uses the configured port as given, so the message names what the settings say even when the
    // endpoint holds 0.
    std::string where = settings_.serverAddress + ":" + std::to_string(settings_.serverPort);
    try {
        if (settings_.serverAddress.empty() || endpoint_.port == 0)
            throw EOleError("no application server is configured");
        // An existing login is kept; only the service objects are connected again.
        if (!loggedIn()) {
            auto connection = RemoteConnection::open(endpoint_);
            try {
                if (settings_.password.empty())
                    throw EOleError(
                        "no password was given (--password-file FILE, CORVANE_PASSWORD or the login dialog)");
                endpoint_.ticket = connection->login(settings_.userId, settings_.password, settings_.companyId);
            } catch (const std::exception& refused) {
                // A refused login is rethrown with the server and user named, and the outer catch
                // reports it.
                loginRefused_ = true;
                throw EOleError("the application server at " + where + " refused the login of " + settings_.userId +
                                ": " + refused.what());
            }
            // Once the ticket is held, the password is overwritten with zeros and cleared, so
            // logging in again needs setLogin.
            std::fill(settings_.password.begin(), settings_.password.end(), '\0');
            settings_.password.clear();
            loginConnection_ = std::move(connection);
        }
        HostServiceObjects objects = connectHostServices(endpoint_, chooser_);
        setServices({Variant(objects.validator), Variant(objects.lookupWindow), Variant(objects.gateway)});
        return true;
    } catch (const std::exception& error) {
        // Failures never propagate: the text goes to the alert log and to the sink as an ERROR
        // line in UTF-8, and the programs keep running without services.
        std::string text = std::string(error.what()) + "; the programs run without the host's services";
        WriteAlertLog("CorvaneWorkCenter", text);
        sink_("ERROR " + gbkToUtf8(text));
        return false;
    }
}

void WorkCenter::setLogin(std::string userId, std::string companyId, std::string password) {
    // Clearing serverTried_ lets the next connectServer try again; an existing login connection is
    // left as it is.
    serverTried_ = false;
    settings_.userId = std::move(userId);
    settings_.companyId = std::move(companyId);
    settings_.password = std::move(password);
}

WorkCenter::~WorkCenter() {
    // Programs close before the logout, so none is running once the ticket is ended; logout errors
    // are only logged because a destructor must not throw.
    closeAll();
    // The ticket ends with the host: nobody can present it afterwards.
    if (loginConnection_) {
        try {
            loginConnection_->logout();
        } catch (const std::exception& error) {
            WriteAlertLog("CorvaneWorkCenter", std::string("logging out failed: ") + error.what());
        }
    }
}

bool WorkCenter::loadMessages(std::string& error) {
    return messages_.load(MessageTable::fileFor(settings_.dataFolder, settings_.language), error);
}

DispatchRef WorkCenter::hostObjectFor(const std::string& programId) {
    // When logged in, each program gets a fresh host object with services connected for its own
    // id; if that fails it gets the shared host object and an ERROR line.
    if (!loggedIn()) return hostObject_;
    try {
        HostServiceObjects objects = connectHostServices(endpoint_, chooser_, programId);
        return buildHostObject({Variant(objects.validator), Variant(objects.lookupWindow), Variant(objects.gateway)});
    } catch (const std::exception& error) {
        std::string text = "the services for " + programId + " cannot be connected (" + error.what() + ")";
        WriteAlertLog("CorvaneWorkCenter", text);
        sink_("ERROR " + gbkToUtf8(text));
        return hostObject_;
    }
}

DispatchRef WorkCenter::buildHostObject(HostServices services) {
    auto host = std::make_shared<com::DispatchObject>("CorvaneWorkCenter.Manager");
    // Each property reads its value on every access, so a ticket obtained after the object was
    // built still shows.
    host->addProperty("DependencyVersion", [this] { return Variant(settings_.dependencyVersion); });
    // Connect: a program that started the host object itself asks for the
    // services; a host already connected keeps its connection.
    host->addMethod("Connect", [this](Args) {
        if (!hasServices()) connectServer();
        return Variant();
    });
    // How the programs' own connections sign in (where the server is they
    // read from the installation's client profile).
    host->addProperty("ServerTicket", [this] { return Variant(endpoint_.ticket); });
    host->addProperty("ServerTls", [this] { return Variant(std::string(endpoint_.tls ? "1" : "0")); });
    host->addProperty("ServerCaFile", [this] { return Variant(endpoint_.caFile); });
    host->addMethod("GetMessage", [this](Args args) {
        return Variant(messages_.text(arg(args, 0).toString(), arg(args, 1).toString()));
    });
    host->addMethod("ExecWork", [this](Args args) {
        Variant result;
        std::int64_t status = execWork(arg(args, 0), arg(args, 1), arg(args, 2), result);
        // The result is written back only when the caller passed a fifth argument; the status is
        // always returned.
        if (args.size() > 4) args[4].assignThrough(result);
        return Variant(status);
    });
    host->addMethod("CallHelp", [this](Args args) {
        const Variant& topic = arg(args, 0);
        std::string line = "HELP";
        // A non-array topic prints a bare "HELP" line.
        if (topic.isArray())
            for (int i = topic.lowBound(); i <= topic.highBound(); ++i) line += " " + topic[i].toString();
        sink_(gbkToUtf8(line));
        return Variant();
    });
    // A program's own services, or (when it has none) the host's.
    auto own = std::make_shared<HostServices>(std::move(services));
    // A program's own set counts only when its validator is not empty; then all three services
    // come from it, else all three from services_ as it is at the time of the read.
    auto pick = [this, own](Variant HostServices::*member) {
        return own->validator.isEmpty() ? services_.*member : (*own).*member;
    };
    host->addProperty("Com_Validator", [pick] { return pick(&HostServices::validator); });
    host->addProperty("Com_F2Window", [pick] { return pick(&HostServices::lookupWindow); });
    host->addProperty("Com_Counter", [pick] { return pick(&HostServices::gateway); });
    return host;
}

Variant WorkCenter::startParamsOfLogin() const {
    // Same layout as the start parameters execWork builds: user, company, company database, 0 and
    // an empty text.
    return Variant::arrayOf({settings_.userId, settings_.companyId, settings_.companyDb, 0, ""});
}

int WorkCenter::open(const OpenRequest& request, std::string& error) {
    int status = 0;
    std::unique_ptr<ProgramModule> module =
        ProgramModule::load(settings_.moduleFolder, request.programId, status, error);
    // A module that fails to load returns its status and error and is not registered.
    if (!module) return status;
    host::TDLLBaseController& controller = module->controller();
    controller.HostObject = Variant(hostObjectFor(request.programId));
    controller.OnHostEvent = [this](std::int32_t code, host::TDLLBaseController&) {
        sink_("EVENT " + std::to_string(code));
    };
    controller.SetDialogService(&dialogs_);
    controller.SetApplication(application_);
    ProgramModule& program = *module;
    // Registered before Execute runs, so the starting program is already the active one; a failed
    // start removes it again by matching its controller.
    programs_.push_back(std::move(module));
    try {
        Variant params = request.startParams.isEmpty() ? startParamsOfLogin() : request.startParams;
        if (controller.Execute(params) != 0) {
            error = "program " + request.programId + " did not start";
            status = osInitFailed;
        } else if (controller.SetRunMode(request.runMode, request.flags, request.runModeValue) != 0) {
            error = "program " + request.programId + " refused run mode " + std::to_string(request.runMode);
            status = osInitFailed;
        } else if (!request.startParameter.isNullOrEmpty() &&
                   controller.SetParameter(Variant::arrayOf({Variant(), request.startParameter})) != 0) {
            error = "program " + request.programId + " refused the start parameter";
            status = osInitFailed;
        } else {
            showWindow(program);
        }
    } catch (const std::exception& failure) {
        error = failure.what();
        status = osInitFailed;
    }
    if (status != 0) {
        // A program that did not start goes away again.
        for (auto it = programs_.begin(); it != programs_.end(); ++it)
            if (&(*it)->controller() == &controller) {
                programs_.erase(it);
                break;
            }
        return status;
    }
    // Runs pending messages once so the new window settles and forms freed meanwhile are dropped.
    processMessages();
    return 0;
}

void WorkCenter::showWindow(ProgramModule& program) {
    // The window is recorded only when the active form changed across SetFormVisible; without an
    // application both are null and no window is set.
    ui::Form* before = application_ ? application_->activeForm() : nullptr;
    program.controller().SetFormVisible(-1);
    // The window the program has just shown is the one script commands reach.
    ui::Form* shown = application_ ? application_->activeForm() : nullptr;
    if (shown != before) program.setWindow(shown);
}

std::int64_t WorkCenter::execWork(const Variant& caller, const Variant& param, const Variant& options,
                                  Variant& result) {
    result = Variant();
    // The caller array needs user, company and program id from its low bound on; anything shorter
    // is osUnexpected.
    if (!caller.isArray() || caller.length() < 3) return osUnexpected;
    OpenRequest request;
    int low = caller.lowBound();
    request.programId = caller[low + 2].toString();
    request.startParams =
        Variant::arrayOf({caller[low].toString(), caller[low + 1].toString(), settings_.companyDb, 0, ""});
    if (options.isArray() && options.length() >= 1) {
        int mode = static_cast<int>(options[options.lowBound()].toInt());
        // Run mode 0 means 1: options {0} give run mode 1, {3, x, v} give run mode 3 with value v.
        request.runMode = mode == 0 ? 1 : mode;
        if (options.length() >= 3) request.runModeValue = options[options.lowBound() + 2];
    }
    request.startParameter = param;
    std::string error;
    int status = open(request, error);
    // The calling program shows the status to the person; the cause goes
    // to the alert log.
    if (status != 0) WriteAlertLog("CorvaneWorkCenter", error);
    return status;
}

ProgramModule* WorkCenter::active() { return programs_.empty() ? nullptr : programs_.back().get(); }

void WorkCenter::processMessages() {
    if (application_) application_->processMessages();
    // The application's messages run first, then each program's; forms freed meanwhile are removed
    // only after all have run.
    for (std::size_t i = 0; i < programs_.size(); ++i) programs_[i]->controller().ProcessMessages();
    for (auto it = programs_.begin(); it != programs_.end();) {
        if ((*it)->controller().IsFormFreed()) it = programs_.erase(it);
        else ++it;
    }
}

void WorkCenter::closeAll() {
    while (!programs_.empty()) programs_.pop_back();
}

}  // namespace corvane::workcenter
