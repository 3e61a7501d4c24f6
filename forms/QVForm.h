#pragma once

// TQVForm, the base of every window of the module, dialogs included: it
// carries the window's code converter (QvConverter) and language
// controller (LangController), prepares fonts and button pictures when the
// window is created, translates the window from the language files of its
// class chain, and offers the language and conversion look-ups.
//
// The kernel program window must be both a TQVForm and the form the host's
// controller drives (host::ControlledForm), so the class is written once
// over its base: TQVForm is TQVFormT<ui::Form>, and the kernel form
// derives from TQVFormT<host::ControlledForm>. Both publish the class name
// "TQVForm", which is what the language chain and isA() go by.

#include <string>
#include <string_view>

#include "host/ControlledForm.h"
#include "lang/CodeConverter.h"
#include "lang/LanguageController.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/Form.h"

namespace corvane::forms {

template <class Base>
class TQVFormT : public Base {
public:
    static const component::ClassInfo& staticClassInfo();
    const component::ClassInfo& classInfo() const override { return staticClassInfo(); }

    TQVFormT();
    ~TQVFormT() override;

    lang::TCodeConverter& QvConverter;
    lang::TQvLangController& LangController;
    // The converter has been run over the window.
    bool FormConverted = false;
    bool ApplyLanguageOnShow = true;

    // Translates target with the language file of each class of its chain
    // below the plain form class, the most basic first.
    virtual void ApplyLanguage(ui::Component& target);
    // The same for a data module, whose chain ends at the root class.
    virtual void ApplyLanguageToModule(ui::Component& target);

    // A translatable text of this window's language files (the default,
    // passed through ToUI first when convert is set, when there is none).
    std::string GetLangText(std::string_view section, std::string_view key, bool convert,
                            std::string_view defaultText) const;
    int ShowMessageDlg(const std::string& text, ui::MsgDlgType type, unsigned buttons);
    const std::string& SysCodePage() const { return QvConverter.SysCodePage; }
    const std::string& UICodePage() const { return QvConverter.UICodePage; }
    int UIConvertMode() const { return QvConverter.UIConvertMode; }

    // Published handlers (OnCreate, OnShow).
    virtual void FormCreate(ui::Component* sender);
    virtual void FormShow(ui::Component* sender);
};

extern template class TQVFormT<ui::Form>;
extern template class TQVFormT<host::ControlledForm>;

using TQVForm = TQVFormT<ui::Form>;

// Every component owner owns, at any depth, owner's own first.
template <class Fn>
void forEachOwned(ui::Component& owner, const Fn& fn) {
    for (int i = 0; i < owner.componentCount(); ++i) {
        ui::Component& c = *owner.component(i);
        fn(c);
        forEachOwned(c, fn);
    }
}

// Prepares a window's components as its creation does: input-method
// names emptied, the English interface's font, disabled button pictures.
void prepareComponents(ui::Component& form, std::string_view uiCodePage);

}  // namespace corvane::forms
