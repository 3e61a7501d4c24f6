/*
 * Turns the argument list into Settings and then fills in the password. parseCommandLine walks the
 * arguments once; options that take a value read it through a small lambda that also moves the
 * index past it. A bad option, a missing or malformed value, a password on the command line or a
 * second program word stops parsing with nullopt and an error text. readPassword has to run after
 * parsing, because it reads the passwordFile that parsing sets.
 */
#include "workcenter/CommandLine.h"

#include <charconv>
#include <cstdlib>
#include <fstream>

namespace corvane::workcenter {

// The program word and the script file are the two ways to start; both appear here next to the
// options parseCommandLine accepts.
std::string usageText() {
    return "usage: CorvaneWorkCenter [--user ID] [--company ID] [--company-db NAME]\n"
           "                         [--password-file FILE]\n"
           "                         [--modules FOLDER] [--language CHS|CHT|ENG]\n"
           "                         [--data FOLDER] [--dependency-version N]\n"
           "                         [--server ADDRESS:PORT | --no-server] [--server-ca FILE] [--server-tls]\n"
           "                         [--script FILE|-] [PROGRAM]\n"
           "PROGRAM opens in a window (that needs a display); --script FILE runs the script's\n"
           "commands without one. The password comes from the first line of --password-file,\n"
           "else from CORVANE_PASSWORD, else from the login dialog (never from the command line).\n"
           "workcenter/README.md describes the options, the commands and the lines the script\n"
           "mode prints.\n";
}

namespace {

// "ADDRESS:PORT" -> the settings' server address and port.
bool parseServer(const std::string& text, Settings& settings) {
    // The last colon splits address from port, so an address with colons of its own keeps them:
    // "::1:211" gives address "::1" and port 211. A colon in column 0 means an empty address and
    // is refused.
    std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    int port = 0;
    const char* first = text.data() + colon + 1;
    const char* last = text.data() + text.size();
    auto [end, ec] = std::from_chars(first, last, port);
    // Every part must hold. "host:" fails on first == last, "host:21x" fails on end != last,
    // "host:70000" fails the range check, and "host:-1" parses to -1 and fails port < 1.
    if (ec != std::errc() || end != last || first == last || port < 1 || port > 65535) return false;
    // Settings change only on success, so a refused value leaves no half-set server.
    settings.serverAddress = text.substr(0, colon);
    settings.serverPort = port;
    return true;
}

}  // namespace

std::optional<Settings> parseCommandLine(const std::vector<std::string>& args, std::string& error) {
    Settings settings;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        // When a value exists, the lambda pre-increments i so the loop's own ++i lands on the next
        // option. For args {"--user"} it sets "--user needs a value" and returns null.
        auto value = [&]() -> const std::string* {
            if (i + 1 >= args.size()) {
                error = option + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        const std::string* v = nullptr;
        if (option == "--help" || option == "-h") {
            settings.help = true;
        } else if (option == "--no-server") {
            settings.noServer = true;
        } else if (option == "--server-tls") {
            settings.serverTls = true;
        } else if (option == "--password" || option.rfind("--password=", 0) == 0) {
            error = "the password is not taken from the command line: use --password-file FILE or CORVANE_PASSWORD";
            return std::nullopt;
        } else if (option == "--server") {
            if (!(v = value())) return std::nullopt;
            if (!parseServer(*v, settings)) {
                error = "--server needs ADDRESS:PORT (port 1 to 65535)";
                return std::nullopt;
            }
        } else if (option == "--user" || option == "--company" || option == "--company-db" || option == "--modules" ||
                   option == "--language" || option == "--data" || option == "--script" ||
                   option == "--dependency-version" || option == "--password-file" || option == "--server-ca") {
            // All options in this group read their value once here and then pick their field.
            if (!(v = value())) return std::nullopt;
            if (option == "--user") settings.userId = *v;
            else if (option == "--company") settings.companyId = *v;
            else if (option == "--company-db") settings.companyDb = *v;
            else if (option == "--modules") settings.moduleFolder = *v;
            else if (option == "--data") settings.dataFolder = *v;
            else if (option == "--script") settings.script = *v;
            else if (option == "--password-file") settings.passwordFile = *v;
            else if (option == "--server-ca") settings.serverCaFile = *v;
            else if (option == "--language") {
                if (*v != "CHS" && *v != "CHT" && *v != "ENG") {
                    error = "--language must be CHS, CHT or ENG";
                    return std::nullopt;
                }
                settings.language = *v;
            } else {
                // The whole value must be digits for the long field. "80a" fails on end, and an
                // empty value fails in from_chars.
                auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), settings.dependencyVersion);
                if (ec != std::errc() || end != v->data() + v->size()) {
                    error = "--dependency-version needs a number";
                    return std::nullopt;
                }
            }
        } else if (!option.empty() && option[0] == '-') {
            error = "unknown option " + option;
            return std::nullopt;
        } else if (settings.program.empty()) {
            settings.program = option;
        } else {
            error = "more than one program given";
            return std::nullopt;
        }
    }
    // This runs after the loop, so the Settings defaults count here; only an explicit empty value
    // such as --user "" fails.
    if (settings.userId.empty() || settings.companyId.empty() || settings.companyDb.empty()) {
        error = "user, company and company database must not be empty";
        return std::nullopt;
    }
    return settings;
}

// The file takes precedence over the environment. An unreadable file returns false, and with
// neither source the password is left unchanged and true is returned.
bool readPassword(Settings& settings, std::string& error) {
    if (!settings.passwordFile.empty()) {
        std::ifstream in(settings.passwordFile);
        if (!in) {
            error = "cannot read the password file " + settings.passwordFile;
            return false;
        }
        // Only the first line is read. An empty file yields an empty password and still returns
        // true.
        std::getline(in, settings.password);
        // This drops the carriage return left by CRLF line ends, so it does not become part of the
        // password.
        if (!settings.password.empty() && settings.password.back() == '\r') settings.password.pop_back();
        return true;
    }
    if (const char* fromEnvironment = std::getenv("CORVANE_PASSWORD")) settings.password = fromEnvironment;
    return true;
}

}  // namespace corvane::workcenter
