/*
 * Applies language files to components. TLanguageController loads an XML document from a file or
 * from inline lines, and TLangReader indexes the document's elements by name and walks a component
 * tree. For each component a reader writes the attributes of the matching element into its
 * properties. An attribute name is a dotted path: walkIndexed and walkPlain move a PathTarget
 * through object properties, list view columns and items, grid columns and titles, and status bar
 * panels, and applyToTarget sets the last name there. Reader works only after a successful open,
 * and changing the file or the text closes the controller. ApplyLanguageChain loads one package
 * per class, base classes first, so a subclass's file is read last and its values win.
 */
#include "lang/LanguageController.h"

#include <charconv>

#include "config/LibStrs.h"
#include "platform/core/AsciiText.h"
#include "platform/core/CodePage.h"
#include "platform/os/FileSystem.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Grids.h"
#include "platform/ui/StdCtrls.h"

namespace corvane::lang {

using config::WriteAlertLog;

using os::fileExists;

// Publishes Active and the six events by name; the Active setter opens or closes the document.
CORVANE_DEFINE_CLASS(TLanguageController, "TLanguageController", ui::Component,
                     p.boolean("Active", &TLanguageController::active, &TLanguageController::setActive)
                         .event("BeforeOpen", &TLanguageController::BeforeOpen)
                         .event("AfterOpen", &TLanguageController::AfterOpen)
                         .event("BeforeClose", &TLanguageController::BeforeClose)
                         .event("AfterClose", &TLanguageController::AfterClose)
                         .event("BeforeLoadComponent", &TLanguageController::BeforeLoadComponent)
                         .event("AfterLoadComponent", &TLanguageController::AfterLoadComponent))

CORVANE_DEFINE_CLASS(TQvLangController, "TQvLangController", TLanguageController,
                     p.str("LangPackageName", &TQvLangController::langPackageName,
                           &TQvLangController::setLangPackageName)
                         .enumeration("DesignType", {"dtClient", "dtServer"}, &TQvLangController::designType,
                                      &TQvLangController::setDesignType))

namespace {

// A segment "Name_N": the name and N (-1 when there is no number after the first "_").
struct Segment {
    std::string name;
    int index = -1;
    bool badIndex = false;  // "_" followed by something that is no number
};

// Examples: "Columns_2" gives Columns and 2, and "Items" gives index -1. "Items_", "Items_x",
// "Items_-1" and "Col_1_2" all set badIndex, because from_chars must use all of the text after the
// first "_" and give a value of zero or more.
Segment segmentOf(std::string_view text) {
    Segment segment;
    std::size_t underscore = text.find('_');
    segment.name = std::string(text.substr(0, underscore));
    if (underscore == std::string_view::npos) return segment;
    std::string_view number = text.substr(underscore + 1);
    int value = 0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    if (number.empty() || error != std::errc() || end != number.data() + number.size() || value < 0)
        segment.badIndex = true;
    else segment.index = value;
    return segment;
}

// Splits at every dot and trims each piece. The result always has at least one segment, so
// segments.back() is valid even for an empty name, and "a..b" gives an empty middle segment.
std::vector<std::string> pathSegments(std::string_view path) {
    std::vector<std::string> segments;
    for (std::size_t start = 0;;) {
        std::size_t dot = path.find('.', start);
        segments.push_back(
            trimmedCopy(path.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start)));
        if (dot == std::string_view::npos) return segments;
        start = dot + 1;
    }
}

// Where a property path has got to: a component, or a part of a list view
// or grid that the component model keeps as plain data.
struct PathTarget {
    // In the list, grid and panel kinds, object is the owning control and index the chosen
    // position. GridColumns and StatusPanels stand for a collection before an index has chosen an
    // item.
    enum class Kind { Object, ListColumn, ListItem, GridColumns, GridColumn, GridTitle, StatusPanels, StatusPanel };
    Kind kind = Kind::Object;
    ui::Component* object = nullptr;
    int index = -1;

