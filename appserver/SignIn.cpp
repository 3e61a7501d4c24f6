/*
 * Signs a login in against CV_USERS and CV_COMPANIES, and later rechecks a known identity.
 * checkLogin runs both queries and the password check before deciding, and gives one empty result
 * for every kind of failure.
 */
#include "appserver/SignIn.h"

#include "appserver/PasswordHash.h"
#include "appserver/ServerText.h"

namespace corvane::appserver {

std::optional<Identity> checkLogin(Database& db, const std::string& userId, const std::string& password,
                                   const std::string& companyId) {
    auto user = queryAll(db, "SELECT PASSWORD_HASH, ENABLED FROM CV_USERS WHERE USERID = ?1", {wide(userId)});
    auto company = queryAll(db, "SELECT 1 FROM CV_COMPANIES WHERE COMPANY = ?1", {wide(companyId)});
    std::string hash = user.empty() ? std::string() : utf8Of(user[0][0]);
    // The password is checked in every case, so that the time taken does
    // not tell which part was wrong.
    bool passwordMatches = verifyPassword(hash, password);
    // Only the stored text "Y" counts as enabled. A missing user is never enabled, whatever the
    // password check returned.
    bool enabled = !user.empty() && utf8Of(user[0][1]) == "Y";
    if (!passwordMatches || !enabled || company.empty()) return std::nullopt;
    return Identity{userId, companyId};
}

// True only while the user row is still enabled and the company row still exists, since the cross
// join yields a row only then.
bool mayStillWork(Database& db, const Identity& identity) {
    return !queryAll(db,
                     "SELECT 1 FROM CV_USERS U, CV_COMPANIES C WHERE U.USERID = ?1 AND U.ENABLED = 'Y' "
                     "AND C.COMPANY = ?2",
                     {wide(identity.userId), wide(identity.companyId)})
                .empty();
}

}  // namespace corvane::appserver
