/*
 * Tests a dialog service for scripted runs. Answers queued with queueAnswer are used in order by
 * message dialogs and modal forms alike, and each dialog is recorded with its request, its answer
 * and, for forms, the form's name. A dialog that finds no answer queued is added to unexpected()
 * and given a fallback answer: Cancel if offered, else the default button, else the first button.
 * onShowModal receives the answer chosen for a modal form and may replace it. clear() empties the
 * records.
 */
#include "platform/ui/ScriptedDialogService.h"

#include <gtest/gtest.h>

#include "platform/ui/Form.h"

namespace corvane::ui {
namespace {

MessageDialogRequest request(unsigned buttons, MsgDlgBtn defaultButton, const char* text) {
    MessageDialogRequest r;
    r.buttons = buttons;
    r.defaultButton = defaultButton;
    r.text = text;
    return r;
}

TEST(ScriptedDialogServiceTest, QueuedAnswersAreGivenInOrderAndEveryDialogIsRecorded) {
    ScriptedDialogService dialogs;
    dialogs.queueAnswer(mrYes);
    dialogs.queueAnswer(mrCancel);
    std::vector<std::string> seen;
    // Runs once per dialog, after the record for it is made.
    dialogs.onDialog = [&seen](const ScriptedDialogService::Record& r) { seen.push_back(r.request.text); };
    EXPECT_EQ(dialogs.messageDialog(request(mbYes | mbNo | mbCancel, mbYes, "first")), mrYes);
    EXPECT_EQ(dialogs.messageDialog(request(mbOK | mbCancel, mbOK, "second")), mrCancel);
    EXPECT_EQ(dialogs.pendingAnswers(), 0u);
    ASSERT_EQ(dialogs.dialogs().size(), 2u);
    EXPECT_EQ(dialogs.dialogs()[1].answer, mrCancel);
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(dialogs.unexpected().empty());
}

TEST(ScriptedDialogServiceTest, UnexpectedDialogsAreFlaggedAndAnsweredCautiously) {
    struct Case {
        unsigned buttons;
        MsgDlgBtn defaultButton;
        int answer;
    };
    // Third case: the default is cast from 0 and no Cancel is offered, so the first button, Yes,
    // is the answer.
    const Case cases[] = {
        {mbOK | mbCancel, mbOK, mrCancel},                              // cancel when there is one
        {mbYes | mbNo, mbNo, mrNo},                                     // else the default button
        {mbYes | mbNo | mbYesToAll, static_cast<MsgDlgBtn>(0), mrYes},  // else the first
        {mbOK, mbOK, mrOk},
    };
    for (const Case& c : cases) {
        ScriptedDialogService dialogs;
        EXPECT_EQ(dialogs.messageDialog(request(c.buttons, c.defaultButton, "unasked")), c.answer) << c.buttons;
        ASSERT_EQ(dialogs.unexpected().size(), 1u);
        EXPECT_EQ(dialogs.unexpected()[0].request.text, "unasked");
    }
}

TEST(ScriptedDialogServiceTest, ModalFormsTakeQueuedAnswersToo) {
    ScriptedDialogService dialogs;
    // The service names the form in its record and otherwise only passes it on.
    ComponentPtr<Form> form = makeComponent<Form>();
    form->setName("frmQuery");
    dialogs.queueAnswer(mrOk);
    // The queued answer is returned without the form being shown.
    EXPECT_EQ(dialogs.showModal(*form), mrOk);
    EXPECT_TRUE(dialogs.unexpected().empty());
    EXPECT_EQ(dialogs.dialogs().back().formName, "frmQuery");
    EXPECT_FALSE(form->visible());
    // Nothing is queued now, so the fallback mrCancel is returned and the run is counted as
    // unexpected.
    EXPECT_EQ(dialogs.showModal(*form), mrCancel);
    EXPECT_EQ(dialogs.unexpected().size(), 1u);
    dialogs.clear();
    int ran = 0;
    // With no answer queued, the hook gets mrCancel and turns it into mrNo. The run is then not
    // listed as unexpected.
    dialogs.onShowModal = [&ran](Form&, int queued) {
        ++ran;
        return queued == mrCancel ? mrNo : queued;
    };
    EXPECT_EQ(dialogs.showModal(*form), mrNo);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(dialogs.unexpected().empty());
}

}  // namespace
}  // namespace corvane::ui
