/*
 * Builds the login dialog from initial details and reads the typed ones back. askLogin runs it
 * modally and writes the result into the caller's details only on OK.
 */
#include "platform/qt/LoginDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "platform/qt/QtText.h"

namespace corvane::qt {

LoginDialog::LoginDialog(const LoginDetails& initial, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("CorvaneWorkCenter"));
    // User and company are prefilled; the password field always starts empty, whatever initial
    // holds.
    user_ = new QLineEdit(QString::fromStdString(initial.userId), this);
    password_ = new QLineEdit(this);
    password_->setEchoMode(QLineEdit::Password);
    company_ = new QLineEdit(QString::fromStdString(initial.companyId), this);
    auto* form = new QFormLayout;
    form->addRow(toQt("用户代号"), user_);
    form->addRow(toQt("密码"), password_);
    form->addRow(toQt("公司代号"), company_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    // The notice label appears only when there is a notice.
    if (!initial.notice.empty()) {
        auto* notice = new QLabel(QString::fromStdString(initial.notice), this);
        notice->setWordWrap(true);
        layout->addWidget(notice);
    }
    layout->addLayout(form);
    layout->addWidget(buttons);
    (initial.userId.empty() ? user_ : password_)->setFocus();
}

LoginDetails LoginDialog::details() const {
    // User and company are trimmed, but the password is kept as typed; the notice comes back
    // empty.
    return {user_->text().trimmed().toStdString(),
            password_->text().toStdString(),
            company_->text().trimmed().toStdString(),
            {}};
}

bool askLogin(LoginDetails& details) {
    LoginDialog dialog(details);
    // On cancel details stays as it was, notice included.
    if (dialog.exec() != QDialog::Accepted) return false;
    details = dialog.details();
    return true;
}

}  // namespace corvane::qt
