#include "shared_library.h"

#include <dlfcn.h>

namespace kelvo {

SharedLibrary SharedLibrary::Open(const char* soname, const char* what, Result& why) {
    SharedLibrary library;
    library.what_ = what;
    library.handle_ = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!library.handle_) {
        std::string text = what;
        text += " cannot be loaded: ";
        text += ::dlerror();
        why = Result::Failure(text);
    }
    return library;
}

void* SharedLibrary::Symbol(const char* name) const {
    return handle_ ? ::dlsym(handle_, name) : nullptr;
}

Result SharedLibrary::Complete() const {
    if (handle_ && !missing_) return Result::Ok();
    return Result::Failure(what_ + " lacks a function this program needs");
}

}  // namespace kelvo
