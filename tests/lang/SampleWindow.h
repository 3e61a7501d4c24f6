#pragma once

// A small window of the component model for the language tests: a form
// class of its own (and one derived from it) with the kinds of controls
// the converter and the language files reach.

#include "platform/ui/ComCtrls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"

namespace corvane::lang::test {

class TfrmLangSample : public ui::Form {
    CORVANE_COMPONENT()
public:
    explicit TfrmLangSample(ui::Application* application = nullptr);

    ui::Label* lblName;
    ui::Button* btnOK;
    ui::ComboBox* cboKind;
    ui::StatusBar* status;
    ui::ListView* lvList;
    ui::DBGrid* gdHead;
    ui::Edit* edCode;
    ui::Panel* pnlHidden;
    ui::Label* lblInside;  // owned by pnlHidden
};

class TfrmLangChild : public TfrmLangSample {
    CORVANE_COMPONENT()
public:
    using TfrmLangSample::TfrmLangSample;
};

}  // namespace corvane::lang::test
