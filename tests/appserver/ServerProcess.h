#pragma once

// Starts the real appserver executable on a free loopback port with a
// database file of the test's own, and stops it (SIGTERM, or SIGKILL when
// asked) when the object goes.

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>

#include "platform/com/RemoteDispatch.h"

namespace corvane::test {

class ServerProcess {
public:
    // Starts `appserver --db databasePath --port 0` and waits (bounded) for
    // its LISTENING line. Raises std::runtime_error when it does not start.
    explicit ServerProcess(std::string databasePath, std::string extraArgs = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    std::uint16_t port() const { return port_; }
    // This server's endpoint signed in as a demo user (with the demo
    // password); each user logs in once, later calls reuse the ticket.
    ServerEndpoint endpoint(const std::string& user = "DS", const std::string& company = "DEMO");
    // The endpoint without a ticket: connections from it must log in.
    ServerEndpoint anonymousEndpoint() const;
    const std::string& databasePath() const { return databasePath_; }
    const std::string& logPath() const { return logPath_; }
    bool running() const;
    pid_t pid() const { return pid_; }
    void kill();       // SIGKILL and wait
    // SIGTERM and wait; returns once the process ended: true when SIGTERM
    // ended it, false when it had to be killed after 20 seconds.
    bool terminate();

private:
    void waitForExit();
    std::string databasePath_;
    std::string logPath_;
    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
    std::map<std::string, std::string> tickets_;
};

// The demo password of a demo user ("DS" -> "DS-demo").
std::string demoPassword(const std::string& user);

// The path of the appserver executable under test.
const char* appserverPath();

}  // namespace corvane::test
