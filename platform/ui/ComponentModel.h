#pragma once

// The component model the controls are built on lives below the data layer
// (platform/component); the user interface uses its names as its own.

#include "platform/component/Component.h"

namespace corvane::ui {

using corvane::ClassInfo;
using corvane::Component;
using corvane::ComponentDeleter;
using corvane::ComponentObserver;
using corvane::ComponentPtr;
using corvane::ComponentRef;
using corvane::EInvalidOperation;
using corvane::Event;
using corvane::makeComponent;
using corvane::Message;
using corvane::MethodRef;
using corvane::PropInfo;
using corvane::Publisher;
using corvane::TypeKind;

}  // namespace corvane::ui
