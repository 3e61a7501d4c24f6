/*
 * Answers message dialogs and modal forms without showing them. Queued modal results are used in
 * first-in, first-out order, each dialog is stored with its answer, and dialogs answered without a
 * queued result are marked unexpected. Optional onShowModal and onDialog hooks can shape and
 * observe each answer.
 */
#include "platform/ui/ScriptedDialogService.h"

#include "platform/ui/Form.h"

namespace corvane::ui {

void ScriptedDialogService::queueAnswer(int modalResult) { answers_.push_back(modalResult); }

int ScriptedDialogService::fallbackAnswer(const MessageDialogRequest& request) {
    // Without a queued answer: Cancel if it is offered; else the default button if it is shown
    // (Yes|No with default No gives No's result); else the first button in order; with no buttons,
    // mrCancel.
    if (request.buttons & mbCancel) return mrCancel;
    if (request.defaultButton != 0 && (request.buttons & request.defaultButton))
        return modalResultOf(request.defaultButton);
    std::vector<MsgDlgBtn> shown = buttonsInOrder(request.buttons);
    return shown.empty() ? mrCancel : modalResultOf(shown.front());
}

int ScriptedDialogService::messageDialog(const MessageDialogRequest& request) {
    Record record;
    record.request = request;
    if (answers_.empty()) {
        // Only this branch and showModal mark a record for unexpected().
        record.expected = false;
        record.answer = fallbackAnswer(request);
    } else {
        record.answer = answers_.front();
        answers_.pop_front();
    }
    records_.push_back(record);
    if (onDialog) onDialog(record);
    return record.answer;
}

int ScriptedDialogService::showModal(Form& form) {
    Record record;
    record.request.type = MsgDlgType::Custom;
    record.request.buttons = 0;
    // Unnamed forms are recorded by class name.
    record.formName = form.name().empty() ? form.className() : form.name();
    int queued = mrCancel;
    if (answers_.empty()) {
        // A form with no queued answer counts as expected only when onShowModal decides its
        // result.
        record.expected = onShowModal != nullptr;
    } else {
        queued = answers_.front();
        answers_.pop_front();
    }
    // The handler receives the queued answer (mrCancel when there is none), and its return value
    // is final.
    record.answer = onShowModal ? onShowModal(form, queued) : queued;
    records_.push_back(record);
    if (onDialog) onDialog(record);
    return record.answer;
}

std::vector<ScriptedDialogService::Record> ScriptedDialogService::unexpected() const {
    std::vector<Record> found;
    for (const Record& record : records_)
        if (!record.expected) found.push_back(record);
    return found;
}

void ScriptedDialogService::clear() {
    // Leftover answers are dropped too, so they cannot answer the next script.
    answers_.clear();
    records_.clear();
}

}  // namespace corvane::ui
