#pragma once

// The installation's configuration: where the installation lives (registry
// key "Software\QVX\Tessaro"), which profile applies (one shared, or one
// per user), and the settings of the client profile "TessaroC.ini"
// (TTessaroIniC) or the server profile "TessaroS.ini" (TTessaroIniS).
// Whoever needs a setting creates a profile object, reads its fields and
// drops it; the object reads everything once, in its constructor, and
// never writes anything back. Paths are module paths (GBK, Windows
// notation); ErrorCode tells what failed, as a message code ("E;000015").

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Variant.h"

namespace corvane::config {

inline constexpr const char* kTessaroRegistryKey = "Software\\QVX\\Tessaro";
// The registry key, or its installation folder, is missing.
inline constexpr const char* kErrorNoInstallation = "E;000015";
// The client profile names no application server.
inline constexpr const char* kErrorNoServer = "E;000016";

// A folder against a root: a folder with a drive ("C:"), a network share
// ("\\host\share") or the file system's root ("/") stays as it is; one
// that begins with "\" is taken below root without that "\"; any other
// is taken below root.
std::string ResolvePath(std::string_view folder, std::string_view root);

// The code pages' conversion modes. Interface: 2 when it is BIG5; 4 when it
// is GB on a BIG5 system; else 0. Database: 2 for a BIG5 interface over a
// GB database, 1 for a GB interface over a BIG5 database, else 0.
std::uint8_t uiConvertModeOf(std::string_view uiCodePage, std::string_view sysCodePage);
std::uint8_t dbConvertModeOf(std::string_view uiCodePage, std::string_view dbCodePage);

// The interface code page the host chose for this process (from its
// --language), which wins over the client profile's "UICodePage"; "" when
// it chose none. It lives in the process environment so that every binary
// of the process (the host and each program module) sees the same value.
std::string hostInterfaceCodePage();
void setHostInterfaceCodePage(std::string_view codePage);

// What both profiles hold.
class TTessaroIni {
public:
    virtual ~TTessaroIni() = default;
    TTessaroIni(const TTessaroIni&) = delete;
    TTessaroIni& operator=(const TTessaroIni&) = delete;

    std::string RootPath;
    std::string ProfilePath;
    std::string ProfileType = "0";
    std::string ProfileName = "Default";
    std::string UICodePage = "936";
    std::string DBCodePage = "936";
    std::string SysCodePage;
    std::uint8_t UIConvertMode = 0;
    std::uint8_t DBConvertMode = 0;
    bool SupportCallBack = false;
    std::string IniFileName;
    std::string ErrorCode;
    std::vector<std::string> WorkDLLPaths;
    std::string Version;

protected:
    TTessaroIni() = default;

    // The steps both share; false when nothing more can be read (ErrorCode
    // tells why). The registry value names the root, fileName the profile.
    bool locateProfile(const char* rootValueName, const char* fileName);
    void computeConvertModes();
    // Replaces each "name=value" line by its folder resolved against the
    // root; without lines, the one default package folder.
    void resolveWorkDLLPaths(std::vector<std::string> lines, const char* defaultPackage);
};

// The client profile: "ClientPath" and "TessaroC.ini".
class TTessaroIniC : public TTessaroIni {
public:
    TTessaroIniC();

    std::string LangType;
    std::string CreateGifBeforeSendEF;
    // [0, i] host name, [1, i] port (the same for every host).
    Variant ServerList;
    std::array<std::string, 4> TaskMessageSettings;

private:
    bool LoadProfile();
    bool readServerList(const std::string& computerNames, int port);
};

// The first host of a loaded client profile's host list and its port;
// false when the profile could not be read or names no server.
bool firstServerOf(const TTessaroIniC& profile, std::string& address, int& port);

// The server profile: "ServerPath" and "TessaroS.ini".
class TTessaroIniS : public TTessaroIni {
public:
    TTessaroIniS();

    // [0..3, 0..7]: main database, temporary database, password control,
    // EDI database settings.
    Variant DBESettings;
    std::string SystemControlAddress;
    std::string OtherSystemControlAddress;
    int DBKind = 0;  // 1 Oracle, 2 DB2, 0 any other

private:
    bool LoadProfile();
};

}  // namespace corvane::config
