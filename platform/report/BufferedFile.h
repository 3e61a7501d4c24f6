#pragma once

// A file written front to back through a buffer, with patches at earlier
// offsets and copies out of another such file. A named file that is
// destroyed before close() is removed, so an interrupted export leaves no
// half-written file behind; a scratch file has no name at all.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace corvane::report {

class BufferedFile {
public:
    struct Scratch {};

    // Creates (or truncates) the file at nativePath; displayName (GBK)
    // names it in messages. Raises EXlsCreateError.
    BufferedFile(const std::string& nativePath, std::string displayName);
    // An unnamed scratch file in nativeFolder. Raises EXlsCreateError.
    BufferedFile(Scratch, const std::string& nativeFolder, std::string displayName);
    ~BufferedFile();
    BufferedFile(const BufferedFile&) = delete;
    BufferedFile& operator=(const BufferedFile&) = delete;

    void append(const void* data, std::size_t size) {
        if (size > buffer_.size() - used_) {
            appendLarge(data, size);
            return;
        }
        std::memcpy(buffer_.data() + used_, data, size);
        used_ += size;
    }
    void append(std::string_view bytes) { append(bytes.data(), bytes.size()); }
    void appendZeros(std::size_t count);

    // Bytes written so far, buffered ones included.
    std::uint64_t size() const { return flushed_ + used_; }

    // Overwrites bytes written earlier.
    void writeAt(std::uint64_t offset, std::string_view bytes);
    // Appends the first length bytes of source.
    void appendFrom(BufferedFile& source, std::uint64_t length);

    // Writes what is buffered and closes; the file stays.
    void close();

private:
    void appendLarge(const void* data, std::size_t size);
    void flush();
    void writeFully(const char* data, std::size_t size, std::uint64_t offset);
    [[noreturn]] void fail(const char* what) const;

    int fd_ = -1;
    std::string nativePath_;  // empty for a scratch file
    std::string displayName_;
    std::vector<char> buffer_;
    std::size_t used_ = 0;
    std::uint64_t flushed_ = 0;
};

}  // namespace corvane::report
