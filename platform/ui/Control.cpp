/*
 * Implements the control font and the base control: property setters that ignore equal values and
 * otherwise notify, parent and child links, docked layout, focus and tab order, and the data link.
 * A Font passes each edit to its host control, which marks itself changed and reports a Font
 * change. Control setters call changed() and then controlChanged(), so subclasses can move
 * attached controls. Changing the bounds, alignment or visibility of a docked child makes its
 * parent realign. Text metrics are estimates from the point size, treating any byte from 0x81 up
 * as the lead byte of a double-byte character.
 */
#include "platform/ui/Control.h"

#include <algorithm>
#include <cctype>

#include "platform/ui/Form.h"
#include "platform/ui/Menu.h"

namespace corvane::ui {

using db::DataSource;
using db::FieldDataLink;

CORVANE_DEFINE_CLASS(Font, "TFont", Component,
                     p.str("Name", &Font::fontName, &Font::setFontName)
                         .integer("Size", &Font::size, &Font::setSize)
                         .set("Style", {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"}, &Font::style,
                              &Font::setStyle)
                         .integer("Charset", &Font::charset, &Font::setCharset)
                         .integer("Color", &Font::color, &Font::setColor))

void Font::setFontName(const std::string& name) {
    // Each Font setter returns early on an equal value, so the host gets no change notice when
    // nothing was changed.
    if (name_ == name) return;
    name_ = name;
    fontChanged();
}
void Font::setSize(int size) {
    if (size_ == size) return;
    size_ = size;
    fontChanged();
}
void Font::setStyle(unsigned style) {
    if (style_ == style) return;
    style_ = style;
    fontChanged();
}
void Font::setCharset(int charset) {
    if (charset_ == charset) return;
    charset_ = charset;
    fontChanged();
}
void Font::setColor(Color color) {
    if (color_ == color) return;
    color_ = color;
    fontChanged();
}
// Copies all five values and then notifies the host once, even when every value was already equal.
void Font::assign(const Font& other) {
    name_ = other.name_;
    size_ = other.size_;
    style_ = other.style_;
    charset_ = other.charset_;
    color_ = other.color_;
    fontChanged();
}
// A Font built without a host notifies no one.
void Font::fontChanged() {
    if (host_) host_->fontChanged();
}

namespace {
// Pixels of a font's character height: points at 96 dots per inch.
int pixelHeight(const Font& font) { return (std::max(1, font.size()) * 96 + 36) / 72; }
}  // namespace

int textWidth(const std::string& text, const Font& font) {
    // The size is rounded to the nearest pixel, and sizes below 1 count as 1. For size 9,
    // (9*96+36)/72 = 12, so an ASCII character is 6 wide and a double-byte character 12; "ab" plus
    // one Chinese character measures 24.
    const int em = pixelHeight(font);
    int width = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // A lead byte in the last position has no trail byte, so it counts as half width.
        if (byte >= 0x81 && i + 1 < text.size()) {
            width += em;
            ++i;
        } else {
            width += em / 2;
        }
    }
    return width;
}

// For size 9 this is 13.
int textHeight(const Font& font) { return pixelHeight(font) + 1; }

bool isAccelerator(char key, const std::string& caption) {
    // The loop stops before the last character because a trailing '&' has nothing after it. Only
    // the first single '&' decides: "Sa&ve" matches 'v' or 'V', and "&&Save" matches nothing.
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (static_cast<unsigned char>(caption[i]) >= 0x81) {
            ++i;  // the trail byte of a double-byte character is never a '&'
            continue;
        }
        if (caption[i] != '&') continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        return std::toupper(static_cast<unsigned char>(caption[i + 1])) ==
               std::toupper(static_cast<unsigned char>(key));
    }
    return false;
}

