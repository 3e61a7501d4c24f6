/*
 * Holds the one table of widget kinds and finds a component's kind by walking its class chain
 * upward.
 */
#include "platform/qt/WidgetKinds.h"

#include "platform/ui/ComponentModel.h"

namespace corvane::qt {

WidgetKinds& WidgetKinds::instance() {
    // A function-local static, so Registration objects built during other files' static
    // initialisation find the table already constructed, whatever order those files start in.
    static WidgetKinds kinds;
    return kinds;
}

void WidgetKinds::add(std::string_view className, std::unique_ptr<const WidgetKind> kind) {
    kinds_.set(className, std::move(kind));
}

const WidgetKind* WidgetKinds::find(const ui::Component& component) const {
    for (const ui::ClassInfo* c = &component.classInfo(); c; c = c->parent())
        if (const auto* kind = kinds_.find(c->name())) return kind->get();
    return nullptr;
}

WidgetKinds::Registration::Registration(std::string_view className, std::unique_ptr<const WidgetKind> kind) {
    instance().add(className, std::move(kind));
}

}  // namespace corvane::qt
