#pragma once

// The language controller: translates a window (or a data module) and
// everything it owns from a language file. The file is XML: the document
// element's attributes apply to the window itself; the first element
// named after a component (at any depth) holds that component's
// translations, one attribute each, the attribute's name being a property
// path ("Caption", "Hint", "Items_0", "Font.Name",
// "Columns.Items_2.Title.Caption", "Columns_1.Caption"). Nothing in the
// program lists what is translatable: the file decides.
//
// TQvLangController finds the file of a package (a class name) in the
// language folder of its profile: MultiLanguage\CHS, CHT or ENG.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <pugixml.hpp>

#include "lang/LangCommon.h"
#include "platform/core/Exceptions.h"
#include "platform/ui/ComponentModel.h"
#include "platform/ui/Control.h"

namespace corvane::lang {

class LanguageControllerError : public Exception {
public:
    using Exception::Exception;
    const char* className() const override { return "LanguageControllerError"; }
};

using LoadComponentEvent = ui::Event<void(ui::Component* component, pugi::xml_node element)>;

// Applies one element's attributes to one component.
class TComponentRead {
public:
    TComponentRead(ui::Component& component, pugi::xml_node element, int textCodePage);
    virtual ~TComponentRead() = default;

    ui::Component& component() const { return *component_; }
    void setComponent(ui::Component& component) { component_ = &component; }
    pugi::xml_node element() const { return element_; }
    void setElement(pugi::xml_node element) { element_ = element; }

    // Replaces ApplyAttribute when set.
    std::function<void(TComponentRead& reader, pugi::xml_attribute attribute)> OnReadAttribute;

    // One attribute: its name is the property path, its text the value.
    // What does not fit is skipped.
    virtual void ApplyAttribute(pugi::xml_attribute attribute);
    void ReadAttribute(int index);
    void ReadAttribute(std::string_view name);
    virtual void ReadAttributes();

private:
    void apply(pugi::xml_attribute attribute);

    ui::Component* component_;
    pugi::xml_node element_;
    int textCodePage_;
};

// Combo boxes keep their selected item while their items are replaced.
class TCustomComboBoxRead : public TComponentRead {
public:
    using TComponentRead::TComponentRead;
    void ReadAttributes() override;
};

class TwwDBCustomComboBoxRead : public TCustomComboBoxRead {
public:
    using TCustomComboBoxRead::TCustomComboBoxRead;
};

// The reader for a component: by its kind.
std::unique_ptr<TComponentRead> CreateReader(ui::Component& component, pugi::xml_node element, int textCodePage);

// Translates component trees from one document.
class TLangReader {
public:
    TLangReader(const pugi::xml_document& document, int textCodePage);
    virtual ~TLangReader() = default;

    std::vector<std::string> ExcludeControls;
    LoadComponentEvent BeforeLoadComponent, AfterLoadComponent;

    // The component (a window or data module from the document element),
    // its own element, then everything it owns. Excluded names keep their
    // texts; what they own is still translated.
    virtual void ReadComponent(ui::Component& component);

private:
    void indexElements(pugi::xml_node parent);
    void readElement(ui::Component& component, pugi::xml_node element);
    bool excluded(const std::string& name) const;

    const pugi::xml_document& document_;
    int textCodePage_;
    std::unordered_map<std::string, pugi::xml_node> firstByName_;
};

class TLanguageController : public ui::Component {
    CORVANE_COMPONENT()
public:
    TLanguageController();
    ~TLanguageController() override;

    bool active() const;
    // Activating loads the document (the inline text, else the file) and
    // raises LanguageControllerError when there is none or it is no XML.
    void setActive(bool active);
    const std::string& languageFile() const { return languageFile_; }
    void setLanguageFile(const std::string& file);
    const std::vector<std::string>& xmlText() const { return xmlText_; }
    void setXMLText(std::vector<std::string> lines);
    const std::vector<std::string>& excludeControls() const { return excludeControls_; }
    void setExcludeControls(std::vector<std::string> names);
    // The code page texts from the file are delivered in.
    int textCodePage() const { return textCodePage_; }
    void setTextCodePage(int codePage) { textCodePage_ = codePage; }

    // The reader of the loaded document; raises "No active LanguageController!".
    TLangReader& Reader();

    ui::NotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    LoadComponentEvent BeforeLoadComponent, AfterLoadComponent;

private:
    void open();
    void close();

    std::string languageFile_;
    std::vector<std::string> xmlText_;
    std::vector<std::string> excludeControls_;
    int textCodePage_ = 936;
    std::unique_ptr<pugi::xml_document> document_;
    std::unique_ptr<TLangReader> reader_;
};

class TQvLangController : public TLanguageController {
    CORVANE_COMPONENT()
public:
    const std::string& langPackageName() const { return langPackageName_; }
    // A new package name points the controller at that class's file in the
    // language folder of the design type's profile.
    void setLangPackageName(const std::string& name);
    TDesignType designType() const { return designType_; }
    void setDesignType(TDesignType type) { designType_ = type; }

private:
    std::string langPackageName_;
    TDesignType designType_ = TDesignType::dtClient;
};

// Translates target with the file of each class of its class chain that
// has one, the most basic class first, stopping before stopClass ("TForm"
// for windows, the root class for data modules).
void ApplyLanguageChain(TQvLangController& controller, ui::Component& target, std::string_view stopClass);

}  // namespace corvane::lang
