/*
 * Loads a program's shared library, gets a controller from its exported GetController, and owns
 * both. Each failing step sets status and error and returns null. The half-built module is then
 * destroyed, which releases any controller and closes the library. The destructor resets the
 * controller explicitly so that this happens before the members, and with them the library, are
 * destroyed.
 */
#include "workcenter/ProgramModule.h"

#include <dlfcn.h>

#include <filesystem>

namespace corvane::workcenter {

void ProgramModule::LibraryCloser::operator()(void* handle) const {
    if (handle) dlclose(handle);
}

std::unique_ptr<ProgramModule> ProgramModule::load(const std::string& folder, const std::string& programId, int& status,
                                                   std::string& error) {
    std::unique_ptr<ProgramModule> module(new ProgramModule());
    module->programId_ = programId;
    module->path_ = (std::filesystem::path(folder) / fileName(programId)).string();
    std::error_code ec;
    // The error_code overload does not throw. A missing file is reported as lsMissing, apart from
    // files that exist but fail to load.
    if (!std::filesystem::is_regular_file(module->path_, ec)) {
        status = lsMissing;
        error = "no program module " + module->path_;
        return nullptr;
    }
    // RTLD_NOW resolves every symbol at load time, so an unresolved one fails here rather than at
    // a later call. RTLD_LOCAL keeps the module's symbols out of other modules' lookups.
    module->library_.reset(dlopen(module->path_.c_str(), RTLD_NOW | RTLD_LOCAL));
    if (!module->library_) {
        status = lsLoadFailed;
        const char* reason = dlerror();
        error = "cannot load " + module->path_ + ": " + (reason ? reason : "unknown reason");
        return nullptr;
    }
    using GetControllerFn = host::TDLLBaseController* (*)();
    auto entry = reinterpret_cast<GetControllerFn>(dlsym(module->library_.get(), "GetController"));
    if (!entry) {
        status = lsLoadFailed;
        error = module->path_ + " does not export GetController";
        return nullptr;
    }
    // Only std::exception from the module's factory is turned into lsLoadFailed.
    try {
        module->controller_.reset(entry());
    } catch (const std::exception& failure) {
        status = lsLoadFailed;
        error = std::string("GetController failed: ") + failure.what();
        return nullptr;
    }
    if (!module->controller_) {
        status = lsLoadFailed;
        error = "GetController returned no controller";
        return nullptr;
    }
    status = lsLoaded;
    return module;
}

// The library stays loaded afterwards, and hasController then returns false.
void ProgramModule::releaseController() { controller_.reset(); }

ProgramModule::~ProgramModule() { controller_.reset(); }

}  // namespace corvane::workcenter
