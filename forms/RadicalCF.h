#pragma once

// TfrmRadical, the kernel of every program window. It owns the broker and
// the program's data module, runs the start-up the controller's Execute
// triggers (Initialize), decodes the user's rights, routes the function
// keys (F1 help, F2 lookup, F3, F4, F11), runs the lookup window and the
// lookup-control exchange, and builds the window title. Outside the host
// (a program file whose name lacks "CORVANE") it starts itself with the
// host object it creates.
//
// The maintenance forms and the program's own form derive from it and
// override the virtual slots below; a hook the kernel leaves empty does
// nothing, and every operation that needs the data module skips its work
// when the form has none.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "data/DataModuleOwner.h"
#include "data/RadicalCD.h"
#include "forms/QVForm.h"
#include "host/BrokerOwner.h"
#include "host/Brokers.h"
#include "platform/core/ProgramRights.h"

namespace corvane::ui {
class ToolBar;
}

namespace corvane::forms {

// What a lookup control receives from the window when it opens its own
// lookup (GetBaseClassParam).
struct LookupControlParams {
    Variant openParams;  // the 14 elements the broker collected
    int dateFormatType = 1;
    std::string dateSeparator;
    bool rights32or34 = false;
    bool rights33or35 = false;
    bool fastInputEnabled = false;
    std::function<Variant(const Variant&)> toUI;
    std::function<Variant(const Variant&)> dbToUI;
    std::string title;
    std::string uiCodePage;
};

// Creates the program's data module, owned by the form.
using DataModuleClassRef = data::TdmRadical& (*)(ui::Component& owner);
template <class Module>
data::TdmRadical& newDataModule(ui::Component& owner) {
    return owner.create<Module>();
}

// The lookup state of the window (F2State).
enum F2State : std::uint8_t { f2Normal = 0, f2Collecting = 1, f2Delivering = 2 };

// User messages that run the function-key handlers (WM_USER + 10 .. + 13).
constexpr unsigned WM_F2KEY = ui::WM_USER + 10, WM_F3KEY = ui::WM_USER + 11, WM_F4KEY = ui::WM_USER + 12,
                   WM_F11KEY = ui::WM_USER + 13;

class TfrmRadical : public TQVFormT<host::ControlledForm>, public host::BrokerOwner, public data::DataModuleOwner {
    CORVANE_COMPONENT()
public:
    TfrmRadical();
    ~TfrmRadical() override;

    host::TBrokers Broker{this};
    int DateFormatType = 1;
    std::string DateSeparator;
    ProgramRights Rights = ProgramRights::initial();
    std::string GroupList;
    std::string ExPower;
    std::uint8_t SqlType = 0;
    Variant StartExtra;
    std::int64_t HostWindow = 0;
    std::string ReportProgramId;
    std::string ProfilePath;
    std::uint8_t F2State = f2Normal;
    bool FastInputEnabled = false;
    bool CloseOnPaint = false;
    Variant LookupOpenParams;
    Variant ReturnedRows;

    // The program's data module; null for a window without one.
    data::TdmRadical* dataModule() const { return dataModule_.get(); }
    void setDataModule(data::TdmRadical* module) { dataModule_ = module; }

    // ---- virtual slots
    virtual void HandleF2Key(int& key, ui::Control* control);
    virtual void HandleF3Key(int& key, ui::Control* control);
    virtual void HandleF4Key(int& key, ui::Control* control);
    virtual void HandleF11Key(int& key, ui::Control* control);
    virtual void AfterFormShow() {}
    virtual void Reserved() {}
    virtual void InitializeView() {}
    virtual void LoadRights();
    virtual void PrepareForm();
    virtual std::int64_t OpenProgram(std::string_view programId, const Variant& param);
    virtual std::string GetProgramName(std::string_view programId);
    virtual void SetupGrids() {}
    virtual void SetupUserFields() {}
    // The start-up the controller triggers; false when the server refused
    // the login (nothing is opened then, nothing granted).
    bool Initialize(const Variant& params) override;
    void UpdateEditState() override {}
    // The program's data-module class; none for the plain kernel.
    virtual DataModuleClassRef DataModuleClass() const { return nullptr; }

