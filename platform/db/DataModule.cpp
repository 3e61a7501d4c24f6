/*
 * Registers the module's two events under the "TDataModule" class name and fires each at most
 * once: OnCreate on the first doCreate(), OnDestroy before the base Component's own teardown.
 */
#include "platform/db/DataModule.h"

namespace corvane::db {

using component::Component;

CORVANE_DEFINE_CLASS(DataModule, "TDataModule", Component,
                     p.event("OnCreate", &DataModule::OnCreate).event("OnDestroy", &DataModule::OnDestroy))

DataModule::~DataModule() { destroyOwned(); }

void DataModule::doCreate() {
    if (created_) return;
    created_ = true;
    OnCreate(this);
}

void DataModule::beforeDestruction() {
    if (!destroyed_) {
        destroyed_ = true;
        OnDestroy(this);
    }
    Component::beforeDestruction();
}

}  // namespace corvane::db
