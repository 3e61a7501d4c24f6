#pragma once

// The component model the controls are built on lives below the data layer
// (platform/component); the user interface uses its names as its own.

#include "platform/component/Component.h"

namespace corvane::ui {

using corvane::component::ClassInfo;
using corvane::component::Component;
using corvane::component::ComponentDeleter;
using corvane::component::ComponentObserver;
using corvane::component::ComponentPtr;
using corvane::component::ComponentRef;
using corvane::component::EInvalidOperation;
using corvane::component::Event;
using corvane::component::makeComponent;
using corvane::component::Message;
using corvane::component::MethodRef;
using corvane::component::PropInfo;
using corvane::component::Publisher;
using corvane::component::TypeKind;

}  // namespace corvane::ui
