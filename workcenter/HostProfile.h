#pragma once

// The few client-profile values the work centre needs, read from the
// installation's client profile (TessaroC.ini, found through the registry
// as the programs find it). Without an installation every value keeps the
// host's own default; a profile without a key gives the profile's default.

#include <string>

namespace corvane::workcenter {

struct HostProfile {
    std::string langType = "CHS";             // "Client Components" / "LangType"
    std::string serverAddress = "127.0.0.1";  // "Server Information" / "ComputerName", first host
    int serverPort = 211;                     // "Server Information" / "ServerPort"
    int textCodePage = 936;                   // the programs' texts: 950 for a BIG5 interface

    void load();
};

// The interface code page of a language: CHS 936, CHT 950, ENG 437.
const char* codePageOfLanguage(const std::string& language);

}  // namespace corvane::workcenter
