#pragma once

// The translatable texts of the process's language files, by package (a
// class name) and key. The host lends one to its application; without one,
// or without an entry, the built-in text stands.

#include <string>
#include <string_view>

namespace corvane::ui {

class TextSource {
public:
    virtual ~TextSource() = default;
    // The entry's text in the interface's code page; builtIn (GBK) when
    // there is no entry, converted to the interface's code page.
    virtual std::string text(std::string_view package, std::string_view key, std::string_view builtIn) const = 0;
};

}  // namespace corvane::ui
