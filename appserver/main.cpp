// appserver: the application server of the ERP client. One process serves
// many clients over TCP; see usageText() for the command line.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "appserver/PasswordHash.h"
#include "appserver/Server.h"

namespace {
corvane::appserver::Server* runningServer = nullptr;

void onSignal(int) {
    if (runningServer) runningServer->stop();
}

// Reads one line (the password) from standard input and prints the form
// in which CV_USERS.PASSWORD_HASH stores it.
int printPasswordHash() {
    std::string password;
    if (!std::getline(std::cin, password) || password.empty()) {
        std::cerr << "appserver: give the password on standard input\n";
        return 2;
    }
    std::cout << corvane::appserver::hashPassword(password) << std::endl;
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    using namespace corvane::appserver;
    if (argc == 2 && std::string(argv[1]) == "--hash-password") return printPasswordHash();
    ServerConfig config;
    try {
        config = parseCommandLine(argc, argv);
    } catch (const std::invalid_argument& e) {
        if (*e.what()) std::cerr << "appserver: " << e.what() << "\n";
        std::cerr << usageText();
        return *e.what() ? 2 : 0;
    }
    std::signal(SIGPIPE, SIG_IGN);
    try {
        Server server(config);
        server.start();
        if (config.schemaOnly) return 0;
        runningServer = &server;
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
        std::cout << "LISTENING " << config.address << " " << server.port() << std::endl;
        bool ended = server.run();
        runningServer = nullptr;
        // A connection that would not end must not keep the process alive:
        // the database stays consistent (WAL) whatever it was doing.
        if (!ended) std::_Exit(1);
    } catch (const std::exception& e) {
        std::cerr << "appserver: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
