#pragma once

// The window's code converter ("QvConverter"): converts design-time texts
// to the interface's code page and data between the interface's and the
// database's code pages, and whole windows (captions, hints, item lists,
// status panels, list views, fonts). Its settings come from the client
// profile when it is created.
//
// Directions: 1 BIG5 to GB, 2 GB to BIG5; any other leaves texts as they
// are. Interface modes: 0 none, 2 GB texts shown as BIG5, 4 a GB interface
// on a BIG5 system; database modes: 0 none, 1 BIG5 data under a GB
// interface, 2 GB data under a BIG5 interface.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lang/LangCommon.h"
#include "lang/TranslatorU.h"
#include "platform/core/Variant.h"
#include "platform/ui/ComponentModel.h"
#include "platform/ui/DialogService.h"

namespace corvane::ui {
class Font;
class MenuItem;
}  // namespace corvane::ui

namespace corvane::lang {

// Separates the fields of an ExceptList line: name, then property groups.
inline constexpr char kExceptSeparator = '\x03';

class TCodeConverter : public ui::Component {
    CORVANE_COMPONENT()
public:
    TCodeConverter();
    ~TCodeConverter() override;

    // Kept for symmetry with the language controller: the settings always
    // come from the client profile.
    TDesignType designType() const { return designType_; }
    void setDesignType(TDesignType type) { designType_ = type; }

    std::string SysCodePage = "936";
    std::string UICodePage = "936";
    std::string DBCodePage = "936";
    std::uint8_t UIConvertMode = 0;
    std::uint8_t DBConvertMode = 0;
    // Lines for ConvertFormWith: a component name, optionally followed by
    // the property groups to leave alone, separated by kExceptSeparator.
    std::vector<std::string> ExceptList;

    // Null unless the interface or the data converts.
    const TTranslator* translator() const { return translator_.get(); }

    // A text, or every text of an array (nested arrays included), converted
    // in the direction; numbers and other scalars come back as text. Null,
    // empty and any other direction come back as they are.
    Variant ConvertValue(int direction, const Variant& value) const;
    Variant ToUI(const Variant& value) const;
    Variant FromUI(const Variant& value) const;
    Variant DBToUI(const Variant& value) const;
    Variant UIToDB(const Variant& value) const;
    // The same for one text.
    std::string textToUI(std::string_view text) const;
    std::string textFromUI(std::string_view text) const;

    // On a BIG5 system the window's caption becomes BIG5, whatever the modes.
    void ConvertCaption(ui::Component& form) const;
    // Converts the window and everything it owns; with a list switch the
    // ExceptList names components to leave alone (or groups of theirs);
    // contents also converts the texts of tree views and string grids.
    void ConvertForm(ui::Component& form, std::string_view listSwitch, bool contents);
    // ExceptList from the variant (texts, or arrays of a name and groups),
    // then ConvertForm with the list in force.
    void ConvertFormWith(ui::Component& form, const Variant& exceptions, bool contents);
    // "SimSun" with the character set of the mode: GB2312 (134) for 0, 1
    // and 4, BIG5 (136) for 2 and 3; other modes leave the font alone.
    static void SetModeFont(int mode, ui::Font& font);
    // A standard message dialog over the owner window: the window's caption,
    // the mode's font; nothing for an empty text. The button pressed.
    int ShowMessageDlg(const std::string& text, ui::MsgDlgType type, unsigned buttons);

private:
    std::string convertText(int direction, std::string_view text) const;
    Variant convertScalar(int direction, const Variant& value) const;
    // The inverse of a mode's conversion; the value as it is on any error.
    Variant convertBack(int mode, const Variant& value) const;
    int listDirection() const;
    void convertGroup(ui::Component& component, std::string_view group) const;
    void convertKindTexts(ui::Component& component, bool contents) const;
    void convertMenuItems(ui::MenuItem& parent) const;
    void ownerDrawStyle(ui::Component& component) const;

    TDesignType designType_ = TDesignType::dtClient;
    std::unique_ptr<TTranslator> translator_;
};

}  // namespace corvane::lang
