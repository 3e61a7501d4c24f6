#pragma once

// Why a provider refused one row of a delta, as the row's reconcile error
// tells it: the code, a standard text, and the context (the row's key).
// The application server and the in-memory provider answer with these, so
// a client data set sees the same refusals from either.

#include <span>
#include <string>
#include <string_view>

#include "platform/core/DataPacket.h"

namespace corvane {

enum ReconcileCode : int {
    rcChangedMeanwhile = 1,  // the row's FLAG is no longer the one fetched: another user saved it
    rcDeletedMeanwhile = 2,  // no row has the key any more
    rcConstraint = 3,        // a duplicate key or an empty required column
    rcMalformedRow = 4,      // the row does not fit the delta's columns
    rcDatabaseError = 5,     // any other failure of the database
    rcNotPermitted = 6,      // the user lacks the right the row's change needs
};

// The standard text of a code (UTF-16, as reconcile errors carry it).
std::u16string_view reconcileText(ReconcileCode code);

// The context of a row's reconcile error: the values of its key columns
// as text, joined by "||" (nulls as empty texts).
std::u16string reconcileContext(const RowValues& values, std::span<const int> keyColumns);

}  // namespace corvane
