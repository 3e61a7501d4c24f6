#pragma once

// Values under ASCII names that compare without regard to case, as
// programmatic ids and class names do: "CopIS01S.Class1" and
// "COPIS01S.CLASS1" are one entry.

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/core/AsciiText.h"

namespace corvane {

template <class Value>
class NameTable {
public:
    // Adds the value, replacing one under the same name.
    void set(std::string_view name, Value value) { values_.insert_or_assign(upperAscii(name), std::move(value)); }
    void erase(std::string_view name) { values_.erase(upperAscii(name)); }
    // The value under the name; null when there is none.
    const Value* find(std::string_view name) const {
        auto found = values_.find(upperAscii(name));
        return found == values_.end() ? nullptr : &found->second;
    }

private:
    std::unordered_map<std::string, Value> values_;
};

}  // namespace corvane
