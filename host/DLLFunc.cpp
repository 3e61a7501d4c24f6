#include "host/DLLFunc.h"

#include "lang/FixWideCharCodepage.h"
#include "platform/core/Exceptions.h"

namespace {
// The code page 950 extension, for as long as the module is loaded.
const corvane::lang::CodePage950Extension codePage950Extension;
}  // namespace

extern "C" corvane::host::TDLLBaseController* GetController() {
    using namespace corvane::host;
    if (!DLLControllerClass) throw corvane::Exception(internalErrorText("DLLControllerClass"));
    return DLLControllerClass().release();
}
