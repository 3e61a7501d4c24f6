/*
 * TQVFormT adds language support to a form base: a code converter and a language controller it
 * owns, language text applied when the form shows, and message boxes shown through the converter.
 * On create, prepareComponents walks every owned component to clear its input-method name, swap
 * fonts for UI code page "437" and add disabled pictures to speed buttons. The template is
 * instantiated only for ui::Form and host::ControlledForm.
 */
#include "forms/QVForm.h"

#include "controls/LibVCLs.h"
#include "forms/DisabledGlyph.h"
#include "platform/ui/StdCtrls.h"

namespace corvane::forms {

using component::ClassInfo;

using controls::GetObjectPropByName;
using controls::HasPropByName;
using controls::SetOrdPropByName;
using controls::SetStrPropByName;

namespace {

// Only speed buttons that have exactly one non-empty glyph are changed, so running this again
// leaves a button that already has two glyphs alone.
void addDisabledGlyph(ui::Component& component) {
    if (!component.isA("TSpeedButton")) return;
    auto& button = static_cast<ui::SpeedButton&>(component);
    if (button.numGlyphs() != 1 || button.glyph().isEmpty()) return;
    button.setGlyph(withDisabledGlyph(button.glyph()));
    button.setNumGlyphs(2);
}

}  // namespace

void prepareComponents(ui::Component& form, std::string_view uiCodePage) {
    forEachOwned(form, [uiCodePage](ui::Component& c) {
        if (HasPropByName(&c, "ImeName")) SetStrPropByName(&c, "ImeName", "");
        // Only components that have a Font object get the charset and the Tahoma name.
        if (uiCodePage == "437" && GetObjectPropByName(&c, "Font")) {
            SetOrdPropByName(&c, "Font.Charset", 134);
            SetStrPropByName(&c, "Font.Name", "Tahoma");
        }
        addDisabledGlyph(c);
    });
}

template <class Base>
const ClassInfo& TQVFormT<Base>::staticClassInfo() {
    // Registers the class name "TQVForm" with the Base's class info as its parent.
    static const ClassInfo info("TQVForm", &Base::staticClassInfo());
    return info;
}

template <class Base>
TQVFormT<Base>::TQVFormT()
    : QvConverter(this->template create<lang::TCodeConverter>()),
      LangController(this->template create<lang::TQvLangController>()) {
    QvConverter.setName("QvConverter");
    QvConverter.setDesignType(lang::TDesignType::dtClient);
    LangController.setName("LangController");
    LangController.setDesignType(lang::TDesignType::dtClient);
    this->setKeyPreview(true);
    this->setShowHint(true);
    this->font().setFontName("宋体");
    this->OnCreate = [this](ui::Component* sender) { FormCreate(sender); };
    this->OnShow = [this](ui::Component* sender) { FormShow(sender); };
}

template <class Base>
TQVFormT<Base>::~TQVFormT() {
    // The destructor body runs before the members and the base go, so the owned components are
    // destroyed first.
    this->destroyOwned();  // the owned components go while the converter they may reach is whole
}

template <class Base>
void TQVFormT<Base>::FormCreate(ui::Component*) {
    FormConverted = false;
    ApplyLanguageOnShow = true;
    // Runs after the flags are reset, so a descendant can clear ApplyLanguageOnShow only after
    // this point.
    prepareComponents(*this, QvConverter.UICodePage);
}

template <class Base>
void TQVFormT<Base>::FormShow(ui::Component*) {
    if (ApplyLanguageOnShow) ApplyLanguage(*this);
}

template <class Base>
void TQVFormT<Base>::ApplyLanguage(ui::Component& target) {
    // The chain stops at "TForm" for forms and at "TQVForm" for modules.
    lang::ApplyLanguageChain(LangController, target, "TForm");
}

template <class Base>
void TQVFormT<Base>::ApplyLanguageToModule(ui::Component& target) {
    lang::ApplyLanguageChain(LangController, target, "TQVForm");
}

template <class Base>
std::string TQVFormT<Base>::GetLangText(std::string_view section, std::string_view key, bool convert,
                                        std::string_view defaultText) const {
    // The default text is converted to the UI code page only when convert is set, before it is
    // passed on as the fallback.
    std::string fallback = convert ? QvConverter.textToUI(defaultText) : std::string(defaultText);
    return lang::GetLangMsg(LangController.designType(), section, key, fallback);
}

template <class Base>
int TQVFormT<Base>::ShowMessageDlg(const std::string& text, ui::MsgDlgType type, unsigned buttons) {
    return QvConverter.ShowMessageDlg(text, type, buttons);
}

template class TQVFormT<ui::Form>;
template class TQVFormT<host::ControlledForm>;

}  // namespace corvane::forms