    ui::ListView* listView() const { return dynamic_cast<ui::ListView*>(object); }
    ui::DBGrid* grid() const { return dynamic_cast<ui::DBGrid*>(object); }
    ui::StatusBar* statusBar() const { return dynamic_cast<ui::StatusBar*>(object); }
};

// Moved: the target changed and the walk goes on. Ended: the walk stops and the last name is
// applied to the current target. Ignore: the whole attribute is dropped.
enum class Step { Moved, Ended, Ignore };

Step walkIndexed(PathTarget& at, const Segment& segment) {
    const bool items = equalsIgnoringAsciiCase(segment.name, "Items");
    const bool columns = equalsIgnoringAsciiCase(segment.name, "Columns");
    // Only "Items_N" and "Columns_N" are indexed steps; any other numbered name, or a bad index,
    // ends the walk.
    if ((!items && !columns) || segment.badIndex) return Step::Ended;
    if (at.kind == PathTarget::Kind::GridColumns) {  // a collection: its item
        // An index past the end leaves the target unchanged but still reports Moved. A later
        // "Width" then lands on the collection, where applyToTarget does nothing.
        if (segment.index < static_cast<int>(at.grid()->columns().size()))
            at = {PathTarget::Kind::GridColumn, at.object, segment.index};
        return Step::Moved;
    }
    if (at.kind == PathTarget::Kind::StatusPanels) {
        if (segment.index < at.statusBar()->panelCount())
            at = {PathTarget::Kind::StatusPanel, at.object, segment.index};
        return Step::Moved;
    }
    // An item, column, title or panel takes no further indexed step.
    if (at.kind != PathTarget::Kind::Object) return Step::Ended;
    if (ui::ListView* list = at.listView()) {
        // On a list view, "Columns_N" counts columns and "Items_N" counts items.
        int count = columns ? static_cast<int>(list->columns().size()) : list->itemCount();
        if (segment.index < count)
            at = {columns ? PathTarget::Kind::ListColumn : PathTarget::Kind::ListItem, list, segment.index};
        return Step::Moved;
    }
    // On any other component the index is dropped and the bare name ("Items" or "Columns") is
    // looked up as an object property.
    if (ui::Component* property = at.object->objectProp(segment.name)) {
        at = {PathTarget::Kind::Object, property, -1};
        return Step::Moved;
    }
    return Step::Ended;
}

Step walkPlain(PathTarget& at, const std::string& name) {
    // "Columns" on a grid and "Panels" on a status bar enter their collections, and "Title" on a
    // grid column enters its title. On a plain object any object property is followed; every other
    // case drops the attribute.
    if (at.kind == PathTarget::Kind::Object && at.grid() && equalsIgnoringAsciiCase(name, "Columns")) {
        at = {PathTarget::Kind::GridColumns, at.object, -1};
        return Step::Moved;
    }
    if (at.kind == PathTarget::Kind::Object && at.statusBar() && equalsIgnoringAsciiCase(name, "Panels")) {
        at = {PathTarget::Kind::StatusPanels, at.object, -1};
        return Step::Moved;
    }
    if (at.kind == PathTarget::Kind::GridColumn && equalsIgnoringAsciiCase(name, "Title")) {
        at.kind = PathTarget::Kind::GridTitle;
        return Step::Moved;
    }
    if (at.kind != PathTarget::Kind::Object) return Step::Ignore;
    ui::Component* property = at.object->objectProp(name);
    if (!property) return Step::Ignore;
    at = {PathTarget::Kind::Object, property, -1};
    return Step::Moved;
}

// Line n of a list published as its text ("Items", "Lines"), empty lines
// added first when the list is shorter.
void setListLine(ui::Component& component, const std::string& name, int line, const std::string& value) {
    const ui::PropInfo* prop = component.findProp(name);
    if (!prop || prop->kind != ui::TypeKind::String || !prop->set) return;
    std::string text = component.prop(name).toString();
    std::vector<std::string> lines;
    // The loop stops once start reaches the end, so a trailing newline adds no empty line.
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        std::string l = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(std::move(l));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (static_cast<int>(lines.size()) <= line) lines.resize(static_cast<std::size_t>(line) + 1);
    lines[static_cast<std::size_t>(line)] = value;
    std::string joined;
    for (const std::string& l : lines) joined += l + "\r\n";
    component.setProp(name, Variant(joined));
}

int widthOf(const std::string& value) {
    int width = 0;
    std::string_view text = trimBlanks(value);
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), width);
    // The whole trimmed text must be an int; "12px" throws, and ApplyAttribute catches it.
    if (error != std::errc() || end != text.data() + text.size()) throw EPropertyError("'" + value + "' is no width");
    return width;
}

