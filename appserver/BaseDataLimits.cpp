/*
 * Builds and reads the key texts of table rows and loads a user's base-data limits from CV_USERS
 * and CV_BASELIMITS. KeyTextFormat pairs each key column with its declared size. textOf and
 * valuesOf use it to convert between key values and padded, dash-joined texts, counting GBK bytes.
 * BaseDataLimits holds the allowed key texts per upper-case table. It answers lookups on them and
 * can rewrite a statement so each limited table it names reads only its allowed rows.
 */
#include "appserver/BaseDataLimits.h"

#include <cctype>
#include <cstdlib>

#include "appserver/Schema.h"
#include "appserver/ServerText.h"
#include "appserver/Session.h"
#include "appserver/SqlDialect.h"

namespace corvane::appserver {

namespace {

// Takes the number after the first "(" of a declared type: "VARCHAR(12)" gives 12, "NUMERIC(10,2)"
// gives 10, and a type without parentheses gives 0.
int sizeOf(const std::string& declaredType) {
    std::size_t open = declaredType.find('(');
    return open == std::string::npos ? 0 : std::atoi(declaredType.c_str() + open + 1);
}

std::string rightTrimmed(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The distinct identifiers of a statement, upper case (quoted texts skipped).
std::set<std::string> identifiersOf(std::string_view sql) {
    // A quote skips ahead to its closing quote, or to the end when none follows. Every word is
    // collected, keywords too, so "SELECT * FROM items WHERE c = 'x y'" yields SELECT, FROM,
    // ITEMS, WHERE and C.
    std::set<std::string> names;
    for (std::size_t i = 0; i < sql.size();) {
        char c = sql[i];
        if (c == '\'') {
            std::size_t end = sql.find('\'', i + 1);
            i = end == std::string_view::npos ? sql.size() : end + 1;
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            std::size_t start = i;
            while (i < sql.size() && (std::isalnum(static_cast<unsigned char>(sql[i])) || sql[i] == '_')) ++i;
            names.insert(upperAscii(sql.substr(start, i - start)));
        } else {
            ++i;
        }
    }
    return names;
}

}  // namespace

// ------------------------------------------------------------- key texts

KeyTextFormat KeyTextFormat::of(Database& db, const std::string& table, const std::vector<std::string>& keys) {
    KeyTextFormat format;
    const std::vector<ColumnInfo>& columns = db.tableColumns(table);
    for (const std::string& key : keys) {
        if (!isIdentifier(key)) throw EOleError("invalid key column " + key);
        int size = 0;
        for (const ColumnInfo& c : columns)
            if (upperAscii(c.name) == upperAscii(key)) size = sizeOf(c.declaredType);
        format.columns_.push_back(key);
        format.sizes_.push_back(size);
    }
    return format;
}

KeyTextFormat KeyTextFormat::primaryKey(Database& db, const std::string& table) {
    std::vector<std::string> keys;
    const char* sql =
        db.engine() == Engine::Sqlite
            ? "SELECT name FROM pragma_table_info(?1) WHERE pk > 0 ORDER BY pk"
            : "SELECT a.attname FROM pg_index i JOIN pg_attribute a ON a.attrelid = i.indrelid "
              "AND a.attnum = ANY (i.indkey) WHERE i.indrelid = to_regclass(lower(?1)) AND i.indisprimary "
              "ORDER BY array_position(i.indkey::int2[], a.attnum)";
    // SQLite orders by pk and Postgres by position in the primary-key index, so keys follow the
    // key's own column order. Each name passes through schemaSpelling.
    for (const auto& row : queryAll(db, sql, {wide(table)})) keys.push_back(schemaSpelling(utf8Of(row[0])));
    return of(db, table, keys);
}

std::string KeyTextFormat::textOf(const std::vector<Variant>& values) const {
    std::string text;
    for (std::size_t i = 0; i < values.size() && i < sizes_.size(); ++i) {
        std::string v = utf8Of(values[i]);
        std::size_t length = gbkLength(v);
        // Padding counts GBK bytes: with sizes 4 and 3, the values "AB" and "1" give "AB  -1  ". A
        // longer value is kept whole.
        if (length < static_cast<std::size_t>(sizes_[i]))
            v += std::string(static_cast<std::size_t>(sizes_[i]) - length, ' ');
        text += (i ? "-" : "") + v;
    }
    return text;
}

std::vector<std::string> KeyTextFormat::valuesOf(std::string_view keyText) const {
    // Sizes are GBK byte counts, so the text is split as GBK bytes and each piece is turned back
    // into UTF-8.
    std::string gbk = utf16ToCodePage(utf8ToUtf16(keyText), 936);
    std::vector<std::string> values;
    std::size_t at = 0;
    for (std::size_t i = 0; i < sizes_.size(); ++i) {
        if (i > 0) {
            if (at >= gbk.size() || gbk[at] != '-') return {};
            ++at;
        }
        // A value fills its column's size; the last one, or one of a column
        // without a size, runs to the end or to the next "-".
        std::size_t end = i + 1 == sizes_.size() ? gbk.size()
                          : sizes_[i] > 0        ? at + static_cast<std::size_t>(sizes_[i])
                                                 : gbk.find('-', at);
        // "AB  -1  " with sizes 4 and 3 splits into "AB" and "1". A missing "-" or a text that is
        // too short gives an empty result.
        if (end == std::string::npos || end > gbk.size()) return {};
        values.push_back(rightTrimmed(utf16ToUtf8(codePageToUtf16(gbk.substr(at, end - at), 936))));
        at = end;
    }
    return values;
}

// ----------------------------------------------------------------- limits

std::string BaseDataLimits::userOf(const Session& session) { return session.login.userId; }

BaseDataLimits BaseDataLimits::of(Database& db, std::string_view userId) {
    BaseDataLimits limits;
    // An empty user id, an unknown user, or a user whose BASELIMITED is not Y after trimming and
    // upper-casing has no limits.
    if (userId.empty()) return limits;
    auto user = queryAll(db, "SELECT BASELIMITED FROM CV_USERS WHERE USERID = ?1", {wide(userId)});
    if (user.empty() || upperAscii(trimmedCopy(utf8Of(user[0][0]))) != "Y") return limits;
    for (const auto& row :
         queryAll(db, "SELECT TABLENAME, KEYVALUE FROM CV_BASELIMITS WHERE USERID = ?1", {wide(userId)}))
        limits.allowed_[upperAscii(utf8Of(row[0]))].insert(utf8Of(row[1]));
    return limits;
}

// A table is limited only when the user has at least one CV_BASELIMITS entry for it; lookups
// ignore ASCII case.
bool BaseDataLimits::limits(std::string_view table) const { return allowed_.count(upperAscii(table)) > 0; }

const std::set<std::string>& BaseDataLimits::allowedKeys(std::string_view table) const {
    // A shared empty set is returned for unlimited tables so the returned reference stays valid.
    static const std::set<std::string> none;
    auto found = allowed_.find(upperAscii(table));
    return found == allowed_.end() ? none : found->second;
}

std::string BaseDataLimits::restrict(Database& db, std::string_view sql, std::vector<Variant>& params) const {
    if (allowed_.empty()) return std::string(sql);
    std::set<std::string> named = identifiersOf(sql);
    // New parameters are numbered after the statement's own: with two of its own, the first key
    // value becomes ?3.
    const int ownParams = db.prepare(sql)->parameterCount();
    int next = ownParams + 1;
    std::string ctes;
    std::vector<Variant> keyParams;
    for (const auto& [table, keys] : allowed_) {
        // Only tables whose names appear in the statement are shadowed, and only identifier names,
        // because the name is quoted into SQL.
        if (!named.count(table) || !isIdentifier(table)) continue;
        KeyTextFormat format = KeyTextFormat::primaryKey(db, table);
        if (format.empty()) continue;
        std::string columns, rows;
        for (const std::string& c : format.columns()) columns += (columns.empty() ? "\"" : ", \"") + c + "\"";
        for (const std::string& key : keys) {
            std::vector<std::string> values = format.valuesOf(key);
            if (values.empty()) continue;
            std::string row;
            for (const std::string& v : values) {
                row += (row.empty() ? "?" : ", ?") + std::to_string(next++);
                keyParams.push_back(wide(v));
            }
            rows += (rows.empty() ? "(" : ", (") + row + ")";
        }
        // No key fits: the user may use no row of the table.
        std::string condition = rows.empty() ? "1 = 0" : "(" + columns + ") IN (VALUES " + rows + ")";
        const char* schema = db.engine() == Engine::Sqlite ? "main" : "public";
        // Each CTE takes the table's own name and reads the schema-qualified table. The
        // statement's references then reach the filtered rows, while the CTE itself reads the real
        // table.
        ctes += (ctes.empty() ? "" : ", ") + std::string("\"") + table + "\" AS (SELECT * FROM " + schema + ".\"" +
                table + "\" WHERE " + condition + ")";
    }
    if (ctes.empty()) return std::string(sql);
    // params is set to exactly the statement's own count, padded with empty strings, so the key
    // values land on the numbers assigned above.
    params.resize(static_cast<std::size_t>(ownParams), Variant(u""));
    params.insert(params.end(), keyParams.begin(), keyParams.end());
    // A statement with common tables of its own gets ours first.
    std::string_view body = trimBlanks(sql);
    if (upperAscii(body.substr(0, 5)) == "WITH ") return "WITH " + ctes + ", " + std::string(body.substr(5));
    return "WITH " + ctes + " " + std::string(body);
}

}  // namespace corvane::appserver
