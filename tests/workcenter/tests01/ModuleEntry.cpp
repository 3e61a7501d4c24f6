// TESTS01C.so: the single-table test program module. Its form class is the
// single-table test window.

#include "host/DLLFunc.h"
#include "tests/workcenter/tests01/TestS01Form.h"

namespace {

corvane::ui::ComponentPtr<corvane::host::ControlledForm> newTestS01Form() {
    return corvane::ui::makeComponent<corvane::tests01::TfrmTestS01>();
}

const bool registered = (corvane::host::frmRadicalClass = &newTestS01Form, true);

}  // namespace
