/*
 * Keeps menu items in a tree: each item lists its children as raw pointers and points back to its
 * parent, and insert, remove, beforeDestruction and the destructor keep both sides in step. Each
 * structural change ends in notifyRoot, which reports to the top item of the tree and to the
 * changed item. Property setters skip equal values and call changed(). A Menu creates its root
 * item when it is built, and dispatchShortCut searches that tree for an enabled item with the
 * shortcut, opens the menus above it from the outside in, then clicks it.
 */
#include "platform/ui/Menu.h"

#include <algorithm>

namespace corvane::ui {

CORVANE_DEFINE_CLASS(MenuItem, "TMenuItem", Component,
                     p.str("Caption", &MenuItem::caption, &MenuItem::setCaption)
                         .integer("ShortCut", &MenuItem::shortCut, &MenuItem::setShortCut)
                         .boolean("Enabled", &MenuItem::enabled, &MenuItem::setEnabled)
                         .boolean("Visible", &MenuItem::visible, &MenuItem::setVisible)
                         .boolean("Checked", &MenuItem::checked, &MenuItem::setChecked)
                         .boolean("RadioItem", &MenuItem::radioItem, &MenuItem::setRadioItem)
                         .integer("GroupIndex", &MenuItem::groupIndex, &MenuItem::setGroupIndex)
                         .integer("ImageIndex", &MenuItem::imageIndex, &MenuItem::setImageIndex)
                         .str("Hint", &MenuItem::hint, &MenuItem::setHint)
                         .event("OnClick", &MenuItem::OnClick))

MenuItem::~MenuItem() {
    // Children are orphaned so that, when they are destroyed later, they do not erase themselves
    // from this item's freed list.
    for (MenuItem* child : items_) child->parent_ = nullptr;
    // Unlinks silently, unlike beforeDestruction, which also notifies the tree.
    if (parent_) std::erase(parent_->items_, this);
}

// Unlinks and notifies while the parent chain is still intact; clearing parent_ makes the
// destructor's erase a no-op.
void MenuItem::beforeDestruction() {
    if (parent_) {
        std::erase(parent_->items_, this);
        parent_->notifyRoot();
        parent_ = nullptr;
    }
}

// Tells the renderer of the top item (which mirrors the whole tree).
void MenuItem::notifyRoot() {
    MenuItem* top = this;
    while (top->parent_) top = top->parent_;
    top->structureChanged();
    // A nested item gets structureChanged as well as the top item; a top item gets it only once.
    if (top != this) structureChanged();
}

void MenuItem::setCaption(const std::string& caption) {
    if (caption_ == caption) return;
    caption_ = caption;
    changed();
}
void MenuItem::setShortCut(ShortCut shortCut) {
    if (shortCut_ == shortCut) return;
    shortCut_ = shortCut;
    changed();
}
void MenuItem::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    changed();
}
void MenuItem::setVisible(bool visible) {
    if (visible_ == visible) return;
    visible_ = visible;
    changed();
}
void MenuItem::setChecked(bool checked) {
    if (checked_ == checked) return;
    checked_ = checked;
    // Checking a radio item unchecks the radio items under the same parent with the same
    // groupIndex; setChecked(false) does not cascade further.
    if (checked && radioItem_ && parent_)
        for (MenuItem* sibling : parent_->items_)
            if (sibling != this && sibling->radioItem_ && sibling->groupIndex_ == groupIndex_)
                sibling->setChecked(false);
    changed();
}
void MenuItem::setImageIndex(int index) {
    if (imageIndex_ == index) return;
    imageIndex_ = index;
    changed();
}

void MenuItem::add(MenuItem& item) { insert(count(), item); }

