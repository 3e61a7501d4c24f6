/*
 * Answers pick lists from the script's queue, one entry per list opened; a queued N becomes index
 * N-1, so a pick of 1 on a three-row list returns 0, and a pick outside 1..3 raises after being
 * consumed.
 */
#include "workcenter/services/Chooser.h"

#include "platform/core/Exceptions.h"

namespace corvane::workcenter {

int ScriptedChooser::choose(const ChoiceRequest& request) {
    if (queue_.empty()) throw EOleError("the " + request.kind + " list opened but no pick was queued");
    Variant pick = queue_.front();
    queue_.pop_front();
    if (pick.isNullOrEmpty()) return -1;
    std::int64_t row = pick.toInt();
    if (row < 1 || row > static_cast<std::int64_t>(request.rows.size()))
        throw EOleError("pick " + std::to_string(row) + ": the " + request.kind + " list has " +
                        std::to_string(request.rows.size()) + " rows");
    return static_cast<int>(row - 1);
}

}  // namespace corvane::workcenter
