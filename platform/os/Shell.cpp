#include "platform/os/Shell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <string>

#include "platform/os/FileSystem.h"

extern char** environ;

namespace corvane::os {

bool ShellOpen(std::string_view modulePath) {
    std::string path = nativePath(modulePath);
    // A shell that starts the opener in the background and ends at once;
    // the path travels as an argument, never as shell text.
    std::string script = "xdg-open \"$1\" >/dev/null 2>&1 &";
    char* argv[] = {
        const_cast<char*>("sh"), const_cast<char*>("-c"), script.data(), const_cast<char*>("sh"), path.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, argv, environ) != 0) return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace corvane::os
