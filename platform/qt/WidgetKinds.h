#pragma once

// The table of widget kinds by the model's class name (any case). A
// component is shown by the kind of its own class or, failing that, of its
// nearest ancestor, so a descendant such as TDBEdit looks like a TEdit
// until it registers a kind of its own. Each kind's file registers it at
// start-up through a Registration, so adding a control kind adds a file.

#include <memory>
#include <string_view>

#include "platform/core/NameTable.h"
#include "platform/qt/WidgetKind.h"
#include "platform/ui/ComponentModel.h"

namespace corvane::qt {

class WidgetKinds {
public:
    static WidgetKinds& instance();

    // Registers (or replaces) the kind of a class.
    void add(std::string_view className, std::unique_ptr<const WidgetKind> kind);
    // The kind of the component's class or of its nearest registered
    // ancestor; null when neither has one.
    const WidgetKind* find(const ui::Component& component) const;

    // Registers a kind while the program starts:
    //   const WidgetKinds::Registration edits("TEdit", std::make_unique<EditKind>());
    struct Registration {
        Registration(std::string_view className, std::unique_ptr<const WidgetKind> kind);
    };

private:
    NameTable<std::unique_ptr<const WidgetKind>> kinds_;
};

}  // namespace corvane::qt
