/*
 * Implements the server's text helpers: the local time stamp, byte counts in code page 936 and
 * comma-list splitting.
 */
#include "appserver/ServerText.h"

#include <cctype>
#include <ctime>

#include "platform/core/AsciiText.h"

namespace corvane::appserver {

std::string serverDateTime() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r writes into the caller's struct, so concurrent calls from connection threads
    // share no buffer.
    localtime_r(&now, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d %H:%M:%S", &local);
    return buffer;
}

std::size_t gbkLength(std::string_view utf8) { return utf16ToCodePage(utf8ToUtf16(utf8), 936).size(); }

std::vector<std::string> splitCommaList(std::string_view text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    // The <= lets an empty text run once. "a, ,b," gives a and b; the blank and the trailing items
    // are skipped.
    while (start <= text.size()) {
        std::size_t comma = text.find(',', start);
        std::string item =
            trimmedCopy(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        if (!item.empty()) items.push_back(item);
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return items;
}

std::vector<std::string> keyColumnNames(std::string_view list) {
    std::vector<std::string> names = splitCommaList(list);
    for (std::string& name : names)
        if (std::size_t dot = name.rfind('.'); dot != std::string::npos) name.erase(0, dot + 1);
    std::erase_if(names, [](const std::string& name) { return name.empty(); });
    return names;
}

}  // namespace corvane::appserver
