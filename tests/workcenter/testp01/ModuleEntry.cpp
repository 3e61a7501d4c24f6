// TESTP01C.so: the test program module. Its form class is the minimal
// test window.

#include "host/DLLFunc.h"
#include "tests/workcenter/testp01/TestP01Form.h"

namespace {

corvane::ui::ComponentPtr<corvane::host::ControlledForm> newTestP01Form() {
    return corvane::ui::makeComponent<corvane::testp01::TestP01Form>();
}

const bool registered = (corvane::host::frmRadicalClass = &newTestP01Form, true);

}  // namespace
