/*
 * Opens a library with dlopen and looks up its symbols, turning failures into error text.
 */
#include "engine/core/shared_library.hpp"

#include <dlfcn.h>

namespace hc {

SharedLibrary::SharedLibrary(const char* name) : name_(name) {
    handle_ = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = dlerror();
        error_ = "cannot open " + name_ + ": " + (why ? why : "unknown error");
    }
}

void* SharedLibrary::find(const char* symbol) {
    // One missing symbol sets error_, so later lookups stop here and the first message is kept.
    if (!ok()) return nullptr;
    void* f = dlsym(handle_, symbol);
    if (!f) error_ = name_ + " has no " + symbol;
    return f;
}

}  // namespace hc
