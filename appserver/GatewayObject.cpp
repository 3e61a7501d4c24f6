/*
 * Serves two server objects over one Session. GatewayObject's constructor registers its methods by
 * name, and each handler does the same steps: check the argument count, trim the arguments, check
 * that any company or user id is the session's own, then query the session's database. Client SQL
 * in SimpleSql, TransactionSQL and QueryUDFData runs under the read or write guard held in
 * session_.access. UseProgram replaces that access, so earlier calls get only what
 * ProgramAccess::load grants without a program. CheckValue, QueryData and F2Query read their SQL
 * from tables and pass it through BaseDataLimits first. Failures throw EOleError, except in
 * SetUserDefine, which returns its error text.
 */
#include "appserver/GatewayObject.h"

#include <pugixml.hpp>

#include <sstream>

#include "appserver/BaseDataLimits.h"
#include "appserver/ServerText.h"
#include "appserver/SqlDialect.h"

namespace corvane::appserver {

namespace {

// The scope under which settings shared by every program are stored; getUserDefine reads it next
// to the program's own scope.
const char* const kAllPrograms = "********************";

// A result handed to a client stops at this size: a statement that would
// return more (by mistake or by intent) gets an error, not a huge reply.
constexpr std::size_t kResultBytes = 16u * 1024u * 1024u;

// A rough size of one value for the result limit: 16 for any value, plus 2 per UTF-16 unit of a
// wide string or 1 per byte of a narrow one. A 10-character wide string counts 36, an integer 16.
std::size_t approximateBytes(const Variant& v) {
    switch (v.type()) {
        case VarType::WideString:
            return 16 + 2 * v.asWide().size();
        case VarType::String:
            return 16 + v.asString().size();
        default:
            return 16;
    }
}

// Wraps each row in an array and the rows in an outer array; no rows give an empty array, not an
// empty Variant.
Variant rowsToVariant(const std::vector<std::vector<Variant>>& rows) {
    std::vector<Variant> out;
    out.reserve(rows.size());
    for (const auto& row : rows) out.push_back(Variant::arrayOf(row));
    return Variant::arrayOf(std::move(out));
}

// Accepts a name as an XML element name: not empty, not starting with a digit, only letters,
// digits, '_', '-' and '.'. It guards both the element names pugixml writes and the section and
// key names stored, so 'a/b' or 'x y' is refused.
bool isXmlName(std::string_view name) {
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.') return false;
    return true;
}

}  // namespace

// CheckValue and QueryData share one handler and differ only in the member name shown in error
// texts.
GatewayObject::GatewayObject(Session& session) : ServerObject("CorvaneGateway.Class1"), session_(session) {
    addMethod("GETCOUNTER", [this](std::span<Variant> a) { return getCounter(a); });
    addMethod("GetSysInfo", [this](std::span<Variant> a) { return getSysInfo(a); });
    addMethod("CheckValue", [this](std::span<Variant> a) { return checkValue("CheckValue", a); });
    addMethod("QueryData", [this](std::span<Variant> a) { return checkValue("QueryData", a); });
    addMethod("QueryMaxSeq", [this](std::span<Variant> a) { return queryMaxSeq(a); });
    addMethod("UseProgram", [this](std::span<Variant> a) { return useProgram(a); });
}

// Replaces the session's whole access even for an unknown program; later SQL then gets only what
// load grants without a rights row. The result is true only when a rights row was found, since
// load sets programId only then.
Variant GatewayObject::useProgram(std::span<Variant> args) {
    expectArgs("UseProgram", args, 1, 1);
    std::string program = upperTrimmed("UseProgram", args[0], "the program id");
    session_.access = ProgramAccess::load(session_.db(), program, session_.identity().userId);
    return Variant(!session_.access.programId.empty());
}

// The first argument picks a service and the second holds its parameters (null or empty: none).
// The optional [company, database] third argument is checked against the session's company only
// when it is a non-empty array. Service names are compared upper-cased, so 'simplesql' also
// matches.
Variant GatewayObject::getCounter(std::span<Variant> args) {
    expectArgs("GETCOUNTER", args, 2, 3);
    std::string service = upperTrimmed("GETCOUNTER", args[0], "the service name");
    std::vector<Variant> params =
        args[1].deref().isNullOrEmpty() ? std::vector<Variant>{} : list("GETCOUNTER", args[1], "the parameters");
    // [company, company database]: the session's company only.
    if (args.size() > 2 && args[2].deref().isArray()) {
        std::vector<Variant> company = list("GETCOUNTER", args[2], "[company, database]");
        if (!company.empty())
            session_.requireOwnCompany("GETCOUNTER", trimmed("GETCOUNTER", company[0], "the company"));
    }
    if (service == "SIMPLESQL") return simpleSql(params);
    if (service == "TRANSACTIONSQL") return transactionSql(params);
    if (service == "GETUSERDEFINE") return getUserDefine(params);
    if (service == "SETUSERDEFINE") return setUserDefine(params);
    if (service == "QUERYUDFDATA") return queryUdfData(params);
    throw EOleError("GETCOUNTER: unknown service " + service);
}

// Runs one read statement and returns an array of row arrays, or an empty Variant when there are
// no rows. The optional field list picks and orders the returned columns; without it every column
// comes back in statement order.
Variant GatewayObject::simpleSql(const std::vector<Variant>& params) {
    if (params.size() < 1) throw EOleError("SimpleSql expects [SQL, field list]");
    std::string sql = translateSqlServerDialect(utf8("SimpleSql", params[0], "the SQL text"));
    std::vector<std::string> fields =
        params.size() > 1 ? splitCommaList(utf8("SimpleSql", params[1], "the field list")) : std::vector<std::string>{};
    auto stmt = session_.db().prepare(sql, session_.access.read);
    // Map the listed fields to the statement's columns.
    std::vector<int> map;
    if (fields.empty()) {
        for (int i = 0; i < stmt->columnCount(); ++i) map.push_back(i);
    } else {
        for (const std::string& f : fields) {
            // Names are compared upper-cased and without a table qualifier: 'h.CustNo' looks for a
            // column named CUSTNO. The first matching column wins.
            std::string want = upperAscii(f);
            std::size_t dot = want.rfind('.');
            if (dot != std::string::npos) want = want.substr(dot + 1);
            int found = -1;
            for (int i = 0; i < stmt->columnCount() && found < 0; ++i)
                if (upperAscii(stmt->column(i).name) == want) found = i;
            if (found < 0) throw EOleError("SimpleSql: the statement has no column " + f);
            map.push_back(found);
        }
    }
    std::vector<Variant> rows;
    std::size_t bytes = 0;
    while (stmt->step()) {
        std::vector<Variant> row;
        row.reserve(map.size());
        for (int i : map) {
            row.push_back(stmt->value(i));
            bytes += approximateBytes(row.back());
        }
        // The running total covers every row so far and is checked after each row, so the error
        // comes as soon as the limit is passed, before the whole result is held.
        if (bytes > kResultBytes)
            throw EOleError("SimpleSql: the result is larger than " + std::to_string(kResultBytes / (1024 * 1024)) +
                            " MiB; ask for fewer rows");
        rows.push_back(Variant::arrayOf(std::move(row)));
    }
    if (rows.empty()) return Variant();
    return Variant::arrayOf(std::move(rows));
}

// Runs a list of write statements in one transaction and returns the total of changed rows. Blank
// entries are skipped but still count in the statement numbers of error texts, which start at 1. A
// failing statement throws before commit, so the transaction is never committed.
Variant GatewayObject::transactionSql(const std::vector<Variant>& params) {
    if (params.empty()) throw EOleError("TransactionSQL expects [[statement, ...], \"\"]");
    std::vector<Variant> statements = list("TransactionSQL", params[0], "the statements");
    Database& db = session_.db();
    WriteTransaction tx(db);
    std::int64_t changed = 0;
    for (std::size_t i = 0; i < statements.size(); ++i) {
        std::string sql = trimmed("TransactionSQL", statements[i], "a statement");
        if (sql.empty()) continue;
        try {
            changed += execute(db, translateSqlServerDialect(sql), {}, session_.access.write);
        } catch (const ESqlError& e) {
            throw EOleError("TransactionSQL: statement " + std::to_string(i + 1) +
                            " failed, nothing was stored: " + e.what());
        }
    }
    tx.commit();
    return Variant(static_cast<long long>(changed));
}

// Builds an XML fragment of the caller's settings in one section: a root named by the section and
// one child per key, e.g. <Grid><Width>80</Width></Grid>. Company and user must be the session's
// own. No rows give an empty string.
Variant GatewayObject::getUserDefine(const std::vector<Variant>& params) {
    if (params.size() < 4) throw EOleError("GetUserDefine expects [company, user, program, section]");
    std::string company = trimmed("GetUserDefine", params[0], "the company");
    std::string user = trimmed("GetUserDefine", params[1], "the user");
    std::string program = upperTrimmed("GetUserDefine", params[2], "the program");
    std::string section = trimmed("GetUserDefine", params[3], "the section");
    session_.requireOwnCompany("GetUserDefine", company);
    session_.requireOwnUser("GetUserDefine", user);
    if (!isXmlName(section)) throw EOleError("GetUserDefine: invalid section name " + section);
    // Settings of the program override those of all programs.
    auto rows = queryAll(session_.db(),
                         "SELECT KEYNAME, VALUE FROM CV_USERDEFINE WHERE COMPANY = ?1 AND USERID = ?2 AND SECTION = ?3 "
                         "AND SCOPE IN (?4, ?5) ORDER BY CASE SCOPE WHEN ?5 THEN 0 ELSE 1 END",
                         {wide(company), wide(user), wide(section), wide(program), wide(kAllPrograms)});
    if (rows.empty()) return Variant(u"");
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child(section.c_str());
    // The query returns all-programs rows first and program rows after. When both scopes hold a
    // key, the later set() leaves the program's value. Stored keys that are not XML names are
    // skipped.
    for (const auto& row : rows) {
        std::string key = utf8Of(row[0]);
        if (!isXmlName(key)) continue;
        pugi::xml_node node = root.child(key.c_str());
        if (!node) node = root.append_child(key.c_str());
        node.text().set(utf8Of(row[1]).c_str());
    }
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return wide(out.str());
}

// Stores one key ('section/key') or a whole section ('.' with an XML document as value) for the
// session's own company and user under the given scope. Failures are returned as text instead of
// thrown; success returns an empty string.
Variant GatewayObject::setUserDefine(const std::vector<Variant>& params) {
    if (params.size() < 5) return wide("SetUserDefine expects [company, user, scope, path, value]");
    std::string company = trimmed("SetUserDefine", params[0], "the company");
    std::string user = trimmed("SetUserDefine", params[1], "the user");
    std::string scope = upperTrimmed("SetUserDefine", params[2], "the scope");
    std::string path = trimmed("SetUserDefine", params[3], "the path");
    std::string value = utf8("SetUserDefine", params[4], "the value");
    if (company.empty() || user.empty() || scope.empty())
        return wide("SetUserDefine: company, user and scope are required");
    if (company != session_.identity().companyId || user != session_.identity().userId)
        return wide("SetUserDefine: the settings of another user or company cannot be changed");
    std::vector<std::pair<std::string, std::string>> keys;
    std::string section;
    if (path == ".") {
        pugi::xml_document doc;
        // With '.', the root element names the section and each element child becomes a key with
        // its text. If a child is repeated, both are written, and the later value stays.
        if (!doc.load_string(value.c_str())) return wide("SetUserDefine: the value is not an XML document");
        pugi::xml_node root = doc.document_element();
        section = root.name();
        for (pugi::xml_node child : root.children())
            if (child.type() == pugi::node_element) keys.emplace_back(child.name(), child.text().get());
    } else {
        // Only the first '/' splits: 'Grid/Col/Width' gives section Grid and key 'Col/Width',
        // which the name check then refuses.
        std::size_t slash = path.find('/');
        if (slash == std::string::npos) return wide("SetUserDefine: the path must be section/key or .");
        section = path.substr(0, slash);
        keys.emplace_back(path.substr(slash + 1), value);
    }
    // Every name is checked before the transaction starts, so one bad key stores nothing of the
    // section.
    if (!isXmlName(section)) return wide("SetUserDefine: invalid section name");
    for (const auto& [key, v] : keys)
        if (!isXmlName(key)) return wide("SetUserDefine: invalid key name " + key);
    Database& db = session_.db();
    WriteTransaction tx(db);
    // The upsert is keyed on company, user, scope, section and key, so storing a key again
    // overwrites its value instead of adding a row.
    for (const auto& [key, v] : keys)
        execute(db,
                "INSERT INTO CV_USERDEFINE (COMPANY, USERID, SCOPE, SECTION, KEYNAME, VALUE) "
                "VALUES (?1, ?2, ?3, ?4, ?5, ?6) "
                "ON CONFLICT (COMPANY, USERID, SCOPE, SECTION, KEYNAME) DO UPDATE SET VALUE = excluded.VALUE",
                {wide(company), wide(user), wide(scope), wide(section), wide(key), wide(v)});
    tx.commit();
    return Variant(u"");
}

// Runs a stored query found by its upper-cased id. It binds the values list from the fifth
// parameter, under the session's read guard. Rows come back as arrays, or an empty Variant when
// there are none.
Variant GatewayObject::queryUdfData(const std::vector<Variant>& params) {
    if (params.size() < 1) throw EOleError("QueryUDFData expects [query id, \"\", database, \"N\", values]");
    std::string id = upperTrimmed("QueryUDFData", params[0], "the query id");
    auto query = queryAll(session_.db(), "SELECT SQLTEXT FROM CV_UDFQUERY WHERE QUERYID = ?1", {wide(id)});
    if (query.empty()) throw EOleError("QueryUDFData: unknown query " + id);
    std::vector<Variant> values;
    if (params.size() > 4 && !params[4].deref().isNullOrEmpty()) values = list("QueryUDFData", params[4], "the values");
    auto rows = queryAll(session_.db(), utf8Of(query[0][0]), values, session_.access.read);
    if (rows.empty()) return Variant();
    return rowsToVariant(rows);
}

// Returns the company's NAME/VALUE pairs, sorted by name, as a two-dimensional array. The first
// index is 0 for the name and 1 for the value; the second index is the row. Three rows give bounds
// [0..1, 0..2]. A null value becomes an empty string, and no rows means an unknown company.
Variant GatewayObject::getSysInfo(std::span<Variant> args) {
    expectArgs("GetSysInfo", args, 1, 1);
    std::string company = trimmed("GetSysInfo", args[0], "the company id");
    session_.requireOwnCompany("GetSysInfo", company);
    auto rows =
        queryAll(session_.db(), "SELECT NAME, VALUE FROM CV_SYSINFO WHERE COMPANY = ?1 ORDER BY NAME", {wide(company)});
    if (rows.empty()) throw EOleError("GetSysInfo: unknown company " + company);
    Variant result = Variant::array2(0, 1, 0, static_cast<int>(rows.size()) - 1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        result.at(0, static_cast<int>(i)) = rows[i][0];
        result.at(1, static_cast<int>(i)) = rows[i][1].isNull() ? Variant(u"") : rows[i][1];
    }
    return result;
}

// Runs the check stored for this table and code with the fourth argument's parameters and returns
// whether it found rows. A scalar fourth argument becomes the single parameter; null or empty
// gives none. The optional fifth argument is assigned the answer: every row when ANSWER is 'ROWS'
// (any case), otherwise only the first row, or an empty Variant when nothing matched.
Variant GatewayObject::checkValue(std::string_view member, std::span<Variant> args) {
    expectArgs(member, args, 4, 5);
    std::string table = upperTrimmed(member, args[0], "the table");
    std::string code = trimmed(member, args[1], "the check code");
    auto check =
        queryAll(session_.db(), "SELECT SQLTEXT, ANSWER FROM CV_CHECKCODES WHERE TABLENAME = ?1 AND CHECKCODE = ?2",
                 {wide(table), wide(code)});
    if (check.empty()) throw EOleError(std::string(member) + ": unknown check code " + table + "/" + code);
    std::vector<Variant> params;
    const Variant& p = args[3].deref();
    if (p.isArray()) params = list(member, p, "the parameters");
    else if (!p.isNullOrEmpty()) params.push_back(p);
    // A limited user's checks see only the base data they may use.
    BaseDataLimits limits = BaseDataLimits::of(session_.db(), BaseDataLimits::userOf(session_));
    // restrict also gets params, so the query runs with the text it returns and with params as it
    // leaves them.
    std::string sql = limits.restrict(session_.db(), utf8Of(check[0][0]), params);
    auto rows = queryAll(session_.db(), sql, params);
    Variant answer;
    if (!rows.empty())
        answer = upperAscii(utf8Of(check[0][1])) == "ROWS" ? rowsToVariant(rows) : Variant::arrayOf(rows[0]);
    if (args.size() > 4) args[4].assignThrough(answer);
    return Variant(!rows.empty());
}

// Proposes the next serial of a table. The last key field is the serial and the other keys must
// equal the given values. A serial is the alphanumeric characters of the date text followed by
// zero-padded digits. The serial goes to the seventh argument, or 'unKnow' with a false result
// when the next number does not fit.
Variant GatewayObject::queryMaxSeq(std::span<Variant> args) {
    expectArgs("QueryMaxSeq", args, 6, 7);
    std::string table = upperTrimmed("QueryMaxSeq", args[0], "the table");
    std::vector<std::string> keys = splitCommaList(utf8("QueryMaxSeq", args[1], "the key fields"));
    std::vector<Variant> values;
    if (args[2].deref().isArray()) values = list("QueryMaxSeq", args[2], "the key values");
    std::string prefix;
    for (char c : utf8("QueryMaxSeq", args[3], "the date text"))
        if (std::isalnum(static_cast<unsigned char>(c))) prefix += c;
    Database& db = session_.db();
    // A table not readable under the read guard never has its columns looked up and is reported
    // unknown.
    const TableRights* rights = session_.access.read.rightsOn(table);
    std::vector<ColumnInfo> columns = rights && rights->read ? db.tableColumns(table) : std::vector<ColumnInfo>{};
    if (columns.empty() || keys.empty()) throw EOleError("QueryMaxSeq: unknown table " + table);
    int serialSize = 0;
    // Each key drops any table qualifier, must name a column (compared case-insensitively) and
    // must be an identifier before it is quoted into SQL. Only the last key's declared type sets
    // the size: 'VARCHAR(10)' gives 10, and a type without '(' leaves 0.
    for (std::string& k : keys) {
        std::size_t dot = k.rfind('.');
        if (dot != std::string::npos) k = k.substr(dot + 1);
        bool found = false;
        for (const ColumnInfo& c : columns)
            if (upperAscii(c.name) == upperAscii(k)) {
                found = true;
                std::size_t open = c.declaredType.find('(');
                if (&k == &keys.back() && open != std::string::npos)
                    serialSize = std::atoi(c.declaredType.c_str() + open + 1);
            }
        if (!found || !isIdentifier(k)) throw EOleError("QueryMaxSeq: " + table + " has no column " + k);
    }
    const std::string& serial = keys.back();
    // The serial must start with the prefix. The other keys bind ?2, ?3 and so on in order, and a
    // missing value binds an empty string.
    std::string where = "\"" + serial + "\" LIKE ?1 || '%'";
    std::vector<Variant> params{wide(prefix)};
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
        where += " AND \"" + keys[i] + "\" = ?" + std::to_string(i + 2);
        params.push_back(i < values.size() ? values[i] : Variant(u""));
    }
    // Digits after the prefix are the declared size minus the prefix length when that is positive,
    // else 4, and at most 9. Prefix 'AB12' with VARCHAR(10) gives 6. Only serials of exactly
    // prefix plus width characters count toward MAX.
    int width = serialSize > static_cast<int>(prefix.size()) ? serialSize - static_cast<int>(prefix.size()) : 4;
    width = std::min(width, 9);
    auto rows = queryAll(db,
                         "SELECT MAX(\"" + serial + "\") FROM \"" + table + "\" WHERE " + where + " AND length(\"" +
                             serial + "\") = " + std::to_string(prefix.size() + static_cast<std::size_t>(width)),
                         params);
    // The number is the digits after the prefix of the largest serial, plus 1. 'AB12000041' gives
    // 42 and then 'AB12000042'; with no match the count starts at 1.
    long long next = 1;
    if (!rows.empty() && !rows[0][0].isNull()) {
        std::string last = utf8Of(rows[0][0]).substr(prefix.size());
        next = std::atoll(last.c_str()) + 1;
    }
    std::string digits = std::to_string(next);
    // With width 6, 999999 + 1 has 7 digits and cannot be written, so no serial is proposed.
    if (static_cast<int>(digits.size()) > width) {
        if (args.size() > 6) args[6].assignThrough(Variant(u"unKnow"));
        return Variant(false);
    }
    std::string result = prefix + std::string(static_cast<std::size_t>(width) - digits.size(), '0') + digits;
    if (args.size() > 6) args[6].assignThrough(wide(result));
    return Variant(true);
}