    // ---- dynamic operations
    virtual void GetProgramId(std::string& id) const;
    virtual void GetHelpContext(std::string_view prefix, std::string& topic) const;
    void afterMessageDialog() override {}

    // ---- published handlers
    void FormCreate(ui::Component* sender) override;
    void FormShow(ui::Component* sender) override;
    virtual void FormDestroy(ui::Component* sender);
    virtual void FormClose(ui::Component* sender, ui::CloseAction& action);
    virtual void FormKeyDown(ui::Component* sender, int& key, unsigned shift);
    virtual void FormKeyPress(ui::Component* sender, char& key);
    virtual void FormResize(ui::Component* sender);
    virtual void FormPaint(ui::Component* sender);
    // The lookup-control exchange: a lookup control asks for what it opens
    // its own lookup with, then hands back the rows the user chose.
    void GetBaseClassParam(ui::Control* child, LookupControlParams& param);
    void SetReturn(ui::Control* child, const Variant& data);

    // ---- for descendants
    bool IsHosted();
    void ShowHelp();
    void LookupField(db::Field& field, std::string_view table, const Variant& params, std::string_view kind);
    void LookupPhrase(db::Field& field);
    void RebindDataSources(db::DataSource& source);
    void ArrangeToolButtons(ui::ToolBar& toolBar);
    Variant ToUI(const Variant& value) const { return QvConverter.ToUI(value); }
    Variant FromUI(const Variant& value) const { return QvConverter.FromUI(value); }
    Variant DBToUI(const Variant& value) const { return QvConverter.DBToUI(value); }

    // ---- host::ControlledForm
    host::TBrokers& broker() override { return Broker; }
    void bringToFront() override;
    std::int64_t windowHandle() override;
    void setDialogService(ui::DialogService* service) override { dialogs_ = service; }
    void processMessages() override;
    // Commands of every program window: "rights" (RIGHTS <elements>),
    // "title" (TITLE <caption>), "login" (LOGIN <the server's answer>).
    bool scriptCommand(std::string_view command, std::string_view argument, std::vector<std::string>& output) override;

    // ---- host::BrokerOwner
    std::string caption() const override { return ui::Form::caption(); }
    std::string uiCodePage() const override { return QvConverter.UICodePage; }
    std::string sysCodePage() const override { return QvConverter.SysCodePage; }
    int uiConvertMode() const override { return QvConverter.UIConvertMode; }
    std::string toUI(const std::string& text) const override { return QvConverter.textToUI(text); }
    bool hasRight(int element) const override { return Rights.has(element); }
    int f2State() const override { return F2State; }
    void setLookupOpenParams(const Variant& params) override { LookupOpenParams = params; }
    Variant returnedRows() const override { return ReturnedRows; }
    ui::DialogService* dialogService() const override;

    // ---- data::DataModuleOwner
    std::string toUI(std::string_view text) const override { return QvConverter.textToUI(text); }
    std::string fromUI(std::string_view text) const override { return QvConverter.textFromUI(text); }
    std::string dbToUI(std::string_view text) const override;
    void focusFieldControl(db::Field& field) override;
    int messageBox(const std::string& text, unsigned buttons) override;

protected:
    // The running program's file name (tests stand in another).
    virtual std::string runningProgramName() const;
    // Posts a call to run once messages are processed.
    void post(std::function<void()> message);
    // The login was refused: says why.
    void showLoginRefused(std::int64_t status);
    // The data module's server refused the login (or could not be reached).
    bool loginRefused() const;

private:
    void decodeRights();
    void startStandAlone();
    void convertAndTranslate();
    void setTitle();
    void showErrorBox(const std::string& text);

    component::ComponentRef<data::TdmRadical> dataModule_;
    ui::DialogService* dialogs_ = nullptr;
    std::deque<std::function<void()>> posted_;
    std::int64_t handle_ = 0;
};

// The program id of a module file: the name before its first ".", cut
// back to its last digit, in upper case ("RESI01C.so" gives "RESI01");
// empty without a "." or a digit.
std::string programIdOfModule(std::string_view modulePath);

}  // namespace corvane::forms
