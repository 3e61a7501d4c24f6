/*
 * Writes a file through a 256 KiB buffer using positioned writes: used_ counts the bytes held in
 * the buffer and flushed_ the bytes already in the file, so the end of the data is always flushed_
 * + used_. Data is added at the end with append, appendZeros, appendLarge or appendFrom. writeAt
 * patches bytes already written, after flushing so a later flush cannot overwrite the patch with
 * stale data. A named output file is kept only when close() succeeds; the destructor and a failed
 * close unlink it, while scratch files never have a name to remove. Errors throw EXlsCreateError
 * when opening fails and EXlsError when writing fails, each carrying the display name and the
 * system's error text.
 */
#include "platform/report/BufferedFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/report/XlsErrors.h"

namespace corvane::report {

namespace {

constexpr std::size_t kBufferBytes = 256 * 1024;

std::string reason(int error) { return std::strerror(error); }

// An unnamed file in folder: O_TMPFILE where the file system has it, else
// a named one that is unlinked at once.
int openScratch(const std::string& folder) {
    // O_TMPFILE opens the folder itself and makes a file with no name. When the file system
    // refuses it, a named file is made instead and unlinked while it stays open.
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    std::string pattern = folder + "/.xls-scratch-XXXXXX";
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(pattern.c_str());
    return fd;
}

}  // namespace

BufferedFile::BufferedFile(const std::string& nativePath, std::string displayName)
    : nativePath_(nativePath), displayName_(std::move(displayName)), buffer_(kBufferBytes) {
    // An existing file at the path is truncated.
    fd_ = ::open(nativePath.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) throw EXlsCreateError("Cannot create " + displayName_ + ": " + reason(errno));
}

// nativePath_ stays empty here, so neither the destructor nor close() ever unlinks a scratch file.
BufferedFile::BufferedFile(Scratch, const std::string& nativeFolder, std::string displayName)
    : displayName_(std::move(displayName)), buffer_(kBufferBytes) {
    fd_ = openScratch(nativeFolder);
    if (fd_ < 0) throw EXlsCreateError("Cannot create a scratch file for " + displayName_ + ": " + reason(errno));
}

// An fd still open means close() was never called or never succeeded, so the unfinished named
// output is removed.
BufferedFile::~BufferedFile() {
    if (fd_ < 0) return;
    ::close(fd_);
    if (!nativePath_.empty()) ::unlink(nativePath_.c_str());
}

void BufferedFile::appendZeros(std::size_t count) {
    static const char kZeros[4096] = {};
    // Writes in blocks of at most 4096 bytes; for example, 10000 zeros go out as 4096, 4096 and
    // 1808.
    while (count > 0) {
        std::size_t piece = std::min(count, sizeof kZeros);
        append(kZeros, piece);
        count -= piece;
    }
}

void BufferedFile::appendLarge(const void* data, std::size_t size) {
    // Flushing first keeps the byte order; afterwards the buffer is empty, so data smaller than
    // the buffer is simply copied into it, and anything else is written straight to the file at
    // flushed_.
    flush();
    if (size < buffer_.size()) {
        std::memcpy(buffer_.data(), data, size);
        used_ = size;
        return;
    }
    writeFully(static_cast<const char*>(data), size, flushed_);
    flushed_ += size;
}

void BufferedFile::writeAt(std::uint64_t offset, std::string_view bytes) {
    flush();
    writeFully(bytes.data(), bytes.size(), offset);
}

// Copies the first length bytes of source, read from its offset 0, through this file's own buffer.
// Each piece is flushed at once, so the buffer is empty again before the next read. A read
// interrupted by a signal is retried.
void BufferedFile::appendFrom(BufferedFile& source, std::uint64_t length) {
    source.flush();
    flush();
    std::uint64_t at = 0;
    while (at < length) {
        std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(length - at, buffer_.size()));
        ssize_t got = ::pread(source.fd_, buffer_.data(), piece, static_cast<off_t>(at));
        if (got < 0 && errno == EINTR) continue;
        // A read of zero bytes would loop forever, so it is reported as an I/O error.
        if (got == 0) errno = EIO;  // the scratch file is shorter than it should be
        if (got <= 0) source.fail("read");
        used_ = static_cast<std::size_t>(got);
        at += used_;
        flush();
    }
}

void BufferedFile::close() {
    flush();
    // fd_ is cleared before closing so the destructor cannot close the descriptor a second time,
    // even if close() fails and throws.
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        if (!nativePath_.empty()) ::unlink(nativePath_.c_str());
        throw EXlsError("Cannot write " + displayName_ + ": " + reason(errno));
    }
}

void BufferedFile::flush() {
    if (used_ == 0) return;
    writeFully(buffer_.data(), used_, flushed_);
    flushed_ += used_;
    used_ = 0;
}

// Loops until every byte is written, since pwrite may write less than asked. Interrupted calls are
// retried, and a zero-byte write is reported as an I/O error rather than retried.
void BufferedFile::writeFully(const char* data, std::size_t size, std::uint64_t offset) {
    while (size > 0) {
        ssize_t written = ::pwrite(fd_, data, size, static_cast<off_t>(offset));
        if (written < 0 && errno == EINTR) continue;
        if (written == 0) errno = EIO;
        if (written <= 0) fail("write");
        data += written;
        size -= static_cast<std::size_t>(written);
        offset += static_cast<std::uint64_t>(written);
    }
}

void BufferedFile::fail(const char* what) const {
    throw EXlsError(std::string("Cannot ") + what + " " + displayName_ + ": " + reason(errno));
}

}  // namespace corvane::report