void MenuItem::insert(int index, MenuItem& item) {
    if (item.parent_) throw EInvalidOperation("Menu item is already inserted");
    // Walking up from this item rejects inserting an item into itself or its own descendant, which
    // would make a cycle: with A holding B, B.insert(0, A) reaches A and throws.
    for (MenuItem* p = this; p; p = p->parent_)
        if (p == &item) throw EInvalidOperation("A menu item cannot hold itself");
    // Out-of-range positions are clamped: with 3 children, -5 inserts first and 99 appends, as add
    // does with count().
    index = std::clamp(index, 0, count());
    items_.insert(items_.begin() + index, &item);
    item.parent_ = this;
    notifyRoot();
}

void MenuItem::remove(MenuItem& item) {
    // Only a direct child is removed; any other item is ignored.
    if (item.parent_ != this) return;
    std::erase(items_, &item);
    item.parent_ = nullptr;
    notifyRoot();
}

MenuItem& MenuItem::addNew(const std::string& name, const std::string& caption) {
    MenuItem& item = create<MenuItem>();
    item.setName(name);
    item.setCaption(caption);
    add(item);
    return item;
}

void MenuItem::clear() {
    // Iterates a copy because remove erases from items_.
    std::vector<MenuItem*> children = items_;
    for (MenuItem* child : children) {
        remove(*child);
        // Children owned by another component are only detached, not freed.
        if (child->owner() == this) child->free();
    }
}

int MenuItem::indexOf(const MenuItem* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

// Only direct children are searched, and the first exact caption match wins.
MenuItem* MenuItem::find(const std::string& caption) const {
    for (MenuItem* child : items_)
        if (child->caption_ == caption) return child;
    return nullptr;
}

bool MenuItem::isEffectivelyEnabled() const {
    // A disabled ancestor disables the whole branch below it.
    for (const MenuItem* p = this; p; p = p->parent_)
        if (!p->enabled_) return false;
    return true;
}

void MenuItem::click() {
    if (!isEffectivelyEnabled()) return;
    OnClick(this);
}

MenuItem* MenuItem::findShortCut(ShortCut sc, bool& foundDisabled) {
    // The search is depth first: a child's own match comes before its descendants, and its subtree
    // before later siblings. A shortcut of 0 matches nothing, and foundDisabled is only ever set
    // to true.
    for (MenuItem* child : items_) {
        if (sc != 0 && child->shortCut_ == sc) {
            if (child->isEffectivelyEnabled()) return child;
            foundDisabled = true;
        }
        if (MenuItem* below = child->findShortCut(sc, foundDisabled)) return below;
    }
    return nullptr;
}

CORVANE_DEFINE_CLASS(
    Menu, "TMenu", Component,
    p.object("Items", &Menu::itemsObject, nullptr).object("Images", &Menu::imagesObject, &Menu::setImagesObject))

Menu::Menu() : items_(&create<MenuItem>()) {}

bool Menu::dispatchShortCut(ShortCut sc) {
    bool disabled = false;
    MenuItem* item = items_->findShortCut(sc, disabled);
    if (!item) return false;
    // Opening the menus above lets them update their items first.
    std::vector<MenuItem*> chain;
    // The chain runs from the item's parent up to, but not including, the root. For File > Export
    // > Pdf it is [Export, File], so File's OnClick runs before Export's.
    for (MenuItem* p = item->parentItem(); p && p != items_; p = p->parentItem()) chain.push_back(p);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->OnClick(*it);
    if (!item->isEffectivelyEnabled()) return false;  // an opening handler disabled it
    // click() checks enablement again and then fires the item's OnClick.
    item->click();
    return true;
}

CORVANE_DEFINE_CLASS(MainMenu, "TMainMenu", Menu, (void)p)

void PopupMenu::popup(int x, int y) {
    (void)x;
    (void)y;
    // OnPopup runs before changed(), so updates made by the handler are included in the report.
    OnPopup(this);
    changed();
}

CORVANE_DEFINE_CLASS(PopupMenu, "TPopupMenu", Menu, p.event("OnPopup", &PopupMenu::OnPopup))

}  // namespace corvane::ui
