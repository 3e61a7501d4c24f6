/*
 * Turns a record's current field values into SQL WHERE text. BuildKeyCondition splits the field
 * list and the SQL-name list, finds each field without its table prefix and pairs it with the next
 * SQL name. It then passes the qualified column and the field to sqlTermOf. sqlTermOf asks
 * sqlLiteralOf for the literal and writes IS NULL when that literal is the text NULL. The helpers
 * in the unnamed namespace write numbers with std::to_chars and build date text from the day
 * count.
 */
#include "data/KeyCondition.h"

#include <charconv>
#include <cmath>

#include "config/LibStrs.h"
#include "platform/core/DateTime.h"
#include "platform/db/DataSet.h"

namespace corvane::data {

using db::DataSet;
using db::Field;

using config::GetToken;
using config::IntToZeroStr;
using config::QuotedStr;
using config::TokenCount;
using config::TrimStr;

namespace {

// std::to_chars without a format gives the shortest text that reads back to the same double,
// always with '.' whatever the locale. NaN and infinity become NULL, so sqlTermOf writes IS NULL
// for them.
std::string invariantNumber(double value) {
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc() || !std::isfinite(value)) return "NULL";
    return std::string(buffer, end);
}

// Fields are zero-padded to a four-digit year and two-digit month, day, hour, minute and second.
// Example: hour 9, minute 5, second 0 gives "09:05:00". Date returns only the date part, Time only
// the time part, and every other type, DateTime included, gets both joined by a blank.
std::string storedDateText(FieldType type, double days) {
    CalendarDate d = decodeDate(days);
    ClockTime t = decodeTime(days);
    std::string date = IntToZeroStr(4, d.year) + IntToZeroStr(2, d.month) + IntToZeroStr(2, d.day);
    std::string time = IntToZeroStr(2, t.hour) + ":" + IntToZeroStr(2, t.minute) + ":" + IntToZeroStr(2, t.second);
    switch (type) {
        case FieldType::Date:
            return date;
        case FieldType::Time:
            return time;
        default:
            return date + " " + time;
    }
}

// The comma-separated names, trimmed.
std::vector<std::string> names(std::string_view list) {
    std::vector<std::string> out;
    // GetToken is indexed from 1 up to TokenCount here, and each token is trimmed.
    for (int i = 1, n = TokenCount(list, ","); i <= n; ++i) out.push_back(TrimStr(GetToken(list, ",", i)));
    return out;
}

// Only the first dot splits: "T.CODE" gives "CODE", and "CODE" stays as it is.
std::string withoutTable(const std::string& name) {
    std::size_t dot = name.find('.');
    return dot == std::string::npos ? name : name.substr(dot + 1);
}

}  // namespace

std::string sqlLiteralOf(const Field& field) {
    if (field.isNull()) return "NULL";
    switch (field.dataType()) {
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::LargeInt:
            return std::to_string(field.asInteger());
        case FieldType::Float:
        case FieldType::Currency:
        case FieldType::BCD:
            return invariantNumber(field.asFloat());
        case FieldType::Date:
        case FieldType::Time:
        case FieldType::DateTime:
            // Dates are quoted as the stored text built from the raw day count, never through a
            // display format.
            return QuotedStr(storedDateText(field.dataType(), field.value().toDouble()));
        default:
            return QuotedStr(field.asString());
    }
}

std::string sqlTermOf(std::string_view column, const Field& field) {
    std::string literal = sqlLiteralOf(field);
    // Only a null or non-finite value yields exactly NULL, because texts come back quoted.
    if (literal == "NULL") return std::string(column) + " IS NULL";
    return std::string(column) + "=" + literal;
}

std::string BuildKeyCondition(const DataSet& dataSet, std::string_view fields, std::string_view defaultTable,
                              std::string_view sqlNames) {
    // Example: fields "A.CODE, NAME", sqlNames "H.ID", defaultTable "T". CODE takes H.ID. NAME
    // finds the list exhausted and takes its own field name under T, giving "H.ID=... and
    // T.NAME=...".
    std::vector<std::string> sql = names(sqlNames.empty() ? fields : sqlNames);
    std::size_t nextSql = 0;
    std::string where;
    for (const std::string& entry : names(fields)) {
        const Field* field = dataSet.findField(withoutTable(entry));
        if (!field) continue;
        // The SQL-name index advances only for a field that exists, so a skipped entry leaves its
        // name for the next one.
        std::string sqlName = nextSql < sql.size() ? sql[nextSql++] : field->fieldName();
        std::string table(defaultTable), column = sqlName;
        if (std::size_t dot = sqlName.find('.'); dot != std::string::npos) {
            table = sqlName.substr(0, dot);
            column = sqlName.substr(dot + 1);
        }
        // With no table from either source the column is written bare.
        std::string qualified = table.empty() ? column : table + "." + column;
        where += (where.empty() ? "" : " and ") + sqlTermOf(qualified, *field);
    }
    // Empty when none of the named fields is in the data set.
    return where;
}

}  // namespace corvane::data
