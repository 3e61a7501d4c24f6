#pragma once

// The program window as the controller sees it: a form, whose OnShow,
// OnHide, OnDestroy and OnClose the controller hooks like any handler of a
// published event, with the fields the controller reads and writes and the
// few operations it calls. The kernel form derives from it; the controller
// owns the form and frees it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Variant.h"
#include "platform/ui/Form.h"

namespace corvane::ui {
class DialogService;
}

namespace corvane::host {

class TBrokers;

// The host's option bits (HostOptions): all nine set at creation.
inline constexpr std::uint16_t kAllHostOptions = 0x1FF;

class ControlledForm : public ui::Form {
public:
    // Fields the controller reads and writes.
    std::string ModulePath;
    std::string StartParam;
    Variant StartValue;
    std::uint8_t RunMode = 0;
    Variant RunModeValue;
    std::uint16_t HostOptions = kAllHostOptions;
    std::int32_t ResultCode = 0;
    Variant ResultValue;
    std::string HostTitle;

    virtual TBrokers& broker() = 0;
    // Start-up with the host's parameters; false when it did not succeed.
    virtual bool Initialize(const Variant& params) = 0;
    // Re-applies which controls are editable.
    virtual void UpdateEditState() = 0;

    virtual void bringToFront() = 0;
    // The window handle; the window is created when it has none yet.
    virtual std::int64_t windowHandle() = 0;

    // The dialog service the host handed over (module dialogs go there).
    virtual void setDialogService(ui::DialogService* service) = 0;
    // Runs what was posted to the form's message queue.
    virtual void processMessages() = 0;
    // Script-mode commands the window understands ("dump state", "key F5",
    // ...): lines to print (GBK) go to output; false when the command failed.
    virtual bool scriptCommand(std::string_view command, std::string_view argument,
                               std::vector<std::string>& output) = 0;

    // A controlled form that asks to be freed (close action caFree) is
    // freed by its owner, the controller, once the current event is over.
    void release() override { releaseRequested_ = true; }
    bool releaseRequested() const { return releaseRequested_; }

private:
    bool releaseRequested_ = false;
};

}  // namespace corvane::host
