// RESI01C.so, the resource master program. The export GetController and the
// controller class come from the host layer (host/DLLFunc.cpp is compiled
// into this library); the library registers the resource master window as
// the form class the controller creates.

#include "host/DLLFunc.h"
#include "programs/resi01/Resi01CF.h"

namespace {

corvane::ui::ComponentPtr<corvane::host::ControlledForm> newResi01Form() {
    return corvane::ui::makeComponent<corvane::resi01::TfrmResi01>();
}

const bool registered = (corvane::host::frmRadicalClass = &newResi01Form, true);

}  // namespace
