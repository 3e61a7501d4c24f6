/*
 * Shared test helpers: a gtest printer for Variant, a GBK-to-UTF-8 wrapper, RAII holders for a
 * temporary folder, an environment variable and a registry file, and small file and shell
 * utilities. ScopedRegistry combines two of the holders. Its TempDir member is built first and the
 * file is written into it, and only then does ScopedEnv point TESSARO_REGISTRY at that file.
 * Destruction runs in reverse, so the variable is restored before the folder is removed.
 */
#include "tests/support/TestSupport.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/core/CodePage.h"

namespace corvane {

// Prints value.deref() rather than value itself. Narrow strings are GBK and are converted so
// failure messages read as UTF-8. Arrays print their bounds, then their elements recursively; for
// example, a one-dimensional array 0..1 holding "a" and "b" prints Array[0..1]{String("a"),
// String("b")}.
void PrintTo(const Variant& value, std::ostream* out) {
    const Variant& v = value.deref();
    switch (v.type()) {
        case VarType::Empty:
            *out << "Empty";
            return;
        case VarType::Null:
            *out << "Null";
            return;
        case VarType::String:
            *out << "String(\"" << gbkToUtf8(v.asString()) << "\")";
            return;
        case VarType::WideString:
            *out << "WideString(\"" << utf16ToUtf8(v.asWide()) << "\")";
            return;
        case VarType::Dispatch:
            *out << "Dispatch";
            return;
        case VarType::Array: {
            *out << "Array[";
            // Dimensions are counted from 1, and the bounds of several dimensions are joined by
            // commas.
            for (int d = 1; d <= v.dimCount(); ++d)
                *out << (d > 1 ? "," : "") << v.lowBound(d) << ".." << v.highBound(d);
            *out << "]{";
            bool first = true;
            for (const Variant& e : v.array().elements()) {
                *out << (first ? "" : ", ");
                PrintTo(e, out);
                first = false;
            }
            *out << "}";
            return;
        }
        // Every other type prints as its type name followed by its toString text.
        default:
            *out << varTypeName(v.type()) << "(" << gbkToUtf8(v.toString()) << ")";
            return;
    }
}

}  // namespace corvane

namespace corvane::test {

std::string utf8(std::string_view gbk) { return gbkToUtf8(gbk); }

// The name combines the process id with a random number in hex, so folders from concurrent
// processes, or several folders in one process, are unlikely to collide.
TempDir::TempDir() {
    std::random_device random;
    std::ostringstream name;
    name << "corvane-test-" << ::getpid() << "-" << std::hex << random();
    path_ = std::filesystem::temp_directory_path() / name.str();
    std::filesystem::create_directories(path_);
}

// The error_code overload keeps the destructor from throwing; a failed removal is ignored.
TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

// The old value is saved before it is changed so the destructor can put it back. A nullopt value
// unsets the variable instead of setting it.
ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) previous_ = old;
    if (value) ::setenv(name_.c_str(), value->c_str(), 1);
    else ::unsetenv(name_.c_str());
}

ScopedEnv::~ScopedEnv() {
    // Restores the saved value, or unsets the variable when it had none before.
    if (previous_) ::setenv(name_.c_str(), previous_->c_str(), 1);
    else ::unsetenv(name_.c_str());
}

namespace {
// Writes one section header for the Tessaro key, the caller's value lines, then any extra sections
// unchanged, and returns the file's path.
std::string writeRegistry(const TempDir& dir, std::string_view values, std::string_view moreSections) {
    auto file = dir / "registry.ini";
    std::ofstream(file) << "[HKEY_LOCAL_MACHINE\\Software\\QVX\\Tessaro]\n" << values << "\n" << moreSections << "\n";
    return file.string();
}
}  // namespace

ScopedRegistry::ScopedRegistry(std::string_view tessaroValues, std::string_view moreSections)
    : env_("TESSARO_REGISTRY", writeRegistry(dir_, tessaroValues, moreSections)) {}

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Reads standard output through popen. fgets returns at most 4095 bytes at a time, so a longer
// line is assembled across reads until its newline arrives. A final line without a newline is
// still kept. If popen fails, the result has no lines and exitCode -1.
CommandRun runCommand(const std::string& shellCommand) {
    CommandRun run;
    FILE* pipe = popen(shellCommand.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    std::string line;
    while (std::fgets(buffer, sizeof buffer, pipe)) {
        line += buffer;
        if (line.back() == '\n') {
            line.pop_back();
            run.lines.push_back(std::move(line));
            line.clear();
        }
    }
    if (!line.empty()) run.lines.push_back(line);
    int status = pclose(pipe);
    // Only a normal exit reports its status; a process ended by a signal gives -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    // Each single quote becomes '\'', which closes the quotes, adds an escaped quote and reopens
    // them; for example, it's becomes 'it'\''s'.
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::optional<std::string> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // Returns nullopt only when the file cannot be opened; an empty file gives an empty string.
    if (!in) return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

std::filesystem::path artefactPath(std::string_view fileName) {
    // CORVANE_TEST_ARTEFACTS is a compile-time definition. create_directories does nothing when
    // the folder already exists, so every call can make it safely.
    const std::filesystem::path folder(CORVANE_TEST_ARTEFACTS);
    std::filesystem::create_directories(folder);
    return folder / fileName;
}

}  // namespace corvane::test
