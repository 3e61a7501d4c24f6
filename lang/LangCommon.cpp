/*
 * Reads language files into program strings and sets published properties from text. A file's
 * bytes go through loadLanguageXml, which turns a declared GBK or BIG5 file into UTF-8 before
 * pugixml parses it. MessageFiles keeps each file's "Msg" texts as UTF-16 under a mutex, and
 * ReadLangMsg converts a found text to the requested code page or returns the default. The design
 * type's profile gives the root path and interface code page that GetLangFolder and
 * languageTextCodePage build on. SetPropByPath follows object-valued properties along a dotted
 * path and hands the last name to setPropFromText, which parses the text by the property's kind
 * and raises EPropertyError when it does not fit.
 */
#include "lang/LangCommon.h"

#include <charconv>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

#include "config/IniFile.h"
#include "config/LibStrs.h"
#include "config/TessaroINI.h"
#include "platform/core/AsciiText.h"
#include "platform/core/CodePage.h"
#include "platform/os/FileSystem.h"
#include "platform/ui/Control.h"

namespace corvane::lang {

using config::parseIntegerText;
using config::TTessaroIniC;
using config::TTessaroIniS;

using os::directoryExists;
using os::readWholeFile;

namespace {

// The two profile values the language functions need, copied out of whichever profile the design
// type picks.
struct ProfileLanguage {
    std::string rootPath;
    std::string uiCodePage;
};

// Only dtServer reads the server profile; dtClient reads the client profile.
ProfileLanguage profileLanguage(TDesignType designType) {
    if (designType == TDesignType::dtServer) {
        TTessaroIniS profile;
        return {profile.RootPath, profile.UICodePage};
    }
    TTessaroIniC profile;
    return {profile.RootPath, profile.UICodePage};
}

// The encoding an XML declaration names, upper-cased ("" without one).
std::string declaredEncoding(std::string_view bytes) {
    // The declaration must begin the bytes. With a byte-order mark or a blank before "<?xml" there
    // is no declared encoding, and loadLanguageXml leaves detection to pugixml.
    if (!bytes.starts_with("<?xml")) return {};
    // Without "?>", find gives npos and substr(0, npos) keeps every byte, so the search then runs
    // over the whole text. Example: <?xml version="1.0" encoding='gbk'?> finds the quote ', the
    // text gbk, and returns "GBK".
    std::string_view declaration = bytes.substr(0, bytes.find("?>"));
    std::size_t at = declaration.find("encoding");
    if (at == std::string_view::npos) return {};
    std::size_t open = declaration.find_first_of("\"'", at);
    if (open == std::string_view::npos) return {};
    // The closing quote must match the opening one, so a value in single quotes may contain double
    // quotes.
    std::size_t close = declaration.find(declaration[open], open + 1);
    if (close == std::string_view::npos) return {};
    return upperAscii(declaration.substr(open + 1, close - open - 1));
}

// The code page of a declared encoding; 0 for one pugixml reads itself.
int codePageOfEncoding(const std::string& encoding) {
    // The names are compared in upper case because declaredEncoding upper-cases them; UTF-8, an
    // empty name and any unlisted name give 0.
    if (encoding == "GB2312" || encoding == "GBK" || encoding == "GB18030" || encoding == "CP936" ||
        encoding == "WINDOWS-936")
        return CP_GBK;
    if (encoding == "BIG5" || encoding == "BIG-5" || encoding == "CP950" || encoding == "WINDOWS-950") return CP_BIG5;
    return 0;
}

struct NamedValue {
    const char* name;
    long long value;
};

// Identifiers an integer property accepts besides numbers: colours and cursors.
constexpr NamedValue kIdentifiers[] = {
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},
    {"clNone", 0x1FFFFFFF},
    {"clDefault", 0x20000000},
    {"clScrollBar", ui::sysColor(0)},
    {"clBackground", ui::sysColor(1)},
    {"clActiveCaption", ui::sysColor(2)},
    {"clInactiveCaption", ui::sysColor(3)},
    {"clMenu", ui::sysColor(4)},
    {"clWindow", ui::sysColor(5)},
    {"clWindowFrame", ui::sysColor(6)},
    {"clMenuText", ui::sysColor(7)},
    {"clWindowText", ui::sysColor(8)},
    {"clCaptionText", ui::sysColor(9)},
    {"clActiveBorder", ui::sysColor(10)},
    {"clInactiveBorder", ui::sysColor(11)},
    {"clAppWorkSpace", ui::sysColor(12)},
    {"clHighlight", ui::sysColor(13)},
    {"clHighlightText", ui::sysColor(14)},
    {"clBtnFace", ui::sysColor(15)},
    {"clBtnShadow", ui::sysColor(16)},
    {"clGrayText", ui::sysColor(17)},
    {"clBtnText", ui::sysColor(18)},
    {"clInactiveCaptionText", ui::sysColor(19)},
    {"clBtnHighlight", ui::sysColor(20)},
    {"cl3DDkShadow", ui::sysColor(21)},
    {"cl3DLight", ui::sysColor(22)},
    {"clInfoText", ui::sysColor(23)},
    {"clInfoBk", ui::sysColor(24)},
    {"crDefault", 0},
    {"crNone", -1},
    {"crArrow", -2},
    {"crCross", -3},
    {"crIBeam", -4},
    {"crSizeNESW", -6},
    {"crSizeNS", -7},
    {"crSizeNWSE", -8},
    {"crSizeWE", -9},
    {"crUpArrow", -10},
    {"crHourGlass", -11},
    {"crDrag", -12},
    {"crNoDrop", -13},
    {"crHSplit", -14},
    {"crVSplit", -15},
    {"crMultiDrag", -16},
    {"crSQLWait", -17},
    {"crNo", -18},
    {"crAppStart", -19},
    {"crHelp", -20},
    {"crHandPoint", -21},
    {"crSizeAll", -22},
};

// Numbers are tried before names. Example: " clRed " is trimmed, is not a number, matches "clRed"
// ignoring case and gives 0x0000FF; "foo" throws, and the message quotes the untrimmed text.
long long integerOf(const std::string& text) {
    std::string_view trimmed = trimBlanks(text);
    long long value = 0;
    if (parseIntegerText(trimmed, value)) return value;
    for (const NamedValue& id : kIdentifiers)
        if (equalsIgnoringAsciiCase(id.name, trimmed)) return id.value;
    throw EPropertyError("'" + text + "' is not a valid integer value");
}

// The result is the name's position in enumNames, compared ignoring ASCII case; enumerations store
// this position and setOf shifts it into a bit.
int enumIndexOf(const ui::PropInfo& prop, std::string_view name) {
    for (std::size_t i = 0; i < prop.enumNames.size(); ++i)
        if (equalsIgnoringAsciiCase(prop.enumNames[i], name)) return static_cast<int>(i);
    throw EPropertyError("'" + std::string(name) + "' is not a value of " + prop.name);
}

// Example: with enumNames {"A", "B", "C"}, "[A, C]" sets bits 0 and 2 and gives 5. Empty names are
// skipped, so "[]" gives 0 and "A,,C" also gives 5; an unknown name throws through enumIndexOf.
long long setOf(const ui::PropInfo& prop, std::string_view text) {
    text = trimBlanks(text);
    // The brackets are stripped only as a pair; a lone "[" stays part of the first name.
    if (text.starts_with("[") && text.ends_with("]")) text = text.substr(1, text.size() - 2);
    long long bits = 0;
    while (!text.empty()) {
        std::size_t comma = text.find(',');
        std::string_view name = trimBlanks(text.substr(0, comma));
        if (!name.empty()) bits |= 1LL << enumIndexOf(prop, name);
        // When no comma is left, text becomes empty and the loop ends after the last name.
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    return bits;
}

// Each language file once per process: its message texts by key.
class MessageFiles {
public:
    // The first call for a file reads and parses it under the lock; later calls only look the key
    // up. A file that cannot be read or parsed is kept as an empty map, so it is not tried again
    // and every key misses.
    std::optional<std::u16string> message(const std::string& file, std::string_view key) {
        std::lock_guard lock(mutex_);
        // try_emplace adds an empty map only for a new file, and added tells whether it still has
        // to be read.
        auto [entry, added] = files_.try_emplace(file);
        if (added) entry->second = read(file);
        auto found = entry->second.find(std::string(key));
        if (found == entry->second.end()) return std::nullopt;
        return found->second;
    }

private:
    static std::map<std::string, std::u16string> read(const std::string& file) {
        std::map<std::string, std::u16string> texts;
        pugi::xml_document document;
        std::string reason;
        // The reason for a failed load is dropped; the caller only sees missing keys and falls
        // back to its default text.
        if (!loadLanguageFile(file, document, reason)) return texts;
        // The first element of each name that has a "Msg" attribute.
        struct Collect : pugi::xml_tree_walker {
            std::map<std::string, std::u16string>* texts;
            // The walk visits every node depth first in document order. Non-element nodes are
            // skipped, and returning true keeps the walk going, so try_emplace keeps only the
            // first "Msg" of each element name.
            bool for_each(pugi::xml_node& node) override {
                if (node.type() != pugi::node_element) return true;
                if (pugi::xml_attribute msg = node.attribute("Msg"))
                    texts->try_emplace(node.name(), utf8ToUtf16(msg.value()));
                return true;
            }
        } collect;
        collect.texts = &texts;
        document.traverse(collect);
        return texts;
    }

    // One mutex covers both the lookup and the first read, so two threads asking for the same new
    // file read it only once.
    std::mutex mutex_;
    std::map<std::string, std::map<std::string, std::u16string>> files_;
};

}  // namespace

// Only these exact strings match; "0936" or " 936" give "".
std::string LangCodeOf(std::string_view codePage) {
    if (codePage == "936") return "CHS";
    if (codePage == "950") return "CHT";
    if (codePage == "437") return "ENG";
    return {};
}

// Example: RootPath "C:\App\" with UICodePage "950" gives "C:\App\MultiLanguage\CHT\" when that
// folder exists. RootPath is joined without adding a separator.
std::string GetLangFolder(TDesignType designType) {
    ProfileLanguage profile = profileLanguage(designType);
    std::string code = LangCodeOf(profile.uiCodePage);
    if (code.empty() || profile.rootPath.empty()) return {};
    std::string folder = profile.rootPath + "MultiLanguage\\" + code + "\\";
    return directoryExists(folder) ? folder : std::string();
}

int languageTextCodePage(TDesignType designType) {
    // Only "950" selects BIG5; "936", "437" and any other value give GBK.
    return profileLanguage(designType).uiCodePage == "950" ? CP_BIG5 : CP_GBK;
}

std::string GetLangMsg(TDesignType designType, std::string_view packageName, std::string_view key,
                       std::string_view defaultText) {
    // When GetLangFolder returns "", the path is just the package name with ".Lng".
    return ReadLangMsg(GetLangFolder(designType) + std::string(packageName) + ".Lng", key, defaultText,
                       languageTextCodePage(designType));
}

std::string ReadLangMsg(const std::string& file, std::string_view key, std::string_view defaultText, int textCodePage) {
    // A function-local static, so all callers share one cache, built on first use. Entries are
    // keyed by the path string, so one file reached by two spellings is read twice.
    static MessageFiles files;
    std::optional<std::u16string> text = files.message(file, key);
    return text ? utf16ToCodePage(*text, textCodePage) : std::string(defaultText);
}

bool loadLanguageXml(std::string_view bytes, pugi::xml_document& document, std::string& reason) {
    pugi::xml_parse_result result;
    // A file that declares GBK or BIG5 is converted through UTF-16 to UTF-8 and parsed with UTF-8
    // given explicitly. Any other file is left to pugixml's automatic detection from a byte-order
    // mark or the declaration.
    int codePage = codePageOfEncoding(declaredEncoding(bytes));
    if (codePage != 0) {
        std::string utf8 = utf16ToUtf8(codePageToUtf16(bytes, codePage));
        result = document.load_buffer(utf8.data(), utf8.size(), pugi::parse_default, pugi::encoding_utf8);
    } else {
        result = document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
    }
    // A parse that succeeds but produces no root element, as with an empty file or one holding
    // only a declaration, still counts as failure with its own reason.
    if (result && !document.document_element()) {
        reason = "no document element";
        return false;
    }
    // reason is written only on failure; after a success it keeps whatever the caller put in it.
    if (!result) reason = std::string(result.description()) + " at offset " + std::to_string(result.offset);
    return static_cast<bool>(result);
}

bool loadLanguageFile(const std::string& file, pugi::xml_document& document, std::string& reason) {
    std::string bytes;
    // Any failure of readWholeFile is reported as "File not found".
    if (!readWholeFile(file, bytes)) {
        reason = "File not found: " + file;
        return false;
    }
    return loadLanguageXml(bytes, document, reason);
}

std::string xmlText(const char* utf8, int codePage) { return utf16ToCodePage(utf8ToUtf16(utf8), codePage); }

std::string AttrText(const pugi::xpath_node& node, int codePage) {
    // For an xpath node that holds an element rather than an attribute, attribute() is empty and
    // the result is "".
    return node.attribute() ? xmlText(node.attribute().value(), codePage) : std::string();
}

ui::Component* GetClassProp(const ui::Component* object, std::string_view name) {
    // A null object gives null without a lookup.
    return object ? object->objectProp(name) : nullptr;
}

void setPropFromText(ui::Component& object, std::string_view name, const std::string& value) {
    // The property must exist and have a setter. Integers take numbers or the names in
    // kIdentifiers, enumerations a name, sets a name list, and floats a number. Every other kind
    // receives the untrimmed text.
    const ui::PropInfo* prop = object.findProp(name);
    if (!prop || !prop->set) throw EPropertyError("no writable property " + std::string(name));
    switch (prop->kind) {
        case ui::TypeKind::Integer:
            object.setProp(name, Variant(integerOf(value)));
            break;
        case ui::TypeKind::Enumeration:
            object.setProp(name, Variant(enumIndexOf(*prop, trimBlanks(value))));
            break;
        case ui::TypeKind::Set:
            object.setProp(name, Variant(setOf(*prop, value)));
            break;
        case ui::TypeKind::Float: {
            double number = 0;
            std::string_view text = trimBlanks(value);
            // from_chars parses the whole trimmed text without locale, so "1.5" works and "1,5",
            // "1.5x" or a leading "+" throw.
            auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
            if (error != std::errc() || end != text.data() + text.size())
                throw EPropertyError("'" + value + "' is not a valid floating point value");
            object.setProp(name, Variant(number));
            break;
        }
        default:
            object.setProp(name, Variant(value));
            break;
    }
}

// Example: path "Font.Name" with "Arial" steps into the object property Font and then sets its
// Name. Each step is trimmed, and a step without an object property throws.
void SetPropByPath(ui::Component* object, std::string_view path, const std::string& value) {
    if (!object) throw EPropertyError("no object");
    std::size_t dot;
    while ((dot = path.find('.')) != std::string_view::npos) {
        std::string_view step = trimBlanks(path.substr(0, dot));
        object = object->objectProp(step);
        if (!object) throw EPropertyError("no object property " + std::string(step));
        path = path.substr(dot + 1);
    }
    setPropFromText(*object, trimBlanks(path), value);
}

bool TrySetPropByPath(ui::Component* object, std::string_view path, const std::string& value) {
    // Any std::exception raised by the path walk or the setter becomes false.
    try {
        SetPropByPath(object, path, value);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace corvane::lang
