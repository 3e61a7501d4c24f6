#pragma once

// SQL conditions built from the values of a record: one term per key
// field, "table.column=value", joined by " and ". Values never come from a
// display text: texts are quoted with their quotes doubled, numbers are
// written from the raw value in the invariant format, dates as the text the
// database stores ('YYYYMMDD', 'YYYYMMDD HH:MM:SS', 'HH:MM:SS'), and a null
// value gives "IS NULL".

#include <string>
#include <string_view>

namespace corvane::db {
class DataSet;
class Field;
}  // namespace corvane::db

namespace corvane::data {

// The field's current value as an SQL literal ("NULL" for a null value).
std::string sqlLiteralOf(const db::Field& field);
// "column=literal", or "column IS NULL".
std::string sqlTermOf(std::string_view column, const db::Field& field);

// The terms for the fields named in fields (comma-separated; a "table."
// prefix is dropped) that the data set has, in order. Each takes the next
// name of sqlNames (default: fields; the field's own name once that list
// is exhausted): the part before "." is its table (else defaultTable),
// the rest its column. A name the data set lacks is skipped without
// taking an SQL name.
std::string BuildKeyCondition(const db::DataSet& dataSet, std::string_view fields, std::string_view defaultTable,
                              std::string_view sqlNames = {});

}  // namespace corvane::data
