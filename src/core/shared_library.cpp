// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include "shared_library.h"

#include <dlfcn.h>

namespace kelvo {

// Wraps dlopen and dlsym for Load, which opens the library, looks up its functions and turns a
// failure into a Result.
Result SharedLibrary::Open(const char* soname, const char* what) {
    what_ = what;
    // RTLD_NOW resolves undefined functions here, so a broken library fails this open instead of a
    // later call.
    handle_ = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (handle_) return Result::Ok();
    std::string text = what;
    text += " cannot be loaded: ";
    text += ::dlerror();
    return Result::Failure(text);
}

void* SharedLibrary::Symbol(const char* name) const {
    return handle_ ? ::dlsym(handle_, name) : nullptr;
}

Result SharedLibrary::Missing() const {
    return Result::Failure(what_ + " lacks a function this program needs");
}

}  // namespace kelvo
