/*
 * Looks up published properties along a class's parent chain, comparing names without regard to
 * ASCII case, so lookups and "is a" tests see inherited entries as well as the class's own.
 */
#include "platform/component/ClassInfo.h"

#include <algorithm>

#include "platform/core/AsciiText.h"

namespace corvane::component {

const PropInfo* ClassInfo::find(std::string_view propName) const {
    if (propName.empty()) return nullptr;
    // Nearest class first, so a subclass property with the same name hides the ancestor's.
    for (const ClassInfo* c = this; c; c = c->parent_)
        for (const PropInfo& p : c->props_)
            if (equalsIgnoringAsciiCase(p.name, propName)) return &p;
    return nullptr;
}

std::vector<const PropInfo*> ClassInfo::allProps() const {
    std::vector<const ClassInfo*> chain;
    for (const ClassInfo* c = this; c; c = c->parent_) chain.push_back(c);
    std::vector<const PropInfo*> props;
    // Walked from the root down, so a name repeated in a subclass keeps the ancestor's entry and
    // its position in the list.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (const PropInfo& p : (*it)->props_)
            if (std::none_of(props.begin(), props.end(),
                             [&](const PropInfo* q) { return equalsIgnoringAsciiCase(q->name, p.name); }))
                props.push_back(&p);
    return props;
}

bool ClassInfo::inheritsFrom(std::string_view className) const {
    for (const ClassInfo* c = this; c; c = c->parent_)
        if (equalsIgnoringAsciiCase(c->name_, className)) return true;
    return false;
}

}  // namespace corvane::component
