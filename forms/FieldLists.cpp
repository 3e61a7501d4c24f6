/*
 * Parses the semicolon-separated texts the maintenance forms keep: field lists of
 * "dataSet:field,field" entries and the login's "name=Y/N" control rights. Tokens come from
 * GetToken and TokenCount, counted from 1, and names are trimmed with TrimStr. normalizeFieldList
 * merges and deduplicates entries, fieldListEntries flattens them without merging, and
 * extraControlRights turns each entry into a name with an enabled flag.
 */
#include "forms/FieldLists.h"

#include "config/LibStrs.h"
#include "platform/core/AsciiText.h"

namespace corvane::forms {

using config::GetToken;
using config::TokenCount;
using config::TrimStr;

namespace {

struct SpecEntry {
    std::string dataSet;
    std::vector<std::string> fields;
};

// Case-insensitive: a later "mb001" is dropped when "MB001" is already there, and an empty name is
// never added.
void addUnique(std::vector<std::string>& fields, const std::string& name) {
    if (name.empty()) return;
    for (const std::string& f : fields)
        if (equalsIgnoringAsciiCase(f, name)) return;
    fields.push_back(name);
}

}  // namespace

std::string normalizeFieldList(std::string_view fieldList) {
    std::vector<SpecEntry> entries;
    for (int i = 1, n = TokenCount(fieldList, ";"); i <= n; ++i) {
        std::string entry = GetToken(fieldList, ";", i);
        std::size_t colon = entry.find(':');
        // An entry without a colon is ignored entirely.
        if (colon == std::string::npos) continue;
        SpecEntry built{TrimStr(entry.substr(0, colon)), {}};
        std::string names = entry.substr(colon + 1);
        for (int f = 1, count = TokenCount(names, ","); f <= count; ++f)
            addUnique(built.fields, TrimStr(GetToken(names, ",", f)));
        // Checked after deduplication, so an entry whose names are all blank is dropped as well.
        if (built.dataSet.empty() || built.fields.empty()) continue;
        // The earlier entry's fields come first, and its data-set spelling wins. Example
        // "a:X;b:Y;A:Z,x": the third entry merges into a as [X,Z], where x duplicates X; a is
        // erased and pushed again, giving "b:Y;a:X,Z".
        for (auto earlier = entries.begin(); earlier != entries.end(); ++earlier) {
            if (!equalsIgnoringAsciiCase(earlier->dataSet, built.dataSet)) continue;
            SpecEntry merged{earlier->dataSet, earlier->fields};
            for (const std::string& f : built.fields) addUnique(merged.fields, f);
            entries.erase(earlier);
            built = std::move(merged);
            break;
        }
        entries.push_back(std::move(built));
    }
    std::string text;
    // The output has no blanks and no trailing separator; an empty or fully malformed list gives
    // "".
    for (const SpecEntry& e : entries) {
        if (!text.empty()) text += ";";
        text += e.dataSet + ":";
        for (std::size_t f = 0; f < e.fields.size(); ++f) text += (f ? "," : "") + e.fields[f];
    }
    return text;
}

// Unlike normalizeFieldList, nothing is merged or deduplicated here, and an empty data-set name is
// not rejected.
std::vector<std::pair<std::string, std::string>> fieldListEntries(std::string_view fieldList) {
    std::vector<std::pair<std::string, std::string>> found;
    for (int i = 1, n = TokenCount(fieldList, ";"); i <= n; ++i) {
        std::string entry = GetToken(fieldList, ";", i);
        std::size_t colon = entry.find(':');
        if (colon == std::string::npos) continue;
        std::string dataSet = TrimStr(entry.substr(0, colon));
        std::string names = entry.substr(colon + 1);
        for (int f = 1, count = TokenCount(names, ","); f <= count; ++f)
            if (std::string name = TrimStr(GetToken(names, ",", f)); !name.empty()) found.emplace_back(dataSet, name);
    }
    return found;
}

std::vector<std::pair<std::string, bool>> extraControlRights(std::string_view text) {
    std::vector<std::pair<std::string, bool>> rights;
    for (int i = 1, n = TokenCount(text, ";"); i <= n; ++i) {
        std::string entry = GetToken(text, ";", i);
        std::size_t equals = entry.find('=');
        if (equals == std::string::npos) continue;
        std::string name = TrimStr(entry.substr(0, equals));
        if (name.empty()) continue;
        // Only the exact trimmed value "Y" enables; "y", "yes" or an empty value gives false.
        rights.emplace_back(name, TrimStr(entry.substr(equals + 1)) == "Y");
    }
    return rights;
}

}  // namespace corvane::forms
