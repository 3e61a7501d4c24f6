/*
 * Expands printf-like directives in a message text with arguments taken from a vector of Variants.
 * formatMessage scans for '%' and parses an optional "index:" prefix, a '-' for left alignment, a
 * width and a precision, and a type letter. A width or precision is either a number or '*', which
 * takes it from the arguments. render then converts the argument with asInteger, asDouble or
 * toString, formats it with snprintf, groups thousands for n and m, and pads it with pad. One
 * argument cursor advances for each filled directive and each '*'; when a directive cannot be
 * filled, the cursor is restored, the '%' is kept as text and scanning resumes after it.
 */
#include "host/MessageFormat.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>

#include "config/LibStrs.h"

namespace corvane::host {

namespace {

// One parsed directive: index is the explicit argument position, width and precision stay unset
// when not given, and type holds the lowercased type letter.
struct Directive {
    std::optional<int> index;
    bool left = false;
    std::optional<int> width;
    std::optional<int> precision;
    char type = 0;
};

std::string pad(std::string text, const Directive& d) {
    // The text is returned as it is when no width is set or the text already fills it; otherwise
    // spaces go on the right for left alignment and on the left otherwise, e.g. width 5 on "42"
    // gives "   42".
    if (!d.width || static_cast<int>(text.size()) >= *d.width) return text;
    std::string fill(static_cast<std::size_t>(*d.width) - text.size(), ' ');
    return d.left ? text + fill : fill + text;
}

std::optional<std::int64_t> asInteger(const Variant& value) {
    try {
        // Any exception from the conversion becomes nullopt, so render can reject an unsuitable
        // argument instead of the whole message failing.
        return value.toInt();
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<double> asDouble(const Variant& value) {
    try {
        return value.toDouble();
    } catch (...) {
        return std::nullopt;
    }
}

std::string thousands(const std::string& digits) {
    // digits: optional '-', integer part, optional fraction
    std::size_t start = digits[0] == '-' ? 1 : 0;
    std::size_t point = digits.find('.');
    std::size_t end = point == std::string::npos ? digits.size() : point;
    std::string grouped = digits.substr(0, start);
    for (std::size_t i = start; i < end; ++i) {
        // A comma goes before each digit that has a multiple of three digits from it to the end of
        // the integer part, e.g. "-1234567.50" has start 1 and end 8, commas go before i = 2 and i
        // = 5, and the result is "-1,234,567.50".
        if (i > start && (end - i) % 3 == 0) grouped += ',';
        grouped += digits[i];
    }
    return grouped + digits.substr(end);
}

// The directive applied to one argument; nullopt when the argument does
// not suit the directive.
std::optional<std::string> render(const Directive& d, const Variant& value) {
    // snprintf is always given this size, so output is cut at the buffer's end rather than running
    // past it; precisions are capped at 100 below.
    char buffer[512];
    switch (d.type) {
        case 's': {
            std::string text;
            try {
                text = value.toString();
            } catch (...) {
                return std::nullopt;
            }
            // For 's', a precision cuts the text to that many bytes before padding.
            if (d.precision && *d.precision < static_cast<int>(text.size()))
                text.resize(static_cast<std::size_t>(*d.precision));
            return pad(text, d);
        }
        case 'd':
        case 'u':
        case 'x': {
            auto number = asInteger(value);
            if (!number) return std::nullopt;
            // For integers, the precision is the minimum number of digits, zero-filled and capped
            // at 100; 0 is used when none is given.
            int digits = d.precision ? std::min(*d.precision, 100) : 0;
            // 'x' prints upper-case hex of the value cast to unsigned, and 'u' uses the same cast,
            // so -1 prints as FFFFFFFFFFFFFFFF under 'x'.
            if (d.type == 'x')
                std::snprintf(buffer, sizeof buffer, "%.*llX", digits, static_cast<unsigned long long>(*number));
            else if (d.type == 'u')
                std::snprintf(buffer, sizeof buffer, "%.*llu", digits, static_cast<unsigned long long>(*number));
            else std::snprintf(buffer, sizeof buffer, "%.*lld", digits, static_cast<long long>(*number));
            return pad(buffer, d);
        }
        case 'f':
        case 'n':
        case 'm':
        case 'e':
        case 'g': {
            auto number = asDouble(value);
            if (!number) return std::nullopt;
            // Without a precision, 'g' uses 15 significant digits and the others 2 decimals, e.g.
            // 'm' on 1234.5 gives "1,234.50".
            int precision = d.precision ? std::min(*d.precision, 100) : (d.type == 'g' ? 15 : 2);
            // n and m print in fixed point like f and differ only in the thousands grouping
            // applied afterwards.
            const char* spec = d.type == 'e' ? "%.*E" : d.type == 'g' ? "%.*G" : "%.*f";
            std::snprintf(buffer, sizeof buffer, spec, precision, *number);
            std::string text = buffer;
            if (d.type == 'n' || d.type == 'm') text = thousands(text);
            return pad(text, d);
        }
        default:
            // An unknown type letter rejects the directive.
            return std::nullopt;
    }
}

// Reads a number or "*" (from the arguments) at pos.
std::optional<int> readCount(std::string_view text, std::size_t& pos, const std::vector<Variant>& args,
                             std::size_t& next, bool& ok) {
    // '*' takes the count from the next argument, clamped to 0..1000; running out of arguments or
    // a non-integer argument clears ok, which makes the caller keep the directive as text.
    if (pos < text.size() && text[pos] == '*') {
        ++pos;
        if (next >= args.size()) {
            ok = false;
            return std::nullopt;
        }
        auto n = asInteger(args[next++]);
        if (!n) ok = false;
        return n ? std::optional<int>(static_cast<int>(std::clamp<std::int64_t>(*n, 0, 1000))) : std::nullopt;
    }
    // With neither a digit nor '*' there is no count, and pos does not move.
    if (pos >= text.size() || !std::isdigit(static_cast<unsigned char>(text[pos]))) return std::nullopt;
    int n = 0;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) {
        // The value saturates at 1000, so long digit runs cannot overflow an int, e.g. "99999"
        // reads as 1000.
        n = std::min(n * 10 + (text[pos] - '0'), 1000);
        ++pos;
    }
    return n;
}

}  // namespace

std::string formatMessage(std::string_view text, const std::vector<Variant>& args) {
    std::string out;
    std::size_t next = 0;  // the next argument
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t percent = text.find('%', pos);
        if (percent == std::string_view::npos) {
            out.append(text.substr(pos));
            break;
        }
        out.append(text.substr(pos, percent - pos));
        // "%%" gives a single '%' and uses no argument.
        if (percent + 1 < text.size() && text[percent + 1] == '%') {
            out += '%';
            pos = percent + 2;
            continue;
        }
        // Parse a directive; on any trouble copy it as it stands.
        std::size_t p = percent + 1;
        bool ok = true;
        Directive d;
        // Saved so that a failed directive leaves the cursor as it was, including any arguments
        // its '*' counts consumed.
        std::size_t savedNext = next;
        std::size_t digitsStart = p;
        while (p < text.size() && std::isdigit(static_cast<unsigned char>(text[p]))) ++p;
        // Digits followed by ':' select the argument explicitly and move the cursor there, so
        // later directives without an index continue from that argument plus one; at most the
        // first six digits go to stoi.
        if (p < text.size() && text[p] == ':' && p > digitsStart) {
            d.index = std::stoi(std::string(text.substr(digitsStart, std::min<std::size_t>(p - digitsStart, 6))));
            next = static_cast<std::size_t>(*d.index);
            ++p;
        } else {
            // Digits without a following ':' are a width, so readCount reads them again.
            p = digitsStart;
        }
        if (p < text.size() && text[p] == '-') {
            d.left = true;
            ++p;
        }
        d.width = readCount(text, p, args, next, ok);
        if (p < text.size() && text[p] == '.') {
            ++p;
            d.precision = readCount(text, p, args, next, ok);
            // A '.' with no count after it means precision 0.
            if (!d.precision) d.precision = 0;
        }
        std::optional<std::string> rendered;
        // The type letter is matched without regard to case; if the cursor is past the last
        // argument, rendered stays empty and the directive is kept as text.
        if (ok && p < text.size()) {
            d.type = static_cast<char>(std::tolower(static_cast<unsigned char>(text[p])));
            if (next < args.size()) rendered = render(d, args[next].deref());
        }
        if (rendered) {
            out += *rendered;
            // Only a filled directive consumes its argument.
            ++next;
            pos = p + 1;
        } else {
            // Not a directive we can fill: keep the "%" and go on after it.
            next = savedNext;
            out += '%';
            pos = percent + 1;
        }
    }
    return out;
}

}  // namespace corvane::host
