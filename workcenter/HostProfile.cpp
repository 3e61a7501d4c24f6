/*
 * Fills HostProfile from the client profile. The code page is always set, to 950 only for a "950"
 * profile, while language and server keep their defaults when the profile has no root path.
 */
#include "workcenter/HostProfile.h"

#include "config/TessaroINI.h"

namespace corvane::workcenter {

using config::firstServerOf;
using config::TTessaroIniC;

void HostProfile::load() {
    TTessaroIniC profile;
    textCodePage = profile.UICodePage == "950" ? 950 : 936;
    if (profile.RootPath.empty()) return;  // no installation
    langType = profile.LangType;
    std::string address;
    int port = 0;
    // The server address and port change only together, and only when firstServerOf finds a
    // server.
    if (firstServerOf(profile, address, port)) {
        serverAddress = address;
        serverPort = port;
    }
}

const char* codePageOfLanguage(const std::string& language) {
    if (language == "CHT") return "950";
    if (language == "ENG") return "437";
    return "936";
}

}  // namespace corvane::workcenter
