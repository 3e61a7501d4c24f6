/*
 * Dispatches a client's calls and property writes by name through two tables that a derived object
 * fills with addMethod() and addWritableProperty(), and turns client arguments into checked C++
 * values. Each helper first unwraps a by-reference argument with deref(), then rejects the wrong
 * shape with an EOleError that names the member and the argument, so the client sees which call
 * and which argument was wrong.
 */
#include "appserver/ServerObject.h"

#include <algorithm>
#include <cctype>

#include "platform/core/AsciiText.h"
#include "platform/core/CodePage.h"

namespace corvane::appserver {

Variant ServerObject::invoke(std::string_view name, std::span<Variant> args) {
    auto it = methods_.find(name);
    // The lookup ignores case, so "Open" and "OPEN" reach the same method; an unknown name becomes
    // an EOleError that names the class.
    if (it == methods_.end()) throw EOleError(className_ + " has no member " + std::string(name));
    return it->second(args);
}

void ServerObject::putProperty(std::string_view name, const Variant& value) {
    auto it = setters_.find(name);
    if (it == setters_.end()) throw EOleError(className_ + " has no writable property " + std::string(name));
    // The setter gets the dereferenced value, not the by-reference wrapper the client may have
    // passed.
    it->second(value.deref());
}

// Registering a name twice replaces the earlier method, since operator[] assigns over the existing
// entry.
void ServerObject::addMethod(std::string name, Method method) { methods_[std::move(name)] = std::move(method); }

void ServerObject::addWritableProperty(std::string name, std::function<void(const Variant&)> setter) {
    setters_[std::move(name)] = std::move(setter);
}

void ServerObject::expectArgs(std::string_view member, std::span<Variant> args, std::size_t min, std::size_t max) {
    if (args.size() < min || args.size() > max) {
        // With min 1, max 3 and 4 arguments the message reads "expects 1 to 3 arguments, got 4";
        // with min = max = 2 it reads "expects 2 arguments".
        std::string expected = min == max ? std::to_string(min) : std::to_string(min) + " to " + std::to_string(max);
        throw EOleError(std::string(member) + " expects " + expected + " arguments, got " +
                        std::to_string(args.size()));
    }
}

std::u16string ServerObject::text(std::string_view member, const Variant& arg, std::string_view what) {
    const Variant& v = arg.deref();
    // Null or Empty reads as an empty text rather than an error, so a text argument may be left
    // blank.
    if (v.isNullOrEmpty()) return {};
    if (v.isArray() || v.type() == VarType::Dispatch)
        throw EOleError(std::string(member) + ": " + std::string(what) + " must be a text");
    return v.toWide();
}

std::string ServerObject::utf8(std::string_view member, const Variant& arg, std::string_view what) {
    return utf16ToUtf8(text(member, arg, what));
}

std::string ServerObject::trimmed(std::string_view member, const Variant& arg, std::string_view what) {
    return trimmedCopy(utf8(member, arg, what));
}

std::string ServerObject::upperTrimmed(std::string_view member, const Variant& arg, std::string_view what) {
    return upperAscii(trimmed(member, arg, what));
}

std::int64_t ServerObject::integer(std::string_view member, const Variant& arg, std::string_view what) {
    const Variant& v = arg.deref();
    try {
        // Arrays and objects are refused before conversion; this and any Exception from toInt()
        // come out as one "must be a number" error.
        if (v.isArray() || v.type() == VarType::Dispatch) throw EConvertError("not a number");
        return v.toInt();
    } catch (const Exception&) {
        throw EOleError(std::string(member) + ": " + std::string(what) + " must be a number");
    }
}

std::vector<Variant> ServerObject::list(std::string_view member, const Variant& arg, std::string_view what,
                                        std::size_t minCount) {
    const Variant& v = arg.deref();
    // Only one dimension is accepted, so a two-dimensional array fails here even when it holds
    // enough elements.
    if (!v.isArray() || v.dimCount() != 1)
        throw EOleError(std::string(member) + ": " + std::string(what) + " must be a one-dimensional array");
    std::vector<Variant> items = v.array().elements();
    // With the default minCount of 0, an empty array is accepted.
    if (items.size() < minCount)
        throw EOleError(std::string(member) + ": " + std::string(what) + " needs at least " + std::to_string(minCount) +
                        " elements");
    return items;
}

}  // namespace corvane::appserver
