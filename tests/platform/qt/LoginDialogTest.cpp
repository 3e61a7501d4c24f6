// The host's login dialog: it starts with the user and company it was
// given, hides the password, and hands back what was typed (or nothing
// when cancelled).

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include "platform/qt/LoginDialog.h"
#include "tests/platform/qt/QtTestApp.h"

namespace corvane::qt {
namespace {

TEST(LoginDialogTest, HandsBackWhatWasTypedOrNothing) {
    test::qtApp();
    LoginDetails details{"DS", "", "DEMO", "The login was refused."};
    QTimer::singleShot(0, [] {
        auto* dialog = dynamic_cast<LoginDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->userEdit()->text(), "DS");
        EXPECT_EQ(dialog->companyEdit()->text(), "DEMO");
        EXPECT_EQ(dialog->passwordEdit()->echoMode(), QLineEdit::Password);
        dialog->userEdit()->setText(" CLERK ");
        dialog->passwordEdit()->setText("CLERK-demo");
        dialog->accept();
    });
    ASSERT_TRUE(askLogin(details));
    EXPECT_EQ(details.userId, "CLERK");
    EXPECT_EQ(details.password, "CLERK-demo");
    EXPECT_EQ(details.companyId, "DEMO");

    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_FALSE(askLogin(details));
    EXPECT_EQ(details.userId, "CLERK");  // unchanged when cancelled
}

}  // namespace
}  // namespace corvane::qt
