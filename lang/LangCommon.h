#pragma once

// What the language controller, the code converter and the forms share:
// the design type that picks the profile, the language folder and code,
// the message texts of the language files (GetLangMsg), loading a language
// file's XML, and setting published properties by dotted path.
//
// Texts from language files reach the program in the interface's code
// page: BIG5 when the profile's interface code page is 950, else GBK.

#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "platform/ui/ComponentModel.h"

namespace corvane::lang {

// A property path or value that does not fit the object.
class EPropertyError : public Exception {
public:
    using Exception::Exception;
    const char* className() const override { return "EPropertyError"; }
};

// Which profile gives the language folder: the client's or the server's.
enum class TDesignType { dtClient, dtServer };

// "936" -> "CHS", "950" -> "CHT", "437" -> "ENG"; "" for any other.
std::string LangCodeOf(std::string_view codePage);
// <RootPath>MultiLanguage\<code>\ of the design type's profile; "" when
// the profile's interface code page has no language or the folder is missing.
std::string GetLangFolder(TDesignType designType);
// The code page texts of language files are delivered in.
int languageTextCodePage(TDesignType designType);

// The "Msg" attribute of the first element named key in the language file
// of the package; the default when the file, the element or the attribute
// is missing. Each file is read once per process.
std::string GetLangMsg(TDesignType designType, std::string_view packageName, std::string_view key,
                       std::string_view defaultText);
std::string ReadLangMsg(const std::string& file, std::string_view key, std::string_view defaultText,
                        int textCodePage = 936);

// Parses a language file's bytes: a byte-order mark, or the declared
// encoding (GB2312, GBK, GB18030, BIG5, UTF-8), tells how to read it.
// False with the parser's reason when it is no XML document.
bool loadLanguageXml(std::string_view bytes, pugi::xml_document& document, std::string& reason);
// The file read and parsed; a missing file is a reason too.
bool loadLanguageFile(const std::string& file, pugi::xml_document& document, std::string& reason);

// An XML text (UTF-8, as pugixml keeps it) in the code page.
std::string xmlText(const char* utf8, int codePage);
// The text of an attribute node, "" for any other node.
std::string AttrText(const pugi::xpath_node& node, int codePage = 936);

// The object-valued published property, null when there is none.
ui::Component* GetClassProp(const ui::Component* object, std::string_view name);
// Sets the property the dotted path names ("Font.Name") from a text: numbers
// or colour and cursor names for integers, names for enumerations and sets.
// Raises EPropertyError when the path or the value does not fit.
void SetPropByPath(ui::Component* object, std::string_view path, const std::string& value);
bool TrySetPropByPath(ui::Component* object, std::string_view path, const std::string& value);
// The last step of both: one property of one object.
void setPropFromText(ui::Component& object, std::string_view name, const std::string& value);

}  // namespace corvane::lang
