/*
 * Maps module paths, which are GBK text in Windows form, onto the POSIX file system. Each function
 * passes its path through nativePath first, and names handed back are converted to GBK. Failures
 * of the file calls come back as false or an empty string through error codes and return values.
 */
#include "platform/os/FileSystem.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/core/CodePage.h"

namespace corvane::os {

std::string nativePath(std::string_view modulePath) {
    std::string path = gbkToUtf8(modulePath);
    for (char& c : path)
        if (c == '\\') c = '/';
    // Backslashes become slashes and a drive prefix is dropped, so "C:\data\a.txt" becomes
    // "/data/a.txt" and every drive maps to the one root.
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) path.erase(0, 2);
    return path;
}

std::string executableFolder() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // /proc/self/exe names the running executable; when it cannot be read, the folder is empty.
    if (ec) return {};
    return utf8ToGbk(exe.parent_path().string());
}

bool fileExists(std::string_view modulePath) {
    std::error_code ec;
    return std::filesystem::is_regular_file(std::filesystem::path(nativePath(modulePath)), ec);
}

bool directoryExists(std::string_view modulePath) {
    std::error_code ec;
    return std::filesystem::is_directory(std::filesystem::path(nativePath(modulePath)), ec);
}

bool readWholeFile(std::string_view modulePath, std::string& bytes) {
    std::ifstream in(nativePath(modulePath), std::ios::binary);
    // bytes is left unchanged on any failure.
    if (!in) return false;
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) return false;
    bytes = std::move(content).str();
    return true;
}

bool forceDirectories(std::string_view modulePath) {
    std::error_code ec;
    std::filesystem::path path(nativePath(modulePath));
    std::filesystem::create_directories(path, ec);
    // create_directories reports no error for a folder that already exists, so success is judged
    // by the folder being there afterwards; an existing file of that name gives false.
    return !ec && std::filesystem::is_directory(path, ec);
}

bool appendToFile(std::string_view modulePath, std::string_view bytes) {
    int fd = ::open(nativePath(modulePath).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = true;
    // write may take only part of the bytes or be interrupted, so the loop resends the rest and
    // retries on EINTR. A failed close also yields false.
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return ::close(fd) == 0 && ok;
}

bool writeWholeFile(std::string_view modulePath, std::string_view bytes) {
    // The bytes go to a ".partial" file beside the target, which is then renamed over it, so the
    // target is replaced only once the whole file is written. On any failure the partial file is
    // removed.
    std::filesystem::path target(nativePath(modulePath));
    std::filesystem::path partial = target;
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(partial, ignored);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(partial, target, ec);
    if (!ec) return true;
    std::error_code ignored;
    std::filesystem::remove(partial, ignored);
    return false;
}

std::string currentUserName() {
    // The effective user's account name comes first, with USER as the fallback; when neither is
    // found the name is empty.
    if (const passwd* pw = ::getpwuid(::geteuid())) return utf8ToGbk(pw->pw_name);
    const char* user = std::getenv("USER");
    return user ? utf8ToGbk(user) : std::string();
}

std::string tempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp, and the result always ends in '/'.
    std::string folder = tmp && *tmp ? tmp : "/tmp";
    if (folder.back() != '/') folder += '/';
    return utf8ToGbk(folder);
}

}  // namespace corvane::os
