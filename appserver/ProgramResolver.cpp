/*
 * Extends TableResolver for program tables. Before each delta row is applied it checks the user's
 * add, change or delete right. Inserts then stamp the server's audit columns, and updates write
 * only the changed columns under an optimistic check. Column lookups read the table's columns from
 * the database on every call.
 */
#include "appserver/ProgramResolver.h"

#include <algorithm>

#include "appserver/ServerText.h"
#include "appserver/Session.h"
#include "platform/core/AsciiText.h"
#include "platform/core/ProgramRights.h"

namespace corvane::appserver {

namespace {

// Columns the server sets itself; updateRow never copies their values from the client.
constexpr std::string_view kStampedColumns[] = {"COMPANY",  "CREATOR",   "USR_GROUP", "CREATE_DATE",
                                                "MODIFIER", "MODI_DATE", "FLAG"};

[[noreturn]] void refuse(ReconcileCode code, std::u16string_view what) {
    throw RowRefused{code, std::u16string(reconcileText(code)) + u": " + std::u16string(what)};
}

}  // namespace

bool ProgramResolver::serverStamped(std::string_view column) {
    for (std::string_view stamped : kStampedColumns)
        if (equalsIgnoringAsciiCase(column, stamped)) return true;
    return false;
}

bool ProgramResolver::tableHas(std::string_view column) {
    return columnIndex(session().db().tableColumns(spec().table), column) >= 0;
}

void ProgramResolver::beforeApply(const DeltaRow& row) {
    // A change or delete on a table with FLAG must carry the row's original FLAG, or the row is
    // refused as malformed.
    TableResolver::beforeApply(row);
    if (row.kind != UpdateKind::Insert && tableHas("FLAG") &&
        (flagColumn() < 0 || row.original[static_cast<std::size_t>(flagColumn())].isNullOrEmpty()))
        refuse(rcMalformedRow, u"修改或删除须带记录原来的FLAG");  // a change must carry the row's original FLAG
    checkRight(row);
}

void ProgramResolver::checkRight(const DeltaRow& row) {
    const ProgramRights& rights = session().access.rights;
    if (row.kind == UpdateKind::Insert) {
        if (!rights.mayAdd()) refuse(rcNotPermitted, u"没有新增的权限");
        return;
    }
    // Whose row it is, as the database knows it (never as the client says);
    // it matters only when the rights follow the creator.
    ProgramRights::RowOwner owner = ProgramRights::RowOwner::Own;
    // The owner is read from the stored row only when rights follow the creator and the table has
    // both CREATOR and USR_GROUP; otherwise Own is assumed. A row no longer found is let through
    // for the apply step to report.
    if (rights.has(ProgramRights::kRowsByCreator) && tableHas("CREATOR") && tableHas("USR_GROUP")) {
        Condition key = keyCondition(row);
        auto stored = queryAll(session().db(),
                               "SELECT CREATOR, USR_GROUP FROM \"" + spec().table + "\" WHERE " + key.sql, key.params);
        if (stored.empty()) return;  // the step reports the row deleted meanwhile
        const Login& login = session().login;
        owner = ProgramRights::ownerOf(utf8Of(stored[0][0]), utf8Of(stored[0][1]), login.userId, login.groupList);
    }
    if (row.kind == UpdateKind::Modify && !rights.mayEdit(owner)) refuse(rcNotPermitted, u"没有修改的权限");
    if (row.kind == UpdateKind::Delete && !rights.mayDelete(owner)) refuse(rcNotPermitted, u"没有删除的权限");
}

void ProgramResolver::insertRow(const DeltaRow& row) {
    TableResolver::insertRow(row);
    // The stamps of a new row, whatever the client sent for them.
    const Login& login = session().login;
    std::string sets;
    std::vector<Variant> params;
    // A stamp is added only when the table has the column, which keeps sets and params in step.
    // The key params are appended after them, in the SET-then-WHERE order of the placeholders.
    auto stamp = [&](const char* column, Variant value) {
        if (!tableHas(column)) return;
        sets += std::string(sets.empty() ? "" : ", ") + "\"" + column + "\" = ?";
        params.push_back(std::move(value));
    };
    stamp("COMPANY", wide(login.companyId));
    stamp("CREATOR", wide(login.userId));
    stamp("USR_GROUP", wide(login.userGroup));
    stamp("CREATE_DATE", wide(serverDateTime()));
    stamp("MODIFIER", Variant::null());
    stamp("MODI_DATE", Variant::null());
    // A new row starts at FLAG 1, with no modifier and no modification date.
    stamp("FLAG", Variant(1));
    if (sets.empty()) return;
    Condition key = keyCondition(row, true);
    params.insert(params.end(), key.params.begin(), key.params.end());
    execute(session().db(), "UPDATE \"" + spec().table + "\" SET " + sets + " WHERE " + key.sql, params);
}

void ProgramResolver::updateRow(const DeltaRow& row) {
    Condition where = originalRowCondition(row);
    std::string sets;
    std::vector<Variant> params;
    for (std::size_t i = 0; i < columns().size(); ++i) {
        if (!inTable(i) || serverStamped(columns()[i].name)) continue;
        if (!columnChanged(row, i)) continue;
        sets += std::string(sets.empty() ? "" : ", ") + quoted(i) + " = ?";
        // Each changed column also adds 'IS ?' with its original value to the WHERE clause; unlike
        // '=', IS matches NULL to NULL. Empty values are both stored and compared as NULL.
        params.push_back(row.current[i].isEmpty() ? Variant::null() : row.current[i]);
        // The column must still hold what the client started from.
        where.sql += " AND " + quoted(i) + " IS ?";
        where.params.push_back(row.original[i].isEmpty() ? Variant::null() : row.original[i]);
    }
    // With no changes the same condition is still queried, so a row changed by someone else since
    // it was read is refused either way.
    if (sets.empty()) {
        // Nothing to store; still refuse a row saved meanwhile.
        if (queryAll(session().db(), "SELECT 1 FROM \"" + spec().table + "\" WHERE " + where.sql, where.params).empty())
            refuseAsSavedMeanwhile(row);
        return;
    }
    const Login& login = session().login;
    if (tableHas("MODIFIER")) {
        sets += ", \"MODIFIER\" = ?";
        params.push_back(wide(login.userId));
    }
    if (tableHas("MODI_DATE")) {
        sets += ", \"MODI_DATE\" = ?";
        params.push_back(wide(serverDateTime()));
    }
    // FLAG counts changes modulo 1000: 998 becomes 999, 999 becomes 0, and NULL becomes 1.
    if (tableHas("FLAG")) sets += ", \"FLAG\" = (CAST(IFNULL(\"FLAG\", 0) AS INTEGER) + 1) % 1000";
    params.insert(params.end(), where.params.begin(), where.params.end());
    // When no row is updated, the original values no longer match, and the row is refused as saved
    // meanwhile.
    if (execute(session().db(), "UPDATE \"" + spec().table + "\" SET " + sets + " WHERE " + where.sql, params) == 0)
        refuseAsSavedMeanwhile(row);
}

}  // namespace corvane::appserver