void applyToTarget(const PathTarget& at, const std::string& name, const std::string& value) {
    // Names are compared ignoring case, and a name a kind does not handle is skipped silently.
    auto is = [&name](const char* property) { return equalsIgnoringAsciiCase(name, property); };
    switch (at.kind) {
        case PathTarget::Kind::Object:
            setPropFromText(*at.object, name, value);
            return;
        case PathTarget::Kind::ListItem:
            if (is("Caption")) at.listView()->setItemCaption(at.index, value);
            return;
        case PathTarget::Kind::ListColumn: {
            ui::ListColumn& column = at.listView()->columns()[static_cast<std::size_t>(at.index)];
            if (is("Caption")) column.caption = value;
            if (is("Width")) column.width = widthOf(value);
            // The list view is told of the change after any name, matched or not.
            at.listView()->itemsChanged();
            return;
        }
        case PathTarget::Kind::GridColumn:
            if (is("Width")) at.grid()->setColumnWidth(at.index, widthOf(value));
            return;
        case PathTarget::Kind::GridTitle:
            if (is("Caption")) {
                at.grid()->columns()[static_cast<std::size_t>(at.index)].title = value;
                at.grid()->columnsChanged();
            }
            return;
        case PathTarget::Kind::StatusPanel:
            if (is("Text")) at.statusBar()->setPanelText(at.index, value);
            if (is("Width")) at.statusBar()->setPanelWidth(at.index, widthOf(value));
            return;
        case PathTarget::Kind::GridColumns:
        case PathTarget::Kind::StatusPanels:
            return;
    }
}

}  // namespace

// ------------------------------------------------------------------ readers

TComponentRead::TComponentRead(ui::Component& component, pugi::xml_node element, int textCodePage)
    : component_(&component), element_(element), textCodePage_(textCodePage) {}

void TComponentRead::ApplyAttribute(pugi::xml_attribute attribute) {
    const std::vector<std::string> segments = pathSegments(attribute.name());
    // The value is converted from UTF-8 to the reader's code page once, before the walk. Example
    // on a grid: "Columns.Items_1.Title.Caption" enters the columns, then column 1, then its
    // title, and sets Caption. On a list view, "Columns_0.Caption" reaches column 0 directly.
    const std::string value = xmlText(attribute.value(), textCodePage_);
    PathTarget at{PathTarget::Kind::Object, component_, -1};
    // Every segment except the last moves the target; the last names what is set.
    for (std::size_t i = 0; i + 1 < segments.size(); ++i) {
        Segment segment = segmentOf(segments[i]);
        Step step = segment.index >= 0 || segment.badIndex ? walkIndexed(at, segment) : walkPlain(at, segments[i]);
        if (step == Step::Ignore) return;
        if (step == Step::Ended) break;
    }
    Segment last = segmentOf(segments.back());
    try {
        if (at.kind == PathTarget::Kind::Object && at.object == component_ && last.index >= 0)
            setListLine(*component_, last.name, last.index, value);
        else applyToTarget(at, last.badIndex ? segments.back() : last.name, value);
    } catch (const std::exception&) {
        // A value that does not fit its property is skipped, as an unknown property is.
    }
}

void TComponentRead::apply(pugi::xml_attribute attribute) {
    // A null attribute, from a missing name or an index past the end, is ignored. A set
    // OnReadAttribute handler replaces the default handling completely.
    if (!attribute) return;
    if (OnReadAttribute) OnReadAttribute(*this, attribute);
    else ApplyAttribute(attribute);
}

