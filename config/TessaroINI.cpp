/*
 * Loads the client and server profiles: where the installation lives, which ini file to read, and
 * the settings in it, including database code pages and the conversion modes derived from them.
 * Both profile kinds start with locateProfile, which resets every shared field to its default,
 * finds the installation folder in the registry and picks a per-user or shared ini file. Each
 * LoadProfile then reads its own sections, recomputes the conversion modes and resolves the work
 * DLL folders against the installation folder. The client constructor afterwards lets a code page
 * set in the environment override the profile's. Failures are reported in ErrorCode, not raised.
 */
#include "config/TessaroINI.h"

#include <cctype>
#include <cstdlib>

#include "config/IniFile.h"
#include "config/LibStrs.h"
#include "config/LibSys.h"
#include "platform/core/AsciiText.h"
#include "platform/os/FileSystem.h"
#include "platform/os/Registry.h"
#include "platform/os/SystemCodePage.h"

namespace corvane::config {

using os::currentUserName;
using os::fileExists;
using os::kLocalMachine;
using os::RegistryKey;
using os::systemCodePage;

namespace {

// Environment variable through which the host process chooses the client interface code page; read
// in the client constructor.
constexpr const char* kHostCodePageVariable = "TESSARO_UI_CODEPAGE";

bool endsWithSeparator(std::string_view path) { return !path.empty() && (path.back() == '\\' || path.back() == '/'); }

std::string withSeparator(std::string path) {
    if (!endsWithSeparator(path)) path += '\\';
    return path;
}

// Counts a drive letter ("C:"), a UNC prefix or a leading slash as rooted; ResolvePath keeps such
// folders as they are.
bool hasRootPrefix(std::string_view folder) {
    if (folder.size() >= 2 && folder[1] == ':' && std::isalpha(static_cast<unsigned char>(folder[0]))) return true;
    if (folder.size() >= 2 && folder[0] == '\\' && folder[1] == '\\') return true;  // \\host\share
    return !folder.empty() && folder[0] == '/';
}

bool isYes(std::string_view value) {
    std::string upper = upperAscii(value);
    return upper == "1" || upper == "Y" || upper == "YES" || upper == "TRUE";
}

}  // namespace

// A lone leading backslash means relative to root, not to the current drive: "\Pkg\" with root
// "C:\App\" gives "C:\App\Pkg\". Root is expected to end with a separator, as RootPath does after
// locateProfile.
std::string ResolvePath(std::string_view folder, std::string_view root) {
    if (hasRootPrefix(folder)) return std::string(folder);
    if (!folder.empty() && folder.front() == '\\') return std::string(root) + std::string(folder.substr(1));
    return std::string(root) + std::string(folder);
}

// UI code page 950 gives mode 2 on any system; 936 gives 4 only on a 950 system; every other
// pairing, equal pages included, gives 0.
std::uint8_t uiConvertModeOf(std::string_view uiCodePage, std::string_view sysCodePage) {
    if (uiCodePage == "950") return 2;
    if (uiCodePage == "936" && sysCodePage == "950") return 4;
    return 0;
}

// Nonzero only when the interface and database pages are 950 and 936 in either order: 950 over 936
// is 2, 936 over 950 is 1.
std::uint8_t dbConvertModeOf(std::string_view uiCodePage, std::string_view dbCodePage) {
    if (uiCodePage == "950" && dbCodePage == "936") return 2;
    if (uiCodePage == "936" && dbCodePage == "950") return 1;
    return 0;
}

std::string hostInterfaceCodePage() {
    const char* value = std::getenv(kHostCodePageVariable);
    // Unset gives "", which the client constructor takes as no choice; surrounding blanks are
    // trimmed.
    return value ? std::string(trimBlanks(value)) : std::string();
}

void setHostInterfaceCodePage(std::string_view codePage) {
    // An empty page removes the variable, so clients built afterwards keep the profile's page.
    if (codePage.empty()) ::unsetenv(kHostCodePageVariable);
    else ::setenv(kHostCodePageVariable, std::string(codePage).c_str(), 1);
}

// ------------------------------------------------------------ both profiles

void TTessaroIni::computeConvertModes() {
    // Both modes derive from the code page strings, so this must run after any of them changes.
    UIConvertMode = uiConvertModeOf(UICodePage, SysCodePage);
    DBConvertMode = dbConvertModeOf(UICodePage, DBCodePage);
}

bool TTessaroIni::locateProfile(const char* rootValueName, const char* fileName) {
    // Every field is reset first, so a failed or repeated load never leaves values from an earlier
    // profile.
    ErrorCode.clear();
    RootPath.clear();
    ProfilePath.clear();
    ProfileType = "0";
    ProfileName = "Default";
    UICodePage = DBCodePage = "936";
    SysCodePage = std::to_string(systemCodePage());
    // A system page other than 936 or 950 is recorded as "437"; the interface page defaults to the
    // system page while the database page stays 936.
    if (SysCodePage != "936" && SysCodePage != "950") SysCodePage = "437";
    UICodePage = SysCodePage;
    SupportCallBack = false;
    // Modes are computed here so they match the defaults even when the registry lookup fails
    // below.
    computeConvertModes();
    IniFileName.clear();

    auto key = RegistryKey::openReadOnly(kLocalMachine, kTessaroRegistryKey);
    if (!key) {
        ErrorCode = kErrorNoInstallation;
        return false;
    }
    RootPath = key->readString(rootValueName);
    ProfileType = key->readString("ProfileType");
    if (RootPath.empty()) {
        // An installation without its folder is as good as none.
        ErrorCode = kErrorNoInstallation;
        return false;
    }
    RootPath = withSeparator(RootPath);

    if (!ProfileType.empty() && ProfileType != "0") {
        ProfileName = currentUserName();
        ProfilePath = RootPath + "Profile\\" + ProfileName + "\\";
    } else {
        ProfilePath = RootPath;
    }
    IniFileName = ProfilePath + fileName;
    // A per-user folder without the ini file falls back to the shared one, and ProfilePath follows
    // it.
    if (!fileExists(IniFileName)) {
        ProfilePath = RootPath;
        IniFileName = RootPath + fileName;
    }
    return true;
}

void TTessaroIni::resolveWorkDLLPaths(std::vector<std::string> lines, const char* defaultPackage) {
    WorkDLLPaths.clear();
    if (lines.empty()) {
        // An empty section falls back to the default package folder under the installation folder.
        WorkDLLPaths.push_back(RootPath + defaultPackage);
        return;
    }
    // Only the text after the first '=' is used; without '=', find gives npos, npos + 1 wraps to 0
    // and the whole line is used. Each value gets a trailing separator and is resolved against
    // RootPath.
    for (const std::string& line : lines)
        WorkDLLPaths.push_back(ResolvePath(withSeparator(line.substr(line.find('=') + 1)), RootPath));
}

// ----------------------------------------------------------- client profile

TTessaroIniC::TTessaroIniC() {
    // The result is ignored; callers tell a failed load by ErrorCode.
    LoadProfile();
    // The host's choice holds with or without an installation.
    if (std::string chosen = hostInterfaceCodePage(); !chosen.empty()) {
        UICodePage = chosen;
        computeConvertModes();
    }
}

bool TTessaroIniC::LoadProfile() {
    if (!locateProfile("ClientPath", "TessaroC.ini")) return false;
    IniFile ini(IniFileName);
    LangType = ini.readString("Client Components", "LangType", "ENG");
    Version = ini.readString("ProductVersion", "Version", "");
    CreateGifBeforeSendEF = ini.readString("UserDefine", "CreateGifBeforeSendEF", "Y");
    UICodePage = ini.readString("CodePage", "UICodePage", SysCodePage);
    DBCodePage = ini.readString("CodePage", "DBCodePage", "936");
    SupportCallBack = isYes(ini.readString("Server Information", "SupportCallBack", "0"));
    std::string computerNames = ini.readString("Server Information", "ComputerName", "127.0.0.1");
    int port = ini.readInteger("Server Information", "ServerPort", 211);
    std::vector<std::string> dllLines = ini.readSectionValues("WorkDLLPath");
    // Until readServerList succeeds, WorkDLLPaths holds the raw section lines; they are resolved
    // only at the end.
    WorkDLLPaths = dllLines;
    const char* taskKeys[] = {"AutoCheckNewMsg", "CheckInterval", "PopupMsg", "LoginCheck"};
    const char* taskDefaults[] = {"1", "1", "1", "0"};
    // Key i is read with default i; keys and settings pair by position.
    for (std::size_t i = 0; i < TaskMessageSettings.size(); ++i)
        TaskMessageSettings[i] = ini.readString("TaskMessageCenter Setting", taskKeys[i], taskDefaults[i]);
    computeConvertModes();

    if (!readServerList(computerNames, port)) {
        ErrorCode = kErrorNoServer;
        return false;
    }
    resolveWorkDLLPaths(std::move(dllLines), "C_PKG\\");
    return true;
}

bool TTessaroIniC::readServerList(const std::string& computerNames, int port) {
    // Pieces are trimmed and empty ones skipped: "a; ;b;" names two hosts.
    std::vector<std::string> hosts;
    // "a; ;b;" splits into "a", "", "b" and "", of which the two nonblank pieces are kept; the
    // last piece, with end at npos, runs to the text's end because substr clamps its length.
    for (std::size_t start = 0;;) {
        std::size_t end = computerNames.find(';', start);
        std::string piece = TrimStr(std::string_view(computerNames).substr(start, end - start));
        if (!piece.empty()) hosts.push_back(std::move(piece));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // No host at all fails the load, and LoadProfile sets kErrorNoServer.
    if (hosts.empty()) return false;
    // Row 0 holds the hosts and row 1 the port, the same ServerPort for each; columns run 0 to n -
    // 1.
    ServerList = Variant::array2(0, 1, 0, static_cast<int>(hosts.size()) - 1);
    for (std::size_t i = 0; i < hosts.size(); ++i) {
        ServerList.at(0, static_cast<int>(i)) = hosts[i];
        ServerList.at(1, static_cast<int>(i)) = port;
    }
    return true;
}

bool firstServerOf(const TTessaroIniC& profile, std::string& address, int& port) {
    const Variant& hosts = profile.ServerList;
    // Fails when the load reported an error or the list is not a non-empty two-row array;
    // otherwise takes the first column by its low bound.
    if (!profile.ErrorCode.empty() || !hosts.isArray() || hosts.dimCount() != 2 || hosts.length(2) == 0) return false;
    address = hosts.at(0, hosts.lowBound(2)).toString();
    port = static_cast<int>(hosts.at(1, hosts.lowBound(2)).toInt());
    return true;
}

// ----------------------------------------------------------- server profile

TTessaroIniS::TTessaroIniS() { LoadProfile(); }

bool TTessaroIniS::LoadProfile() {
    if (!locateProfile("ServerPath", "TessaroS.ini")) return false;
    IniFile ini(IniFileName);
    Version = ini.readString("ProductVersion", "Version", "");
    UICodePage = ini.readString("CodePage", "UICodePage", SysCodePage);
    DBCodePage = ini.readString("CodePage", "DBCodePage", "936");

    constexpr const char* db = "DBE Setting";
    constexpr const char* control = "DBPasswordCtrl";
    // Rows 0 and 1 are the main and temporary databases, row 2 the password-control server and the
    // code order, row 3 the Ect connection.
    DBESettings = Variant::array2(0, 3, 0, 7);
    auto text = [&](int i, int j, const char* section, const char* key, const char* fallback) {
        DBESettings.at(i, j) = ini.readString(section, key, fallback);
    };
    auto number = [&](int i, int j, const char* section, const char* key, int fallback) {
        DBESettings.at(i, j) = ini.readInteger(section, key, fallback);
    };
    // The main and the temporary database: the same eight settings, each
    // under its own keys; the password (element 2) is stored scrambled.
    static const char* const kKeys[2][8] = {{"MainAlias", "MainUserName", "XXXXXX", "MainDBType", "MainDBName",
                                             "MainServerName", "MainConnectionTimeOut", "MainCommandTimeOut"},
                                            {"TempAlias", "TempUserName", "TempPassword", "TempDBType", "TempDBName",
                                             "TempDriverName", "TempConnectionTimeOut", "TempCommandTimeOut"}};
    // Defaults cover the six text settings only; elements 6 and 7 are the timeouts, read as
    // numbers with 300 and 3000.
    static const char* const kDefaults[2][6] = {{"Corvane", "sa", "", "MSSQL", "", ""},
                                                {"CorvaneTemp", "sa", "", "PARADOX", "", "PostgreSQL"}};
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 6; ++j) text(i, j, db, kKeys[i][j], kDefaults[i][j]);
        // An empty stored password stays empty, since DecodeSQLSa returns "" when no pair is read;
        // a malformed one becomes kPasswordErrorMarker and is reported in the generator log.
        DBESettings.at(i, 2) = DecodeSQLSa(DBESettings.at(i, 2).toString());
        number(i, 6, db, kKeys[i][6], 300);
        number(i, 7, db, kKeys[i][7], 3000);
    }
    DBESettings.at(2, 0) = TrimStr(ini.readString(control, "ComputerName", ""));
    number(2, 1, control, "ServerPort", 211);
    number(2, 2, control, "ClientSocketPort", 1024);
    // Read from the DBE Setting section though it sits in the password-control row.
    text(2, 3, db, "DataBaseCodeOrder", "Chinese_Taiwan_Stroke_BIN");
    text(3, 0, db, "EctAlias", "EDIDATA");
    text(3, 1, db, "EctUserName", "sa");
    text(3, 2, db, "EctPassword", "");  // kept as stored

    // Both control addresses fall back to the main database server when blank after trimming.
    const std::string mainServer = DBESettings.at(0, 5).toString();
    SystemControlAddress = TrimStr(ini.readString(db, "SystemControlAddress", ""));
    if (SystemControlAddress.empty()) SystemControlAddress = mainServer;
    OtherSystemControlAddress = TrimStr(ini.readString(db, "OtherSystemControlAddress", ""));
    if (OtherSystemControlAddress.empty()) OtherSystemControlAddress = mainServer;
    SupportCallBack = isYes(ini.readString(control, "SupportCallBack", "0"));
    resolveWorkDLLPaths(ini.readSectionValues("WorkDLLPath"), "S_PKG\\");
    std::string dbType = upperAscii(DBESettings.at(0, 3).toString());
    // Matched case-insensitively: ORACLE is 1, DB2 is 2, and anything else, MSSQL included, is 0.
    DBKind = dbType == "ORACLE" ? 1 : dbType == "DB2" ? 2 : 0;
    // Runs last, after the code pages above; the server constructor applies no environment
    // override.
    computeConvertModes();
    return true;
}

}  // namespace corvane::config
