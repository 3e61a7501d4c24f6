/*
 * Owns the Qt side of a session. It creates a QApplication only if none exists, optionally on the
 * offscreen platform with a private runtime folder, then a renderer and a dialog service bound to
 * it, and destroys them in reverse order. On top of these it offers a timer-driven run loop,
 * screenshots of forms, a modal row-choosing table and an error box.
 */
#include "platform/qt/QtSession.h"

#include <sys/stat.h>
#include <unistd.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QMessageBox>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdlib>
#include <filesystem>

#include "platform/qt/QtDialogService.h"
#include "platform/qt/QtRenderer.h"

namespace corvane::qt {

namespace {

// QApplication keeps a reference to argc and the strings of argv.
int gArgc = 1;
char gProgram[] = "CorvaneWorkCenter";
// argv ends with a null pointer, as C convention expects.
char* gArgv[] = {gProgram, nullptr};

}  // namespace

struct QtSession::Parts {
    std::unique_ptr<QApplication> ownApp;  // null when one existed already
    std::unique_ptr<QtRenderer> renderer;
    std::unique_ptr<QtDialogService> dialogs;
};

QtSession::QtSession(ui::Application& application, bool offscreen) : parts_(std::make_unique<Parts>()) {
    if (!QApplication::instance()) {
        // The platform is set only when this session creates the application, because the platform
        // plugin is chosen when QApplication is constructed; an existing instance keeps its own.
        if (offscreen) {
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            // Qt wants a private runtime folder; without a session (script
            // mode, services) make one rather than let it complain.
            if (!std::getenv("XDG_RUNTIME_DIR")) {
                // The folder is per user, named after the user id, inside the temp directory.
                std::filesystem::path folder =
                    std::filesystem::temp_directory_path() / ("corvane-runtime-" + std::to_string(getuid()));
                std::error_code ignored;
                std::filesystem::create_directories(folder, ignored);
                // Qt wants the runtime folder readable only by its owner. Errors from
                // create_directories are ignored, and if the folder is missing chmod fails, so
                // XDG_RUNTIME_DIR stays unset.
                if (chmod(folder.c_str(), 0700) == 0) setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
            }
        }
        parts_->ownApp = std::make_unique<QApplication>(gArgc, gArgv);
    }
    parts_->renderer = std::make_unique<QtRenderer>(application);
    parts_->dialogs = std::make_unique<QtDialogService>(*parts_->renderer);
}

// The dialogs use the renderer, and the renderer's widgets must go before the QApplication, hence
// this order.
QtSession::~QtSession() {
    parts_->dialogs.reset();
    parts_->renderer.reset();
    parts_->ownApp.reset();
}

ui::DialogService& QtSession::dialogs() { return *parts_->dialogs; }

// tick runs once at once; false returns 0 without entering the loop. After that it runs every
// intervalMs, and false stops the timer and quits exec, whose code is returned. The references
// captured by the lambda stay valid because exec runs inside this scope.
int QtSession::run(const std::function<bool()>& tick, int intervalMs) {
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&timer, &tick] {
        if (!tick()) {
            timer.stop();
            QApplication::quit();
        }
    });
    timer.start(intervalMs);
    if (!tick()) return 0;
    return QApplication::exec();
}

// A form with no window yet is shown first so it gets one, and error is set only on failure.
bool QtSession::saveScreenshot(ui::Form& form, const std::string& utf8Path, std::string& error) {
    QtRenderer& renderer = *parts_->renderer;
    if (!renderer.windowOf(form)) renderer.formShown(form);
    if (!renderer.windowOf(form)) {
        error = "the window cannot be drawn";
        return false;
    }
    if (!renderer.saveScreenshot(form, QString::fromStdString(utf8Path))) {
        error = "cannot save " + utf8Path;
        return false;
    }
    return true;
}

// Returns the chosen row index, or -1 on cancel, with no rows, or with no current row. With three
// rows and the second picked, the result is 1. Cells beyond the caption count are dropped, and
// short rows leave empty cells. The first row is preselected, and a double click accepts.
int QtSession::chooseRow(const std::u16string& title, const std::vector<std::u16string>& captions,
                         const std::vector<std::vector<std::u16string>>& rows) {
    QDialog dialog(QApplication::activeWindow());
    dialog.setWindowTitle(QString::fromStdU16String(title));
    auto* table = new QTableWidget(static_cast<int>(rows.size()), static_cast<int>(captions.size()), &dialog);
    QStringList headers;
    for (const std::u16string& caption : captions) headers << QString::fromStdU16String(caption);
    table->setHorizontalHeaderLabels(headers);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size() && c < captions.size(); ++c)
            table->setItem(static_cast<int>(r), static_cast<int>(c),
                           new QTableWidgetItem(QString::fromStdU16String(rows[r][c])));
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->horizontalHeader()->setStretchLastSection(true);
    if (!rows.empty()) table->selectRow(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(table, &QTableWidget::cellDoubleClicked, &dialog, &QDialog::accept);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(table);
    layout->addWidget(buttons);
    dialog.resize(420, 320);
    if (dialog.exec() != QDialog::Accepted || rows.empty()) return -1;
    int row = table->currentRow();
    return row >= 0 && row < static_cast<int>(rows.size()) ? row : -1;
}

// The box is modal and parented to the active window, which may be null.
void QtSession::showError(const std::string& utf8Title, const std::string& utf8Text) {
    QMessageBox::critical(QApplication::activeWindow(), QString::fromStdString(utf8Title),
                          QString::fromStdString(utf8Text));
}

}  // namespace corvane::qt
