/*
 * Implements the code converter component. Its constructor reads code pages and conversion modes
 * from the client profile, and ConvertValue converts Variants, scalars and arrays alike, between
 * BIG5 and GB with the translator. ConvertForm walks the components a window owns to convert
 * captions, hints, item lists, status panels, list views and menus and to set fonts.
 * ConvertFormWith first fills ExceptList, which ConvertForm consults for each component.
 * ShowMessageDlg builds a message request and passes it to the application's dialog service.
 */
#include "lang/CodeConverter.h"

#include <algorithm>

#include "config/LibStrs.h"
#include "config/TessaroINI.h"
#include "controls/LibVCLs.h"
#include "platform/core/AsciiText.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Control.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menu.h"
#include "platform/ui/StdCtrls.h"

namespace corvane::lang {

using controls::GetObjectPropByName;
using controls::GetOrdPropByName;
using controls::GetStrPropByName;
using controls::HasPropByName;
using controls::SetOrdPropByName;
using controls::SetStrPropByName;

using config::TTessaroIniC;
using config::WriteAlertLog;

// Registers the class with one published enumeration property, DesignType, read and written
// through designType and setDesignType.
CORVANE_DEFINE_CLASS(TCodeConverter, "TCodeConverter", ui::Component,
                     p.enumeration("DesignType", {"dtClient", "dtServer"}, &TCodeConverter::designType,
                                   &TCodeConverter::setDesignType))

namespace {

// The property groups ConvertForm visits on each component, which are also the group names an
// ExceptList line can exclude; convertGroup does nothing for "Text".
constexpr const char* kGroups[] = {"Font", "TitleFont", "Caption", "Hint", "Items", "Lines", "Text", "Style", "Panels"};

std::vector<std::string> splitFields(const std::string& line) {
    std::vector<std::string> fields;
    // Splits on kExceptSeparator; a line without it gives a single field and adjacent separators
    // give empty fields, e.g. a name, a separator, "Font", a separator and "Hint" give three
    // fields.
    for (std::size_t start = 0;;) {
        std::size_t end = line.find(kExceptSeparator, start);
        fields.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return fields;
        start = end + 1;
    }
}

// The owner-drawn style that takes the place of a drawn-by-the-system one.
const char* ownerDrawnOf(std::string_view style) {
    if (style == "csDropDown") return "csOwnerDrawVariable";
    if (style == "csDropDownList") return "csOwnerDrawFixed";
    if (style == "lbStandard") return "lbOwnerDrawFixed";
    return nullptr;
}

// Walks the owner chain upward and returns the first owner that is a TForm, or null if none is.
ui::Form* ownerForm(const ui::Component& component) {
    for (ui::Component* c = component.owner(); c; c = c->owner())
        if (c->isA("TForm")) return static_cast<ui::Form*>(c);
    return nullptr;
}

bool isPlainComboBox(const ui::Component& component) { return component.className() == "TComboBox"; }

}  // namespace

TCodeConverter::TCodeConverter() {
    // The settings are copied once from a profile object built here.
    TTessaroIniC profile;
    SysCodePage = profile.SysCodePage;
    UICodePage = profile.UICodePage;
    DBCodePage = profile.DBCodePage;
    UIConvertMode = profile.UIConvertMode;
    DBConvertMode = profile.DBConvertMode;
    // Data of the other code page needs the translator even when the
    // interface itself shows its texts as they are.
    if (UIConvertMode != 0 || DBConvertMode != 0) translator_ = std::make_unique<TTranslator>();
}

TCodeConverter::~TCodeConverter() = default;

// ---------------------------------------------------------------- values

std::string TCodeConverter::convertText(int direction, std::string_view text) const {
    // Direction 1 converts BIG5 to GB and any other value GB to BIG5; it is reached only through
    // ConvertValue, after the direction and the translator have been checked.
    return direction == 1 ? translator_->BIG5toGB(text) : translator_->GBtoBIG5(text);
}

Variant TCodeConverter::convertScalar(int direction, const Variant& value) const {
    // Strings are converted as stored; any other scalar is converted through its text form, so a
    // number comes back as a string.
    if (value.type() == VarType::String) return Variant(convertText(direction, value.asString()));
    return Variant(convertText(direction, value.toString()));
}

Variant TCodeConverter::ConvertValue(int direction, const Variant& value) const {
    const Variant& v = value.deref();
    // With no translator, with a direction other than 1 or 2, or for a null or empty value, the
    // dereferenced value is returned unchanged.
    if ((direction != 1 && direction != 2) || !translator_ || v.isNullOrEmpty()) return v;
    if (!v.isArray()) return convertScalar(direction, v);
    const VarArray& source = v.array();
    const bool twoDimensions = source.dimCount() == 2;
    // The result keeps the bounds of the source's first one or two dimensions, and its flat
    // element vector is filled position by position from the source's.
    Variant result = twoDimensions ? Variant::array2(source.bounds(1).low, source.bounds(1).high, source.bounds(2).low,
                                                     source.bounds(2).high)
                                   : Variant::array(source.bounds(1).low, source.bounds(1).high);
    std::vector<Variant>& out = result.mutableArray().elements();
    const std::vector<Variant>& in = source.elements();
    // Nested arrays recurse with the same direction.
    for (std::size_t i = 0; i < in.size(); ++i) {
        const Variant& element = in[i].deref();
        // A list turns every scalar into text; a table leaves empty cells empty.
        out[i] =
            twoDimensions || element.isArray() ? ConvertValue(direction, element) : convertScalar(direction, element);
    }
    return result;
}

Variant TCodeConverter::ToUI(const Variant& value) const { return ConvertValue(UIConvertMode, value); }

Variant TCodeConverter::convertBack(int mode, const Variant& value) const {
    try {
        // Converts in the opposite direction: mode 1 uses direction 2 and mode 2 direction 1,
        // while every other mode maps to 0, which ConvertValue returns unchanged, e.g. mode 4.
        return ConvertValue(mode == 1 ? 2 : mode == 2 ? 1 : 0, value);
    } catch (const std::exception&) {
        return value;  // never fails: the value as it was
    }
}

Variant TCodeConverter::FromUI(const Variant& value) const { return convertBack(UIConvertMode, value); }

Variant TCodeConverter::DBToUI(const Variant& value) const { return ConvertValue(DBConvertMode, value); }

Variant TCodeConverter::UIToDB(const Variant& value) const { return convertBack(DBConvertMode, value); }

std::string TCodeConverter::textToUI(std::string_view text) const { return ToUI(Variant(text)).toString(); }

std::string TCodeConverter::textFromUI(std::string_view text) const { return FromUI(Variant(text)).toString(); }

// ---------------------------------------------------------------- windows

void TCodeConverter::SetModeFont(int mode, ui::Font& font) {
    if (mode == 0 || mode == 1 || mode == 4) {
        font.setFontName("SimSun");
        font.setCharset(134);
    } else if (mode == 2 || mode == 3) {
        font.setFontName("SimSun");
        font.setCharset(136);
    }
}

void TCodeConverter::ConvertCaption(ui::Component& form) const {
    // Acts only on a system code page of "950" and only for components that have a Caption;
    // GBToBig5Str is used rather than the translator.
    if (SysCodePage != "950" || !form.hasProp("Caption")) return;
    form.setProp("Caption", Variant(GBToBig5Str(form.prop("Caption").toString())));
}

// Modes 1 and 2 become directions 1 and 2; every other mode gives 0, so convertKindTexts leaves
// list views and combo boxes alone.
int TCodeConverter::listDirection() const { return UIConvertMode == 1 ? 1 : UIConvertMode == 2 ? 2 : 0; }

void TCodeConverter::ownerDrawStyle(ui::Component& component) const {
    const ui::PropInfo* style = component.findProp("Style");
    // Only an enumerated Style whose current value has an owner-drawn counterpart is changed.
    if (!style || style->kind != ui::TypeKind::Enumeration) return;
    const char* drawn = ownerDrawnOf(component.enumName("Style"));
    if (!drawn) return;
    // The owner-drawn name is looked up among the property's own enumeration names and set by its
    // position; if the name is not among them, nothing changes.
    for (std::size_t i = 0; i < style->enumNames.size(); ++i)
        if (style->enumNames[i] == drawn) {
            // ItemIndex is read before the style changes and, for a plain TComboBox, set back if
            // the change moved it.
            std::int64_t selected = GetOrdPropByName(&component, "ItemIndex");
            component.setProp("Style", Variant(static_cast<int>(i)));
            if (isPlainComboBox(component) && GetOrdPropByName(&component, "ItemIndex") != selected)
                SetOrdPropByName(&component, "ItemIndex", selected);
        }
}

void TCodeConverter::convertGroup(ui::Component& component, std::string_view group) const {
    // Empty texts are not written back.
    auto convertText = [&](const char* name) {
        std::string text = GetStrPropByName(&component, name);
        if (!text.empty()) SetStrPropByName(&component, name, ToUI(Variant(text)).toString());
    };
    if (group == "Caption") {
        convertText("Caption");
    } else if (group == "Hint") {
        convertText("Hint");
        convertText("ButtonHint");
    } else if (group == "Font" || group == "TitleFont") {
        ui::Component* font = GetObjectPropByName(&component, group);
        // Font groups convert no text: they set the mode's font name and character set on a TFont.
        if (font && font->isA("TFont")) SetModeFont(UIConvertMode, static_cast<ui::Font&>(*font));
    } else if (group == "Items" || group == "Lines") {
        // Item lists are published as their whole text: converted at once.
        if (!HasPropByName(&component, group)) return;
        // ItemIndex is saved before the whole text is replaced; afterwards a plain TComboBox is
        // set to -1 and then back to the saved index.
        std::int64_t selected = GetOrdPropByName(&component, "ItemIndex");
        convertText(std::string(group).c_str());
        if (isPlainComboBox(component)) {
            SetOrdPropByName(&component, "ItemIndex", -1);
            SetOrdPropByName(&component, "ItemIndex", selected);
        }
    } else if (group == "Style") {
        // Owner drawing is switched on only when the interface mode is not 0.
        if (UIConvertMode != 0) ownerDrawStyle(component);
    } else if (group == "Panels") {
        // Each status bar panel's text goes through ToUI separately.
        if (auto* bar = dynamic_cast<ui::StatusBar*>(&component))
            for (int i = 0; i < bar->panelCount(); ++i)
                bar->setPanelText(i, ToUI(Variant(bar->panel(i).text)).toString());
    }
    // "Text": an edit's text is data, left as it is.
}

void TCodeConverter::convertKindTexts(ui::Component& component, bool contents) const {
    (void)contents;  // tree views and string grids: none in this component model
    const int direction = listDirection();
    if (direction == 0) return;
    auto convert = [&](const std::string& text) { return ConvertValue(direction, Variant(text)).toString(); };
    if (auto* list = dynamic_cast<ui::ListView*>(&component)) {
        for (ui::ListColumn& column : list->columns()) column.caption = convert(column.caption);
        for (int i = 0; i < list->itemCount(); ++i) {
            ui::ListItem& item = list->item(i);
            // Item captions go through setItemCaption while sub-items are rewritten in place;
            // itemsChanged is called once, after every item.
            list->setItemCaption(i, convert(item.caption));
            for (std::string& sub : item.subItems) sub = convert(sub);
        }
        list->itemsChanged();
    } else if (auto* combo = dynamic_cast<ui::ComboBox*>(&component)) {
        // Combo boxes other than csSimple get an owner-drawn style, and a list with items but no
        // selection selects its first item.
        if (combo->style() != ui::ComboStyle::csSimple) ownerDrawStyle(*combo);
        if (!combo->items().empty() && combo->itemIndex() < 0) combo->setItemIndex(0);
    }
}

void TCodeConverter::ConvertForm(ui::Component& form, std::string_view listSwitch, bool contents) {
    // Without a translator nothing is done, not even the caption conversion for a "950" system.
    if (!translator_) return;
    ConvertCaption(form);
    // The window's own caption and hints are handled before the mode check; its components are
    // visited only when the interface mode is not 0.
    for (const char* name : {"Hint", "ButtonHint"}) {
        std::string text = GetStrPropByName(&form, name);
        if (!text.empty()) SetStrPropByName(&form, name, ToUI(Variant(text)).toString());
    }
    if (UIConvertMode == 0) return;
    for (int i = 0; i < form.componentCount(); ++i) {
        ui::Component& component = *form.component(i);
        // With a list switch, a component whose name matches the first field of an ExceptList line
        // (ASCII case ignored) gets ParentFont set to 0; a line holding only the name skips the
        // component, otherwise every group not listed after the name is converted; matched
        // components never get the kind texts or the menu walk.
        if (!listSwitch.empty()) {
            auto line = std::find_if(ExceptList.begin(), ExceptList.end(), [&](const std::string& l) {
                return equalsIgnoringAsciiCase(splitFields(l).front(), component.name());
            });
            if (line != ExceptList.end()) {
                SetOrdPropByName(&component, "ParentFont", 0);
                std::vector<std::string> fields = splitFields(*line);
                if (fields.size() < 2) continue;
                for (const char* group : kGroups) {
                    bool excepted = std::any_of(fields.begin() + 1, fields.end(), [group](const std::string& f) {
                        // Group names in the line are trimmed of blanks before they are compared.
                        return equalsIgnoringAsciiCase(trimBlanks(f), group);
                    });
                    if (!excepted) convertGroup(component, group);
                }
                continue;
            }
        }
        for (const char* group : kGroups) convertGroup(component, group);
        convertKindTexts(component, contents);
        if (auto* menu = dynamic_cast<ui::Menu*>(&component)) convertMenuItems(menu->items());
    }
}

// A menu's items belong to the item above them, not to the window: every
// level is converted here.
void TCodeConverter::convertMenuItems(ui::MenuItem& parent) const {
    // Depth first; each item gets only its Caption and Hint groups.
    for (ui::MenuItem* item : parent.items()) {
        for (const char* group : {"Caption", "Hint"}) convertGroup(*item, group);
        convertMenuItems(*item);
    }
}

void TCodeConverter::ConvertFormWith(ui::Component& form, const Variant& exceptions, bool contents) {
    if (!translator_) return;
    // ExceptList is rebuilt on every call; if the exceptions value is not an array it stays empty,
    // and ConvertForm converts every component.
    ExceptList.clear();
    const Variant& list = exceptions.deref();
    if (list.isArray()) {
        for (const Variant& element : list.array().elements()) {
            const Variant& e = element.deref();
            if (!e.isArray()) {
                ExceptList.push_back(e.toString());
                continue;
            }
            std::string line;
            bool first = true;
            // An array element becomes one line, its fields joined with kExceptSeparator, e.g. a
            // name and two groups give name, separator, group, separator, group.
            for (const Variant& field : e.array().elements()) {
                if (!first) line += kExceptSeparator;
                line += field.deref().toString();
                first = false;
            }
            ExceptList.push_back(line);
        }
    }
    // Any non-empty list switch turns on the ExceptList lookup.
    ConvertForm(form, "DO", contents);
}

int TCodeConverter::ShowMessageDlg(const std::string& text, ui::MsgDlgType type, unsigned buttons) {
    if (text.empty()) return ui::mrNone;
    ui::MessageDialogRequest request;
    request.type = type;
    request.buttons = buttons;
    std::vector<ui::MsgDlgBtn> shown = ui::buttonsInOrder(buttons);
    // OK is the default button when it is among the buttons; otherwise the first of
    // buttonsInOrder, with OK again for an empty set.
    request.defaultButton = (buttons & ui::mbOK) ? ui::mbOK : shown.empty() ? ui::mbOK : shown.front();
    request.text = text;
    if (UICodePage == "936" || SysCodePage == "936") request.text += "      ";
    ui::Form* owner = ownerForm(*this);
    if (owner) request.caption = owner->caption();
    // A separate font is used only to obtain the mode's character set; nothing else of it goes
    // into the request.
    ui::Font font;
    SetModeFont(UIConvertMode, font);
    request.fontCharset = font.charset();
    ui::Application* application = ui::applicationOf(*this);
    ui::DialogService* dialogs = application ? application->dialogService() : nullptr;
    // Without an application or a dialog service, the message goes to the alert log and mrNone is
    // returned.
    if (!dialogs) {
        WriteAlertLog("CodeConverter", "no dialog service for the message: " + request.text);
        return ui::mrNone;
    }
    return dialogs->messageDialog(request);
}

}  // namespace corvane::lang
