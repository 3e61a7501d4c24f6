/*
 * Evaluates calculator text by recursive descent: sum handles + and -, product handles * and /,
 * unary handles signs and parentheses, and number reads decimals, so * binds tighter than +. One
 * Parser walks the text once, and its levels share the read position and the nesting depth.
 * evaluateExpression turns blank text away before parsing.
 */
#include "workcenter/services/Calculator.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace corvane::workcenter {

namespace {

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    std::optional<double> parse() {
        std::optional<double> v = sum();
        skipBlanks();
        // Leftover text fails the parse: for "1.2.3" number stops at the second dot, both loops
        // stop at ".3", and pos_ is not at the end. Non-finite results, such as a number too long
        // for a double, are refused too.
        if (!v || pos_ != text_.size() || !std::isfinite(*v)) return std::nullopt;
        return v;
    }

private:
    static constexpr int kMaxDepth = 200;

    void skipBlanks() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    }
    bool take(char c) {
        skipBlanks();
        if (pos_ < text_.size() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }

    std::optional<double> sum() {
        std::optional<double> v = product();
        while (v) {
            if (take('+')) {
                auto r = product();
                if (!r) return std::nullopt;
                *v += *r;
            } else if (take('-')) {
                auto r = product();
                if (!r) return std::nullopt;
                *v -= *r;
            } else {
                break;
            }
        }
        return v;
    }

    std::optional<double> product() {
        std::optional<double> v = unary();
        while (v) {
            if (take('*')) {
                auto r = unary();
                if (!r) return std::nullopt;
                *v *= *r;
            } else if (take('/')) {
                auto r = unary();
                // Division by zero gives no value rather than an infinity.
                if (!r || *r == 0) return std::nullopt;
                *v /= *r;
            } else {
                break;
            }
        }
        return v;
    }

    std::optional<double> unary() {
        // Every sign and opening parenthesis recurses through here, so 200 leading minus signs
        // already fail: the number after them is the 201st nested call.
        if (++depth_ > kMaxDepth) return std::nullopt;
        std::optional<double> v;
        if (take('-')) {
            v = unary();
            if (v) *v = -*v;
        } else if (take('+')) {
            v = unary();
        } else if (take('(')) {
            v = sum();
            if (v && !take(')')) v.reset();
        } else {
            v = number();
        }
        --depth_;
        return v;
    }

    std::optional<double> number() {
        skipBlanks();
        std::size_t start = pos_;
        bool digits = false, dot = false;
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            if (std::isdigit(static_cast<unsigned char>(c))) {
                digits = true;
            } else if (c == '.' && !dot) {
                dot = true;
            } else {
                break;
            }
            ++pos_;
        }
        // At least one digit is needed and only one dot is taken, so ".5" and "5." read but a lone
        // "." does not.
        if (!digits) return std::nullopt;
        return std::strtod(std::string(text_.substr(start, pos_ - start)).c_str(), nullptr);
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    int depth_ = 0;
};

}  // namespace

std::optional<double> evaluateExpression(std::string_view expression) {
    if (expression.find_first_not_of(" \t") == std::string_view::npos) return std::nullopt;
    return Parser(expression).parse();
}

std::string formatCalcValue(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.10f", value);
    std::string text = buffer;
    // 2.5 prints as "2.5000000000" and loses its zeros; 3 becomes "3." and drops the dot; a tiny
    // negative prints as "-0.0000000000", ends as "-0" and is shown as "0".
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
    }
    if (text == "-0") text = "0";
    return text;
}

}  // namespace corvane::workcenter
