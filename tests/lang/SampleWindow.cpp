/*
 * Builds the language tests' sample form: a label, a button, a combo box, a status bar, a list
 * view, a grid, an edit and a panel holding a label of its own, each named and given Chinese
 * captions, hints, items, columns or text. TfrmLangChild is registered here too and builds the
 * same controls through the inherited constructor.
 */
#include "tests/lang/SampleWindow.h"

namespace corvane::lang::test {

CORVANE_DEFINE_CLASS(TfrmLangSample, "TfrmLangSample", ui::Form, (void)p)
CORVANE_DEFINE_CLASS(TfrmLangChild, "TfrmLangChild", TfrmLangSample, (void)p)

namespace {
// Creates a T owned by owner, names it and places it on parent; the constructor passes the form
// for both, except for lblInside.
template <class T>
T& make(ui::Component& owner, ui::Control& parent, const char* name) {
    T& control = owner.create<T>();
    control.setName(name);
    control.setParent(&parent);
    return control;
}
}  // namespace

TfrmLangSample::TfrmLangSample(ui::Application* application) : ui::Form(application) {
    setName("frmLangSample");
    setCaption("资源主档");
    setHint("资源");
    lblName = &make<ui::Label>(*this, *this, "lblName");
    lblName->setCaption("资源名称");
    btnOK = &make<ui::Button>(*this, *this, "btnOK");
    btnOK->setCaption("确定");
    btnOK->setHint("保存资料");
    cboKind = &make<ui::ComboBox>(*this, *this, "cboKind");
    cboKind->setItems({"机器", "人力"});
    cboKind->setItemIndex(1);
    status = &make<ui::StatusBar>(*this, *this, "Status");
    status->addPanel("浏览", 80);
    status->addPanel("", 80);
    lvList = &make<ui::ListView>(*this, *this, "lvList");
    lvList->addColumn("代号", 60);
    lvList->addColumn("名称", 120);
    lvList->addItem("R01", {"机器"});
    gdHead = &make<ui::DBGrid>(*this, *this, "gdHead");
    gdHead->addColumn("MB001", "代号", 60);
    gdHead->addColumn("MB002", "名称", 120);
    gdHead->addColumn("MB003", "工厂", 80);
    edCode = &make<ui::Edit>(*this, *this, "edCode");
    edCode->setText("资源");
    pnlHidden = &make<ui::Panel>(*this, *this, "pnlHidden");
    pnlHidden->setCaption("隐藏");
    // The panel both owns and parents this label, so it sits one level down, under pnlHidden
    // rather than the form.
    lblInside = &make<ui::Label>(*pnlHidden, *pnlHidden, "lblInside");
    lblInside->setCaption("里面");
}

}  // namespace corvane::lang::test
