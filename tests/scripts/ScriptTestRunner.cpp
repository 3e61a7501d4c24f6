// Runs one .test file against the real work-centre host and application
// server: starts the server on a fresh database of its own, runs the host
// in script mode for every record (in a work folder of its own, so that
// relative paths in the script land there) and reports the first line that
// differs, with its line number in the .test file.
//
//   script_test_runner --host CorvaneWorkCenter --module XC.so [--module ...] FILE.test

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "tests/appserver/ServerProcess.h"
#include "tests/scripts/OutputComparison.h"
#include "tests/scripts/ScriptTestFile.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using namespace corvane::test;

namespace {

struct RunnerOptions {
    std::string host;
    std::vector<std::string> modules;
    std::string testFile;
};

std::optional<RunnerOptions> parseArguments(int argc, char** argv) {
    RunnerOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        if ((argument == "--host" || argument == "--module") && i + 1 < argc) {
            (argument == "--host" ? options.host : options.modules.emplace_back()) = argv[++i];
        } else if (options.testFile.empty() && argument.rfind("--", 0) != 0) {
            options.testFile = argument;
        } else {
            return std::nullopt;
        }
    }
    if (options.host.empty() || options.testFile.empty()) return std::nullopt;
    options.host = fs::absolute(options.host).string();  // the host runs in a folder of its own
    return options;
}

// A loopback port that refuses every connection: bound, never listening,
// and held for the runner's life so that no one else takes it.
class RefusingPort {
public:
    RefusingPort() : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            throw std::runtime_error("cannot reserve a loopback port");
        port_ = ntohs(address.sin_port);
    }
    ~RefusingPort() {
        if (socket_ >= 0) ::close(socket_);
    }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    std::uint16_t port() const { return port_; }

private:
    int socket_;
    std::uint16_t port_ = 0;
};

// Everything the records of one file share: the folders, the server, the
// installation whose client profile names that server (the programs find
// their own server objects there) and the host's fixed options.
class FileRun {
public:
    explicit FileRun(const RunnerOptions& options)
        : options_(options), server_((dir_ / "test.db").string()), registry_(installation()) {
        fs::create_directories(dir_ / "modules");
        for (const std::string& module : options.modules)
            fs::create_symlink(fs::absolute(module), dir_ / "modules" / fs::path(module).filename());
    }

    // Runs the host for one record; what it printed and its exit status.
    CommandRun run(const ScriptTestRecord& record, int index) {
        fs::path work = dir_ / ("record" + std::to_string(index));
        fs::create_directories(work);
        writeFile(work / "record.script", record.script);
        std::string command =
            "cd " + shellQuoted(work.string()) + " && exec " + shellQuoted(options_.host) + " --modules " +
            shellQuoted((dir_ / "modules").string()) + " --user DS --company DEMO --company-db DEMO --password-file " +
            shellQuoted(passwordFile(signedInUser(record.hostOptions))) + " --server " + address(server_.port());
        bool fromStandardInput = false;
        for (std::size_t i = 0; i < record.hostOptions.size(); ++i) {
            if (record.hostOptions[i] == "--script" && i + 1 < record.hostOptions.size() &&
                record.hostOptions[i + 1] == "-") {
                fromStandardInput = true;
                ++i;
                continue;
            }
            command += " " + shellQuoted(substituted(record.hostOptions[i]));
        }
        command += fromStandardInput ? " --script - < record.script" : " --script record.script";
        return runCommand(command);
    }

private:
    static std::string address(std::uint16_t port) { return "127.0.0.1:" + std::to_string(port); }

    // The user whose demo password the host gets unless the record names a
    // password file of its own: the record's --user, else DS.
    static std::string signedInUser(const std::vector<std::string>& options) {
        std::string user = "DS";
        for (std::size_t i = 0; i + 1 < options.size(); ++i)
            if (options[i] == "--user") user = options[i + 1];
        return user;
    }

    // Writes the client profile; the registry's values that name the folder.
    std::string installation() const {
        fs::create_directories(dir_ / "install");
        writeFile(dir_ / "install" / "TessaroC.ini",
                  "[Server Information]\r\nComputerName=127.0.0.1\r\nServerPort=" + std::to_string(server_.port()) +
                      "\r\n[Client Components]\r\nLangType=CHS\r\n");
        return "ClientPath=" + (dir_ / "install").string();
    }

    std::string substituted(const std::string& option) const {
        if (option == "${UNREACHABLE_SERVER}") return address(refusing_.port());
        const std::string passwordOf = "${PASSWORD_FILE:";
        if (option.rfind(passwordOf, 0) == 0 && option.back() == '}')
            return passwordFile(option.substr(passwordOf.size(), option.size() - passwordOf.size() - 1));
        return option;
    }

    // A file holding the demo password of a demo user.
    std::string passwordFile(const std::string& user) const {
        fs::path file = dir_ / (user + ".password");
        if (!fs::exists(file)) writeFile(file, demoPassword(user) + "\n");
        return file.string();
    }

    const RunnerOptions& options_;
    TempDir dir_;
    ServerProcess server_;
    ScopedRegistry registry_;
    RefusingPort refusing_;
};

// The host's exit status must say whether it printed an ERROR line.
std::optional<Difference> exitStatusDifference(const ScriptTestRecord& record, const CommandRun& run) {
    bool printedError = false;
    for (const std::string& line : run.lines) printedError = printedError || line.rfind("ERROR", 0) == 0;
    if (run.exitCode < 0) return Difference{record.lineNumber, "the host did not exit normally"};
    if (printedError && run.exitCode == 0)
        return Difference{record.lineNumber, "the host printed an ERROR line but exited with status 0"};
    if (!printedError && run.exitCode != 0)
        return Difference{record.lineNumber, "the host exited with status " + std::to_string(run.exitCode) +
                                                 " without printing an ERROR line"};
    return std::nullopt;
}

void report(const std::string& file, const ScriptTestRecord& record, const Difference& difference,
            const CommandRun& run) {
    std::cout << file << ":" << difference.lineNumber << ": " << difference.message << "\n"
              << "The host printed for the record at line " << record.lineNumber << " (exit status " << run.exitCode
              << "):\n";
    for (const std::string& line : run.lines) std::cout << "    " << line << "\n";
}

int runFile(const RunnerOptions& options) {
    std::ifstream in(options.testFile);
    if (!in) {
        std::cout << options.testFile << ": cannot read the file\n";
        return 2;
    }
    std::vector<ScriptTestRecord> records;
    try {
        records = parseScriptTest(in);
    } catch (const ScriptTestSyntaxError& error) {
        std::cout << options.testFile << ":" << error.lineNumber() << ": " << error.what() << "\n";
        return 2;
    }
    FileRun files(options);
    for (std::size_t i = 0; i < records.size(); ++i) {
        CommandRun run = files.run(records[i], static_cast<int>(i + 1));
        std::optional<Difference> difference = firstDifference(records[i], run.lines);
        if (!difference) difference = exitStatusDifference(records[i], run);
        if (difference) {
            report(options.testFile, records[i], *difference, run);
            return 1;
        }
    }
    std::cout << options.testFile << ": " << records.size() << " records passed\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<RunnerOptions> options = parseArguments(argc, argv);
    if (!options) {
        std::cerr << "usage: script_test_runner --host PATH [--module FILE]... FILE.test\n";
        return 2;
    }
    // Screenshots draw offscreen; the host never needs a display here.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    try {
        return runFile(*options);
    } catch (const std::exception& error) {
        std::cout << options->testFile << ": " << error.what() << "\n";
        return 2;
    }
}
