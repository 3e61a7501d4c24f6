/*
 * Keeps a list of "name=value" lines in which names are compared, ignoring ASCII case, with the
 * part before the first '='. The first matching line wins, and lines without '=' are kept but
 * never match. setText splits on CR, LF or CRLF and text joins every line with CRLF, so reading
 * and writing back normalizes line ends.
 */
#include "host/NameValueList.h"

#include "platform/core/AsciiText.h"

namespace corvane::host {

int NameValueList::indexOfName(std::string_view name) const {
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        std::string_view line = lines_[i];
        std::size_t eq = line.find('=');
        if (eq != std::string_view::npos && equalsIgnoringAsciiCase(line.substr(0, eq), name))
            return static_cast<int>(i);
    }
    return -1;
}

std::string NameValueList::value(std::string_view name) const {
    int index = indexOfName(name);
    if (index < 0) return {};
    const std::string& line = lines_[static_cast<std::size_t>(index)];
    // The value is everything after the first '=', so for the line "a=b=c" the name "a" gives
    // "b=c".
    return line.substr(line.find('=') + 1);
}

bool NameValueList::hasName(std::string_view name) const { return indexOfName(name) >= 0; }

void NameValueList::setValue(std::string_view name, std::string_view value) {
    int index = indexOfName(name);
    // An empty value removes the line instead of storing "name="; removing an absent name does
    // nothing.
    if (value.empty()) {
        if (index >= 0) lines_.erase(lines_.begin() + index);
        return;
    }
    std::string line = std::string(name) + "=" + std::string(value);
    // An existing line is replaced where it stands, with the name spelled as the caller gave it.
    if (index >= 0) lines_[static_cast<std::size_t>(index)] = std::move(line);
    else lines_.push_back(std::move(line));
}

void NameValueList::setText(std::string_view text) {
    lines_.clear();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        lines_.emplace_back(text.substr(start, end - start));
        // A CR followed directly by LF counts as one break; empty lines between breaks become
        // empty entries, but a final break adds no entry.
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
        start = end + 1;
    }
}

std::string NameValueList::text() const {
    std::string joined;
    for (const std::string& line : lines_) joined += line + "\r\n";
    return joined;
}

}  // namespace corvane::host
