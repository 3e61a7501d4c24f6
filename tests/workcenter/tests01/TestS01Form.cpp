/*
 * Builds the single-table test window over the resource fields on the TfrmSingle framework, with
 * script commands for host options, starting another run of the program and reading back results.
 * TdmTestS01 keeps MB003 and adds the resource defaults after the base defaults. TfrmTestS01
 * creates that module, fills the tbsHead1 page and the gdHead grid with controls bound to dsMain,
 * and in PrepareForm names the required, guarded and phrase fields and the focus controls. Every
 * TfrmTestS01's FormClose writes the file-level lastResultCode, and the lastresult command reads
 * it.
 */
#include "tests/workcenter/tests01/TestS01Form.h"

#include "config/IniFile.h"
#include "config/LibStrs.h"
#include "controls/LibVCLs.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/CreateControl.h"
#include "platform/ui/StdCtrls.h"
#include "tests/workcenter/ResourceData.h"

namespace corvane::tests01 {

using db::DataSource;
using db::Field;

using config::CutToken;
using config::parseIntegerText;

namespace {
// The result code of the last test window that closed (the windows of one
// module share it, so a window can report on one it opened).
std::int32_t lastResultCode = 0;
}  // namespace

CORVANE_DEFINE_CLASS(TdmTestS01, "TdmTestS01", data::TdmSingle, (void)p)

TdmTestS01::TdmTestS01() {
    setName("dmTestS01");
    cdsMain.setProviderName("pvdMain");
    test::addResourceFields(cdsMain);
    test::attachResourceChecks(*this, cdsMain);
    SetKeepFields("MB003");
}

void TdmTestS01::SetNewRecordDefaults() {
    data::TdmSingle::SetNewRecordDefaults();
    // The resource defaults run after the base defaults, so they win on any field both set.
    test::proposeResourceDefaults(*this, cdsMain);
}

// ------------------------------------------------------------------ form

CORVANE_DEFINE_CLASS(TfrmTestS01, "TfrmTestS01", forms::TfrmSingle, (void)p)

TfrmTestS01::TfrmTestS01() {
    setName("frmTestS01");
    setCaption("单档测试程序");
    setBounds(0, 0, 640, 420);
    // This must come before buildPage, which reaches dsMain through dm().
    setDataModule(&create<TdmTestS01>());
    buildPage();
}

void TfrmTestS01::buildPage() {
    DataSource* source = &dm().dsMain;
    int top = 8;
    // Six rows start at tops 8 to 158, 30 pixels apart; MB003 is the third, at 68, where txtMB003
    // is placed beside it.
    for (auto [field, caption] : {std::pair{"MB001", "资源编号"},
                                  {"MB002", "资源名称"},
                                  {"MB003", "工厂"},
                                  {"MB004", "每日最大产能"},
                                  {"MB005", "每日正常产能"},
                                  {"MB007", "备注"}}) {
        // The controls are owned by the form but parented to the tbsHead1 page.
        auto& label = ui::createControl<ui::Label>(*this, std::string("lbl") + field, &tbsHead1);
        label.setCaption(caption);
        label.setBounds(16, top + 3, 90, 16);
        auto& edit = ui::createControl<ui::DBEdit>(*this, std::string("ed") + field, &tbsHead1);
        edit.setBounds(110, top, 200, 22);
        edit.setDataSource(source);
        edit.setDataField(field);
        top += 30;
    }
    auto& factoryName = ui::createControl<ui::DBText>(*this, "txtMB003", &tbsHead1);
    factoryName.setBounds(320, 68, 160, 22);
    factoryName.setDataSource(source);
    factoryName.setDataField("MB003C");
    for (auto [field, title] : {std::pair{"MB001", "资源编号"},
                                {"MB002", "资源名称"},
                                {"MB003", "工厂"},
                                {"MB003C", "工厂名称"},
                                {"MB004", "每日最大产能"}})
        gdHead.addColumn(field, title, 80);
}

void TfrmTestS01::PrepareForm() {
    // The base preparation runs first, so the settings below replace whatever it set for the same
    // properties.
    forms::TfrmSingle::PrepareForm();
    SetRequiredFields("cdsMain:MB002");
    GuardedFieldsA = "cdsMain:MB004";
    GuardedFieldsB = "cdsMain:MB005";
    PhraseFields = "cdsMain:MB007";
    // These focus controls are the edits named in buildPage's loop, edMB001 and edMB002.
    AddFocusControl = static_cast<ui::Control*>(findComponent("edMB001"));
    EditFocusControl = static_cast<ui::Control*>(findComponent("edMB002"));
}

void TfrmTestS01::HandleF2Key(int& key, ui::Control* control) {
    forms::TfrmSingle::HandleF2Key(key, control);
    Field* field = control ? control->field() : nullptr;
    // Unlike TfrmTestK01, a read-only field returns here without clearing the key.
    if (!field || &field->dataSet() != &dm().cdsMain || field->readOnly()) return;
    if (field->fieldName() == "MB003") LookupField(*field, "CMSMB", Variant(), "01");
    else if (field->fieldName() == "MB007") LookupPhrase(*field);
}

void TfrmTestS01::FormClose(ui::Component* sender, ui::CloseAction& action) {
    forms::TfrmSingle::FormClose(sender, action);
    // The code is copied after the base handling, so it holds whatever ResultCode the base left.
    lastResultCode = ResultCode;
}

bool TfrmTestS01::execCommand(std::string_view argument, std::vector<std::string>& output) {
    std::string rest(argument);
    // For "1 - MB001=R1 MB002=X", mode is "1", start is "-" and the two pairs follow.
    std::string mode = CutToken(rest, " ");
    std::string start = CutToken(rest, " ");
    std::vector<std::pair<std::string, std::string>> values;
    while (!rest.empty()) {
        std::string pair = CutToken(rest, " ");
        std::size_t equals = pair.find('=');
        // A token with no "=" is dropped.
        if (equals != std::string::npos) values.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
    }
    Variant preset;
    if (!values.empty()) {
        // The preset is a 2-by-n array: row 0 holds the names and row 1 the values, with columns 0
        // to n-1; with no pairs it stays an empty Variant.
        preset = Variant::array2(0, 1, 0, static_cast<int>(values.size()) - 1);
        for (std::size_t i = 0; i < values.size(); ++i) {
            preset.at(0, static_cast<int>(i)) = values[i].first;
            preset.at(1, static_cast<int>(i)) = values[i].second;
        }
    }
    long long runMode = 0;
    // The run mode is checked only after the tokens are cut, and a non-number stops the command
    // before ExecProgram runs.
    if (!parseIntegerText(mode, runMode)) {
        output.push_back("exec needs a run mode");
        return false;
    }
    Variant result;
    // A start of "-" passes an empty Variant as the start value.
    std::int64_t status = Broker.ExecProgram("TESTS01", start == "-" ? Variant() : Variant(start), true, result,
                                             Variant::arrayOf({runMode, 0, preset}));
    output.push_back("STATUS " + std::to_string(status));
    return true;
}

bool TfrmTestS01::scriptCommand(std::string_view command, std::string_view argument, std::vector<std::string>& output) {
    if (command == "hostoptions") {
        long long options = 0;
        if (!parseIntegerText(std::string(argument), options)) {
            output.push_back("hostoptions needs a number");
            return false;
        }
        // The value is cast to 16 bits, so 65537 becomes 1.
        HostOptions = static_cast<std::uint16_t>(options);
        // UpdateEditState runs at once so the new options take effect.
        UpdateEditState();
        return true;
    }
    if (command == "exec") return execCommand(argument, output);
    if (command == "lastresult") {
        output.push_back("RESULT " + std::to_string(lastResultCode));
        return true;
    }
    if (command == "exported") {
        const std::string& file = dm().lastExportFile();
        // Only the file name after the last separator is printed; with no separator, npos + 1
        // wraps to 0 and the whole path is printed.
        output.push_back("EXPORTED " + file.substr(file.find_last_of("\\/") + 1));
        return true;
    }
    return forms::TfrmSingle::scriptCommand(command, argument, output);
}

}  // namespace corvane::tests01