void TComponentRead::ReadAttribute(int index) {
    pugi::xml_attribute attribute = element_.first_attribute();
    // A negative index does nothing; an index past the last attribute gives a null attribute.
    for (int i = 0; attribute && i < index; ++i) attribute = attribute.next_attribute();
    if (index >= 0) apply(attribute);
}

// The name is copied to get a null-terminated string for pugixml.
void TComponentRead::ReadAttribute(std::string_view name) { apply(element_.attribute(std::string(name).c_str())); }

void TComponentRead::ReadAttributes() {
    for (pugi::xml_attribute attribute : element_.attributes()) apply(attribute);
}

void TCustomComboBoxRead::ReadAttributes() {
    auto* combo = dynamic_cast<ui::ComboBox*>(&component());
    // The selection is saved before the attributes may replace Items, then cleared and set again
    // afterwards.
    int selected = combo ? combo->itemIndex() : -1;
    TComponentRead::ReadAttributes();
    if (combo) {
        combo->setItemIndex(-1);  // shows the (translated) item again
        combo->setItemIndex(selected);
    }
}

std::unique_ptr<TComponentRead> CreateReader(ui::Component& component, pugi::xml_node element, int textCodePage) {
    // TDBComboBox is tested first, so it gets its own reader even where it would also pass the
    // TComboBox test.
    if (component.isA("TDBComboBox"))
        return std::make_unique<TwwDBCustomComboBoxRead>(component, element, textCodePage);
    if (component.isA("TComboBox")) return std::make_unique<TCustomComboBoxRead>(component, element, textCodePage);
    return std::make_unique<TComponentRead>(component, element, textCodePage);
}

TLangReader::TLangReader(const pugi::xml_document& document, int textCodePage)
    : document_(document), textCodePage_(textCodePage) {
    // The name index is built once, at construction.
    indexElements(document_);
}

void TLangReader::indexElements(pugi::xml_node parent) {
    for (pugi::xml_node child : parent.children()) {
        if (child.type() != pugi::node_element) continue;
        // Recursion goes depth first in document order, so the first element of a name anywhere
        // wins, the root element included.
        firstByName_.try_emplace(child.name(), child);  // document order: the first one wins
        indexElements(child);
    }
}

bool TLangReader::excluded(const std::string& name) const {
    // Exclude names are trimmed and compared ignoring case; the component's name is not trimmed.
    for (const std::string& e : ExcludeControls)
        if (equalsIgnoringAsciiCase(trimBlanks(e), name)) return true;
    return false;
}

void TLangReader::readElement(ui::Component& component, pugi::xml_node element) {
    // The events fire once for each element read, so a named form can see them twice: once for the
    // root element and once for its named element.
    BeforeLoadComponent(&component, element);
    CreateReader(component, element, textCodePage_)->ReadAttributes();
    AfterLoadComponent(&component, element);
}

void TLangReader::ReadComponent(ui::Component& component) {
    pugi::xml_node root = document_.document_element();
    // Forms and data modules first take the root element's attributes. Then any named,
    // non-excluded component takes the first element of its name.
    if ((component.isA("TForm") || component.isA("TDataModule")) && root) readElement(component, root);
    if (!component.name().empty() && !excluded(component.name())) {
        auto found = firstByName_.find(component.name());
        if (found != firstByName_.end()) readElement(component, found->second);
    }
    // Owned components are always visited, so excluding a component skips only its own element and
    // not those of its children.
    for (int i = 0; i < component.componentCount(); ++i) ReadComponent(*component.component(i));
}

// --------------------------------------------------------------- controllers

TLanguageController::TLanguageController() = default;
TLanguageController::~TLanguageController() = default;

// Active exactly when a parsed document with a root element is held, which a successful open
// ensures.
bool TLanguageController::active() const { return document_ && document_->document_element(); }

void TLanguageController::setActive(bool active) {
    // Does nothing when the state already matches, so setActive(true) on an active controller does
    // not read the file again.
    if (active == this->active()) return;
    if (active) open();
    else close();
}

