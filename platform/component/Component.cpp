/*
 * Implements the component root: an owner holds its children as unique pointers and frees them
 * last-inserted first, each component carries a shared life token that ComponentRef watches, and
 * free() runs beforeDestruction before the owner drops the component or it is deleted. Property
 * access by name first resolves a dotted path through object properties, then looks up the last
 * segment in the target's ClassInfo and calls the stored accessor; missing names give empty values
 * or false. Observers hear of changes only until destruction begins.
 */
#include "platform/component/Component.h"

#include <algorithm>

#include "platform/core/AsciiText.h"

namespace corvane::component {

const ClassInfo& Component::staticClassInfo() {
    // Built once, on the first call; its null parent makes it the root of every class chain.
    static const ClassInfo info = [] {
        ClassInfo c("TComponent", nullptr);
        Publisher<Component>(c)
            .str("Name", &Component::name, &Component::setName)
            .integer("Tag", &Component::tag, &Component::setTag);
        return c;
    }();
    return info;
}

bool isKindOf(const Component* component, const ClassInfo& info) {
    return component && component->classInfo().inheritsFrom(info.name());
}

// The shared int serves only as the life token: destroying the component releases it and expires
// every ComponentRef made from it.
Component::Component() : life_(std::make_shared<int>(0)) {}

Component::~Component() {
    destroyOwned();
    if (observer_) observer_->componentDestroyed(*this);
}

void Component::destroyOwned() {
    // Each child is taken out of the list before it is destroyed, so the list never holds a
    // component being torn down. beforeDestruction runs only when free() has not already begun for
    // that child.
    while (!components_.empty()) {
        std::unique_ptr<Component> last = std::move(components_.back());
        components_.pop_back();
        last->owner_ = nullptr;
        if (!last->destroying_) {
            last->destroying_ = true;
            last->beforeDestruction();
        }
        last.reset();
    }
}

// Children first, in insertion order, then this component. The size is reread on each step, so a
// child added during an earlier child's loaded() is visited too.
void Component::loadedWithOwned() {
    for (std::size_t i = 0; i < components_.size(); ++i) components_[i]->loadedWithOwned();
    loaded();
}

void Component::setName(std::string name) {
    if (name_ == name) return;
    name_ = std::move(name);
    changed();
}

Component* Component::findComponent(std::string_view name) const {
    if (name.empty()) return nullptr;
    for (const auto& c : components_)
        if (equalsIgnoringAsciiCase(c->name_, name)) return c.get();
    return nullptr;
}

void Component::insertComponent(std::unique_ptr<Component> component) {
    if (!component) return;
    // A component belongs to at most one owner; it is never silently moved to another.
    if (component->owner_) throw EInvalidOperation("Component already has an owner");
    component->owner_ = this;
    components_.push_back(std::move(component));
}

std::unique_ptr<Component> Component::removeComponent(Component* component) {
    auto it = std::find_if(components_.begin(), components_.end(), [&](const auto& c) { return c.get() == component; });
    if (it == components_.end()) return nullptr;
    std::unique_ptr<Component> removed = std::move(*it);
    components_.erase(it);
    removed->owner_ = nullptr;
    return removed;
}

void Component::free() {
    // A second free, including one made from inside beforeDestruction, does nothing.
    if (destroying_) return;
    destroying_ = true;
    // The guard's destructor removes or deletes the component even when beforeDestruction throws,
    // so the exception passes on after the object is gone. An owned component is detached, and
    // resetting the returned unique_ptr destroys it.
    struct Release {
        Component* self;
        ~Release() {
            if (Component* owner = self->owner_) owner->removeComponent(self).reset();
            else delete self;
        }
    } release{this};
    beforeDestruction();
}

void Component::changed() {
    // Silent once destruction has begun, so the observer is not told about changes made during
    // teardown.
    if (observer_ && !destroying_) observer_->componentChanged(*this);
}

void Component::structureChanged() {
    if (observer_ && !destroying_) observer_->structureChanged(*this);
}

const Component* Component::resolve(std::string_view& name) const {
    const Component* target = this;
    // Each dot moves to the object property named before it and trims that segment from name. For
    // example, "Font.Name" moves to the Font object and leaves name as "Name". A missing or null
    // object property ends the walk with null.
    for (auto dot = name.find('.'); dot != std::string_view::npos; dot = name.find('.')) {
        target = target->objectProp(name.substr(0, dot));
        if (!target) return nullptr;
        name.remove_prefix(dot + 1);
    }
    return target;
}

bool Component::hasProp(std::string_view name) const { return propKind(name) != TypeKind::Unknown; }

TypeKind Component::propKind(std::string_view name) const {
    const Component* target = resolve(name);
    const PropInfo* p = target ? target->findProp(name) : nullptr;
    return p ? p->kind : TypeKind::Unknown;
}

Variant Component::prop(std::string_view name) const {
    const Component* target = resolve(name);
    const PropInfo* p = target ? target->findProp(name) : nullptr;
    if (!p || !p->get) return Variant();
    return p->get(*target);
}

bool Component::setProp(std::string_view name, const Variant& value) {
    Component* target = const_cast<Component*>(resolve(name));
    const PropInfo* p = target ? target->findProp(name) : nullptr;
    if (!p || !p->set) return false;
    p->set(*target, value);
    return true;
}

Component* Component::objectProp(std::string_view name) const {
    // A dotted name resolves to its holder first, then recurses with the single remaining segment.
    if (name.find('.') != std::string_view::npos) {
        const Component* target = resolve(name);
        return target ? target->objectProp(name) : nullptr;
    }
    const PropInfo* p = findProp(name);
    return p && p->getObject ? p->getObject(*this) : nullptr;
}

bool Component::setObjectProp(std::string_view name, Component* value) {
    Component* target = const_cast<Component*>(resolve(name));
    const PropInfo* p = target ? target->findProp(name) : nullptr;
    if (!p || !p->setObject) return false;
    p->setObject(*target, value);
    return true;
}

MethodRef Component::methodProp(std::string_view name) const {
    const Component* target = resolve(name);
    const PropInfo* p = target ? target->findProp(name) : nullptr;
    return p && p->getMethod ? p->getMethod(*target) : MethodRef();
}

bool Component::setMethodProp(std::string_view name, const MethodRef& handler) {
    Component* target = const_cast<Component*>(resolve(name));
    const PropInfo* p = target ? target->findProp(name) : nullptr;
    // Also false when the event refuses a handler of another signature.
    return p && p->setMethod && p->setMethod(*target, handler);
}

std::string Component::enumName(std::string_view name) const {
    const Component* target = resolve(name);
    const PropInfo* p = target ? target->findProp(name) : nullptr;
    if (!p || p->kind != TypeKind::Enumeration || !p->get) return {};
    auto ordinal = p->get(*target).toInt();
    // An ordinal outside the name list, such as 5 for a two-name boolean, reads as empty.
    if (ordinal < 0 || ordinal >= static_cast<std::int64_t>(p->enumNames.size())) return {};
    return p->enumNames[static_cast<std::size_t>(ordinal)];
}

}  // namespace corvane::component