// Font has no setter, so its sub-properties are set through the control's own Font object.
// PopupMenu goes through setPopupMenuObject, which drops components that are not popup menus.
CORVANE_DEFINE_CLASS(Control, "TControl", Component,
                     p.integer("Left", &Control::left, &Control::setLeft)
                         .integer("Top", &Control::top, &Control::setTop)
                         .integer("Width", &Control::width, &Control::setWidth)
                         .integer("Height", &Control::height, &Control::setHeight)
                         .enumeration("Align", {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"},
                                      &Control::align, &Control::setAlign)
                         .boolean("Visible", &Control::visible, &Control::setVisible)
                         .boolean("Enabled", &Control::enabled, &Control::setEnabled)
                         .integer("Color", &Control::color, &Control::setColor)
                         .object("Font", &Control::fontObject, nullptr)
                         .str("Hint", &Control::hint, &Control::setHint)
                         .boolean("ShowHint", &Control::showHint, &Control::setShowHint)
                         .boolean("TabStop", &Control::tabStop, &Control::setTabStop)
                         .integer("TabOrder", &Control::tabOrder, &Control::setTabOrder)
                         .object("PopupMenu", &Control::popupMenuObject, &Control::setPopupMenuObject)
                         .event("OnClick", &Control::OnClick)
                         .event("OnDblClick", &Control::OnDblClick)
                         .event("OnEnter", &Control::OnEnter)
                         .event("OnExit", &Control::OnExit)
                         .event("OnKeyDown", &Control::OnKeyDown)
                         .event("OnKeyUp", &Control::OnKeyUp)
                         .event("OnKeyPress", &Control::OnKeyPress))

Control::Control() = default;

Control::~Control() {
    // The data link is released first, so its callbacks, which capture this control, are gone
    // before the rest of the control is torn down.
    link_.reset();
    // Children freed by their owner later must not point back here.
    for (Control* child : controls_) child->parent_ = nullptr;
    if (parent_) parent_->removeChild(this);
}

// Clearing parent_ here keeps the destructor from removing this control from its parent a second
// time.
void Control::beforeDestruction() {
    if (parent_) {
        parent_->removeChild(this);
        parent_ = nullptr;
    }
}

void Control::removeChild(Control* child) {
    // A non-windowed child is not in tabList_, and erasing it there does nothing.
    std::erase(controls_, child);
    std::erase(tabList_, child);
    structureChanged();
}

void Control::setParent(Control* parent) {
    if (parent_ == parent) return;
    // Walks up from the new parent. Finding this control there would create a cycle. A null parent
    // only detaches.
    for (Control* p = parent; p; p = p->parent_)
        if (p == this) throw EInvalidOperation("A control cannot be its own parent");
    if (parent_) parent_->removeChild(this);
    parent_ = parent;
    if (parent_) {
        parent_->controls_.push_back(this);
        // Only windowed controls join the tab list. They are appended, so a new control comes last
        // in tab order.
        if (isWindowed()) parent_->tabList_.push_back(this);
        parent_->structureChanged();
        if (align_ != Align::alNone) parent_->realign();
    }
    changed();
    controlChanged(ControlChange::Parent);
}

Form* Control::parentForm() const {
    const Control* c = this;
    while (c->parent_) c = c->parent_;
    // The topmost ancestor must be a TForm. A tree without a form gives null, and then canFocus is
    // false.
    return c->isA("TForm") ? static_cast<Form*>(const_cast<Control*>(c)) : nullptr;
}

void Control::setBounds(int left, int top, int width, int height) {
    Rect r{left, top, width, height};
    if (r == bounds_) return;
    // A move without a size change leaves this control's own docked children where they are.
    const bool resized = r.width != bounds_.width || r.height != bounds_.height;
    bounds_ = r;
    changed();
    if (resized) realign();
    if (parent_ && align_ != Align::alNone) parent_->realign();
    controlChanged(ControlChange::Bounds);
}

void Control::setAlign(Align align) {
    if (align_ == align) return;
    align_ = align;
    if (parent_) parent_->realign();
    changed();
}

void Control::realign() {
    // The flag is kept per control, so children that realign their own children while being placed
    // are not blocked.
    if (aligning_) return;  // a child placed here asks again; once is enough
    aligning_ = true;
    // These four edges bound the free client area, which shrinks as each docked child takes its
    // strip.
    int top = 0, bottom = clientHeight(), left = 0, right = clientWidth();
    // Writes bounds_ directly instead of calling setBounds, so the placed child does not ask this
    // parent to realign again. Negative sizes are clamped to 0.
    auto place = [](Control* c, int l, int t, int w, int h) {
        Rect r{l, t, std::max(0, w), std::max(0, h)};
        if (r == c->bounds_) return;
        c->bounds_ = r;
        c->changed();
        c->realign();
        c->controlChanged(ControlChange::Bounds);
    };
    // One pass per alignment; children with the same alignment are placed in controls_ order.
    // Example with a 200x100 client: an alTop child of height 20 gets (0,0,200,20); an alLeft
    // child of width 50 gets (0,20,50,80); the alClient child gets (50,20,150,80).
    for (Align pass : {Align::alTop, Align::alBottom, Align::alLeft, Align::alRight, Align::alClient})
        for (Control* c : controls_) {
            // Hidden children are skipped and take up no space.
            if (c->align_ != pass || !c->visible_) continue;
            switch (pass) {
                case Align::alTop:
                    place(c, left, top, right - left, c->height());
                    top += c->height();
                    break;
                case Align::alBottom:
                    bottom -= c->height();
                    place(c, left, bottom, right - left, c->height());
                    break;
                case Align::alLeft:
                    place(c, left, top, c->width(), bottom - top);
                    left += c->width();
                    break;
                case Align::alRight:
                    right -= c->width();
                    place(c, right, top, c->width(), bottom - top);
                    break;
                case Align::alClient:
                    place(c, left, top, right - left, bottom - top);
                    break;
                // alNone is never one of the passes.
                case Align::alNone:
                    break;
            }
        }
    aligning_ = false;
}

void Control::setVisible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    changed();
    if (parent_ && align_ != Align::alNone) parent_->realign();
    controlChanged(ControlChange::Visible);
}

