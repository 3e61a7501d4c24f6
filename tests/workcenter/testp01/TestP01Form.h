#pragma once

// A minimal program window for the controller's tests and for the test
// program module TESTP01C.so: a real form of the component model (caption,
// tool bar, the login's fields, a note record of its own with two
// data-aware edits, status bar) that the host's renderer can show once
// the host hands over its application object. It keeps a broker, starts
// up the way the kernel form does (login data, program id from the
// module's file name, services, settings), closes itself for good when
// asked to close, and records what happened to it. Like every program
// window it converts its texts to the interface's code page and translates
// them from its language files (TfrmTestP01.Lng), and shows data in the
// interface's code page. The host's own script commands (key, focus, type,
// click, dump) reach its window through the component model; its own
// commands reach its broker:
//   showmsg T CODE [ARG]  the broker's ShowMsg; prints ANSWER <n>
//   exec PROGRAM          the broker's ExecProgram; prints STATUS <n>
//   help TOPIC            the host's CallHelp with the module code
//   title                 TITLE <program name>[<company name>]
//   caption               CAPTION <the window's caption>
//   panel                 PANEL <the status bar's first panel>
//   check TABLE CODE [ARG...]  the broker's CheckValue; prints CHECK <0|1> <values...>
//   phrase [TEXT]         the broker's GetPhrase; prints PHRASE <text>
//   server [PROGRAM]      the module's own "COPIS01S.Class1" logs in; prints
//                         LOGIN <status> and, when accepted, TODAY <yyyymmdd>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "host/BrokerOwner.h"
#include "host/Brokers.h"
#include "host/ControlledForm.h"
#include "lang/CodeConverter.h"
#include "lang/LanguageController.h"
#include "platform/ui/CreateControl.h"

namespace corvane::testp01 {

// The test program's window, of class "TfrmTestP01" (its language files
// are named after it).
class TestP01Form : public host::ControlledForm, public host::BrokerOwner {
    CORVANE_COMPONENT()
public:
    TestP01Form();
    ~TestP01Form() override;

    // What happened, in order: "show", "hide", "destroy", "close", "initialize",
    // "update-edit-state", "modal", ...
    std::vector<std::string>& log() { return log_; }
    // Initialize's answer (tests make it fail).
    bool initializeResult = true;
    // The form's own close handler raises (a refused close).
    bool closeRaises = false;
    // Close action the form's own close handler chooses.
    ui::CloseAction ownCloseAction = ui::CloseAction::caFree;
    // Runs inside showModal, as the person using the window (default: closes it).
    std::function<void(TestP01Form&)> duringModal;
    // Destroyed forms report here (tests watch the lifetime).
    std::function<void()> onDeleted;

    // ControlledForm
    host::TBrokers& broker() override { return broker_; }
    bool Initialize(const Variant& params) override;
    void UpdateEditState() override;
    void bringToFront() override { log_.push_back("front"); }
    std::int64_t windowHandle() override;
    void setDialogService(ui::DialogService* service) override { dialogs_ = service; }
    void processMessages() override;
    // The person using the window acts inside (duringModal); the host's
    // modal loop is not needed.
    int showModal() override;
    bool scriptCommand(std::string_view command, std::string_view argument, std::vector<std::string>& output) override;

    // BrokerOwner: the window's converter decides the code pages.
    std::string caption() const override { return caption_; }
    std::string uiCodePage() const override { return converter_->UICodePage; }
    std::string sysCodePage() const override { return converter_->SysCodePage; }
    int uiConvertMode() const override { return converter_->UIConvertMode; }
    std::string toUI(const std::string& text) const override { return converter_->textToUI(text); }
    ui::DialogService* dialogService() const override { return dialogs_; }

    void post(std::function<void()> message) { posted_.push_back(std::move(message)); }
    std::string caption_;

private:
    // One row of RESI01 inserted, changed or deleted on the server directly;
    // "APPLIED", or "REFUSED <code> <text>" with the server's reconcile error.
    std::string applyToServer(const std::string& kind, const std::string& key);
    void buildWindow();
    void buildNotePanel();
    void convertAndTranslate();
    void fillWindow();
    template <class T>
    T& make(const std::string& name, ui::Control* parent) {
        return ui::createControl<T>(*this, name, parent);
    }
    // An edit "ed<name>" at top with its label "lbl<name>" on its left.
    template <class EditT>
    EditT& labelledEdit(const std::string& name, const char* caption, ui::Control& parent, int top);

    std::int64_t handle_ = 0;
    ui::DialogService* dialogs_ = nullptr;
    std::deque<std::function<void()>> posted_;
    std::vector<std::string> log_;
    host::TBrokers broker_{this};
    lang::TCodeConverter* converter_ = nullptr;
    lang::TQvLangController* langController_ = nullptr;
    bool converted_ = false;
    std::string windowCaption_;  // the caption as translated, before the title is added
};

// The program id of a module file: the name before its first ".", without
// trailing characters up to the last digit, in upper case ("TESTP01C.so"
// gives "TESTP01").
std::string programIdOf(const std::string& modulePath);

}  // namespace corvane::testp01