void TLanguageController::open() {
    BeforeOpen(this);
    // The old reader and document go first, so a failed open leaves the controller inactive:
    // BeforeOpen has fired but AfterOpen has not.
    reader_.reset();
    document_.reset();
    auto document = std::make_unique<pugi::xml_document>();
    std::string reason;
    bool loaded;
    // Inline lines take precedence over the file; they are joined with "\n" and read as GBK
    // whatever the text code page is.
    if (!xmlText_.empty()) {
        std::string text;
        for (const std::string& line : xmlText_) text += line + "\n";
        std::string utf8 = gbkToUtf8(text);  // inline documents are program texts
        pugi::xml_parse_result result =
            document->load_buffer(utf8.data(), utf8.size(), pugi::parse_default, pugi::encoding_utf8);
        loaded = result && document->document_element();
        // The reason is the parser's description, without the offset that loadLanguageXml adds.
        if (!loaded) reason = result ? std::string("no document element") : std::string(result.description());
    } else if (languageFile_.empty()) {
        throw LanguageControllerError("Cannot Find File " + languageFile_ + "!");
    } else {
        loaded = loadLanguageFile(languageFile_, *document, reason);
    }
    if (!loaded) throw LanguageControllerError(reason);
    document_ = std::move(document);
    reader_ = std::make_unique<TLangReader>(*document_, textCodePage_);
    // The reader takes a copy of the exclude list; setExcludeControls updates it later.
    reader_->ExcludeControls = excludeControls_;
    reader_->BeforeLoadComponent.assign(BeforeLoadComponent.ref());
    reader_->AfterLoadComponent.assign(AfterLoadComponent.ref());
    AfterOpen(this);
}

void TLanguageController::close() {
    BeforeClose(this);
    reader_.reset();
    document_.reset();
    AfterClose(this);
}

void TLanguageController::setLanguageFile(const std::string& file) {
    // The same name changes nothing and keeps an open document. A new name drops the inline text
    // and closes the controller, and setActive(true) must follow.
    if (file == languageFile_) return;
    xmlText_.clear();
    languageFile_ = file;
    setActive(false);
}

void TLanguageController::setXMLText(std::vector<std::string> lines) {
    // The controller is closed even when the lines are the same.
    xmlText_ = std::move(lines);
    languageFile_.clear();
    setActive(false);
}

void TLanguageController::setExcludeControls(std::vector<std::string> names) {
    excludeControls_ = std::move(names);
    if (reader_) reader_->ExcludeControls = excludeControls_;
}

TLangReader& TLanguageController::Reader() {
    // Reader throws unless a successful open came first.
    if (!active() || !reader_) throw LanguageControllerError("No active LanguageController!");
    return *reader_;
}

void TQvLangController::setLangPackageName(const std::string& name) {
    if (name == langPackageName_) return;
    langPackageName_ = name;
    // The code page and the folder both follow the current design type. Example: package
    // "TMainForm" with a CHT folder gives "...\MultiLanguage\CHT\TMainForm.Lng"; with no language
    // folder the path is just "TMainForm.Lng".
    setTextCodePage(languageTextCodePage(designType_));
    setLanguageFile(GetLangFolder(designType_) + name + ".Lng");
}

void ApplyLanguageChain(TQvLangController& controller, ui::Component& target, std::string_view stopClass) {
    std::vector<std::string> chain;
    // Example: TMyForm derived from TBaseForm derived from TForm, with stopClass "TForm", gives
    // the chain {TBaseForm, TMyForm}. A class without a parent never joins the chain, and without
    // a match every other class does.
    for (const ui::ClassInfo* c = &target.classInfo(); c && c->parent(); c = c->parent()) {
        if (equalsIgnoringAsciiCase(c->name(), stopClass)) break;
        chain.insert(chain.begin(), c->name());
    }
    for (const std::string& className : chain) {
        // A new package name closes the controller, so each class's file is opened fresh. A class
        // without a file is skipped, and a failure is logged before the next class is tried.
        controller.setLangPackageName(className);
        if (!fileExists(controller.languageFile())) continue;
        try {
            controller.setActive(true);
            controller.Reader().ReadComponent(target);
        } catch (const std::exception& error) {
            WriteAlertLog("LanguageController", "cannot apply " + controller.languageFile() + ": " + error.what());
        }
    }
}

}  // namespace corvane::lang
