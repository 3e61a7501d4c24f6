#pragma once

// The host's login dialog for people: user, password and company. Texts
// are UTF-8 (the host's edge); the password is never shown.

#include <string>

#include <QDialog>

class QLineEdit;
class QLabel;

namespace corvane::qt {

struct LoginDetails {
    std::string userId;
    std::string password;
    std::string companyId;
    std::string notice;  // shown above the fields, e.g. why the last try failed
};

class LoginDialog : public QDialog {
public:
    explicit LoginDialog(const LoginDetails& initial, QWidget* parent = nullptr);
    LoginDetails details() const;

    QLineEdit* userEdit() const { return user_; }
    QLineEdit* passwordEdit() const { return password_; }
    QLineEdit* companyEdit() const { return company_; }

private:
    QLineEdit* user_;
    QLineEdit* password_;
    QLineEdit* company_;
};

// Runs the dialog modally; true with the details typed when the person
// chose OK, false when they cancelled.
bool askLogin(LoginDetails& details);

}  // namespace corvane::qt