void Control::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    changed();
    controlChanged(ControlChange::Enabled);
}

// A control with no parent is showing only if a subclass overrides this.
bool Control::isShowing() const { return visible_ && parent_ && parent_->isShowing(); }

// A control with no parent is enabled by its own flag alone.
bool Control::isEffectivelyEnabled() const { return enabled_ && (!parent_ || parent_->isEffectivelyEnabled()); }

void Control::setColor(Color color) {
    if (color_ == color) return;
    color_ = color;
    changed();
}

void Control::setHint(const std::string& hint) {
    if (hint_ == hint) return;
    hint_ = hint;
    changed();
}

PopupMenu* Control::popupMenu() const {
    Component* menu = popupMenu_.get();
    return menu && menu->isA("TPopupMenu") ? static_cast<PopupMenu*>(menu) : nullptr;
}
void Control::setPopupMenu(PopupMenu* menu) { popupMenu_ = menu; }
Component* Control::popupMenuObject() const { return popupMenu_.get(); }
// A component that is not a popup menu is stored as null, which clears the menu.
void Control::setPopupMenuObject(Component* menu) { popupMenu_ = menu && menu->isA("TPopupMenu") ? menu : nullptr; }

void Control::setCaption(const std::string& caption) {
    if (caption_ == caption) return;
    caption_ = caption;
    changed();
    controlChanged(ControlChange::Text);
    // OnChange fires only after a real change, and after the Text change is reported.
    OnChange(this);
}

void Control::setTabStop(bool tabStop) {
    if (tabStop_ == tabStop) return;
    tabStop_ = tabStop;
    changed();
}

int Control::tabOrder() const {
    // A control with no parent has order 0 if windowed and -1 otherwise. A child missing from the
    // list, such as a non-windowed one, gets -1.
    if (!parent_) return isWindowed() ? 0 : -1;
    auto& list = parent_->tabList_;
    auto it = std::find(list.begin(), list.end(), this);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// The control is removed, then reinserted at the clamped index. With [A,B,C], C.setTabOrder(0)
// gives [C,A,B], and setTabOrder(99) puts it last. The call is ignored without a parent or for
// non-windowed controls.
void Control::setTabOrder(int order) {
    if (!parent_ || !isWindowed()) return;
    auto& list = parent_->tabList_;
    std::erase(list, this);
    order = std::clamp(order, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + order, this);
}

bool Control::canFocus() const {
    // The TabStop flag is not part of this check.
    return isWindowed() && isShowing() && isEffectivelyEnabled() && parentForm() != nullptr;
}

bool Control::focused() const {
    Form* form = parentForm();
    return form && form->activeControl() == this;
}

void Control::setFocus() {
    Form* form = parentForm();
    // Throws before the form's active control changes.
    if (!form || !canFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
    form->setActiveControl(this);
}

void Control::setDataSource(DataSource* source) {
    // A null source while unbound returns here, so the link is created only when the first real
    // data source is set.
    if (dataSource() == source) return;
    if (!link_) {
        link_ = std::make_unique<FieldDataLink>();
        // The field name is copied when the link is created, because setDataField forwards the
        // name only to an existing link.
        link_->setFieldName(dataField_);
        link_->onDataChange = [this] { dataChanged(); };
        link_->onEditingChange = [this] { changed(); };
    }
    link_->setDataSource(source);
    changed();
}

void Control::setDataField(const std::string& field) {
    if (dataField_ == field) return;
    dataField_ = field;
    if (link_) link_->setFieldName(field);
    changed();
}

void Control::setReadOnly(bool readOnly) {
    if (readOnly_ == readOnly) return;
    readOnly_ = readOnly;
    changed();
}

// Input methods only raise their events. Keys are passed by reference, so handlers can change the
// key the caller goes on with.
void Control::click() { OnClick(this); }

void Control::keyDown(int& key, unsigned shift) { OnKeyDown(this, key, shift); }

void Control::keyPress(char& key) { OnKeyPress(this, key); }

}  // namespace corvane::ui
