/*
 * Converts message dialog button sets into the order a dialog shows them, and single buttons into
 * the modal result each one returns.
 */
#include "platform/ui/DialogService.h"

namespace corvane::ui {

// Bits are read in kOrder's fixed order, not bit order. mbOK|mbCancel|mbYes gives [mbYes, mbOK,
// mbCancel]. Bits outside the eleven buttons are ignored, and an empty set gives an empty list.
std::vector<MsgDlgBtn> buttonsInOrder(unsigned buttons) {
    static constexpr MsgDlgBtn kOrder[] = {mbYes,    mbNo,  mbOK,      mbCancel,   mbAbort, mbRetry,
                                           mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp};
    std::vector<MsgDlgBtn> shown;
    for (MsgDlgBtn b : kOrder)
        if (buttons & b) shown.push_back(b);
    return shown;
}

int modalResultOf(MsgDlgBtn button) {
    switch (button) {
        case mbYes:
            return mrYes;
        case mbNo:
            return mrNo;
        case mbOK:
            return mrOk;
        case mbCancel:
            return mrCancel;
        case mbAbort:
            return mrAbort;
        case mbRetry:
            return mrRetry;
        case mbIgnore:
            return mrIgnore;
        case mbAll:
            return mrAll;
        case mbNoToAll:
            return mrNoToAll;
        case mbYesToAll:
            return mrYesToAll;
        case mbHelp:
            return mrNone;
    }
    // Reached for a value that is not exactly one button, such as a combined set.
    return mrNone;
}

}  // namespace corvane::ui
