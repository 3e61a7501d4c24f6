#pragma once

// Building a window in code: a control of a class, owned by the window,
// named and placed on its parent in one step.

#include <string>

#include "platform/ui/Control.h"

namespace corvane::ui {

template <class T>
T& createControl(Component& owner, const std::string& name, Control* parent) {
    T& control = owner.create<T>();
    control.setName(name);
    control.setParent(parent);
    return control;
}

}  // namespace corvane::ui
