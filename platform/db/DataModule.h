#pragma once

// A data module: the component that owns a program's data sets, data
// sources and server connections, with its creation and destruction
// events. Whoever creates one runs doCreate() once it is fully built (so
// that handlers of descendants run), as a form's creation does.

#include "platform/component/Component.h"

namespace corvane::db {

class DataModule : public component::Component {
    CORVANE_COMPONENT()
public:
    DataModule() = default;
    ~DataModule() override;

    // Runs OnCreate once.
    void doCreate();
    bool created() const { return created_; }

    component::Event<void(component::Component*sender)> OnCreate, OnDestroy;

protected:
    void beforeDestruction() override;

private:
    bool created_ = false;
    bool destroyed_ = false;
};

}  // namespace corvane::db
