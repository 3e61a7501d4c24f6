// TESTK01C.so: the kernel's test program module. Its form class is the
// kernel test window.

#include "host/DLLFunc.h"
#include "tests/workcenter/testk01/TestK01Form.h"

namespace {

corvane::ui::ComponentPtr<corvane::host::ControlledForm> newTestK01Form() {
    return corvane::ui::makeComponent<corvane::testk01::TfrmTestK01>();
}

const bool registered = (corvane::host::frmRadicalClass = &newTestK01Form, true);

}  // namespace
