#pragma once

// The work centre's command line. What it leaves open comes from the
// installation's client profile (TessaroC.ini through the registry).
//
//   CorvaneWorkCenter [--user ID] [--company ID] [--company-db NAME]
//                     [--password-file FILE]
//                     [--modules FOLDER] [--language CHS|CHT|ENG]
//                     [--data FOLDER] [--dependency-version N]
//                     [--server ADDRESS:PORT | --no-server] [--server-ca FILE] [--server-tls]
//                     [--script FILE|-] [PROGRAM]
//
// The password never comes from the command line (others could read it
// there): from the first line of --password-file, else from the
// environment variable CORVANE_PASSWORD, else a person types it into the
// login dialog.

#include <optional>
#include <string>
#include <vector>

namespace corvane::workcenter {

struct Settings {
    std::string userId = "QV";
    std::string companyId = "PRTest65";
    std::string companyDb = "PRTest65";
    std::string moduleFolder;           // where <PROGRAM>C.so files are; default: next to the executable
    std::string language;               // CHS, CHT or ENG; default from the client profile, else CHS
    int textCodePage = 936;             // the programs' texts: 950 for a BIG5 interface
    std::string dataFolder;             // holds messages/ and Glyphs/; default: the build's data folder
    std::string serverAddress;          // the application server: --server, else the profile
    int serverPort = 0;                 // 0: not given on the command line
    bool noServer = false;              // --no-server: run without the host's services
    std::string passwordFile;           // --password-file: its first line is the password
    std::string password;               // never from the command line; see above
    std::string serverCaFile;           // --server-ca: certificates trusted for the server's (TLS)
    bool serverTls = false;             // --server-tls: TLS on loopback too (off loopback always)
    long dependencyVersion = 8000;      // what the host object reports (tests change it)
    std::optional<std::string> script;  // script file, "-" for standard input
    std::string program;                // program to open at start in GUI mode
    bool help = false;
};

// Parses argv; on a bad command line returns nullopt and sets error.
std::optional<Settings> parseCommandLine(const std::vector<std::string>& args, std::string& error);

// The password of the settings' --password-file (its first line), else of
// CORVANE_PASSWORD; false with error when the file cannot be read, true
// with an empty password when neither is given.
bool readPassword(Settings& settings, std::string& error);

std::string usageText();

}  // namespace corvane::workcenter