LookupServerObject::LookupServerObject(Session& session) : ServerObject("F2WindowS.Class1"), session_(session) {
    // Finds the lookup by upper-cased table and kind and binds the typed text (empty when absent)
    // as its only parameter before the base-data limits apply. It returns [captions, rows]; rows
    // is an empty array when nothing matches.
    addMethod("F2Query", [this](std::span<Variant> a) {
        expectArgs("F2Query", a, 2, 4);
        std::string table = upperTrimmed("F2Query", a[0], "the table");
        std::string kind = trimmed("F2Query", a[1], "the kind");
        std::string typed = a.size() > 2 ? trimmed("F2Query", a[2], "the typed text") : std::string();
        auto lookup =
            queryAll(session_.db(), "SELECT SQLTEXT, CAPTIONS FROM CV_LOOKUPS WHERE TABLENAME = ?1 AND KIND = ?2",
                     {wide(table), wide(kind)});
        if (lookup.empty()) throw EOleError("F2Query: no lookup " + table + "/" + kind);
        std::vector<Variant> params{wide(typed)};
        BaseDataLimits limits = BaseDataLimits::of(session_.db(), BaseDataLimits::userOf(session_));
        std::string sql = limits.restrict(session_.db(), utf8Of(lookup[0][0]), params);
        auto rows = queryAll(session_.db(), sql, params);
        std::vector<Variant> captions;
        for (const std::string& c : splitCommaList(utf8Of(lookup[0][1]))) captions.push_back(wide(c));
        return Variant::arrayOf({Variant::arrayOf(std::move(captions)), rowsToVariant(rows)});
    });
    // The user's own phrases come first, then those stored with an empty user id, because a
    // descending USERID order puts any non-empty id before ''. Each group is in SEQ order.
    addMethod("GetPhrases", [this](std::span<Variant> a) {
        expectArgs("GetPhrases", a, 1, 1);
        std::string user = trimmed("GetPhrases", a[0], "the user id");
        session_.requireOwnUser("GetPhrases", user);
        auto rows =
            queryAll(session_.db(), "SELECT PHRASE FROM CV_PHRASES WHERE USERID IN (?1, '') ORDER BY USERID DESC, SEQ",
                     {wide(user)});
        std::vector<Variant> phrases;
        for (const auto& r : rows) phrases.push_back(r[0]);
        return Variant::arrayOf(std::move(phrases));
    });
}

}  // namespace corvane::appserver
