// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <string>

#include "result.h"

namespace kelvo {

// A C library opened when a command first needs it rather than at start: libraries that only an
// export or an archive server uses, with what they bring, stay out of every start-up.
class SharedLibrary {
public:
    // Opens `soname` and lets `findAll(library, table)` point a table of its functions at them
    // with Find; `into` becomes the table only when every one was found. A failure names the
    // library by `what` ("The PostgreSQL client library"). The library stays loaded; callers
    // keep the result in a static, so that it is opened once per process.
    template <typename Functions, typename FindAll>
    static Result Load(const char* soname, const char* what, Functions& into, FindAll&& findAll) {
        SharedLibrary library;
        if (Result opened = library.Open(soname, what); !opened) return opened;
        Functions found;
        findAll(library, found);
        if (library.missing_) return library.Missing();
        into = found;
        return Result::Ok();
    }

    // Points `function` at the library's `name`; a function it lacks fails the Load.
    template <typename Function>
    void Find(Function& function, const char* name) {
        function = reinterpret_cast<Function>(Symbol(name));
        missing_ = missing_ || function == nullptr;
    }

private:
    SharedLibrary() = default;
    Result Open(const char* soname, const char* what);
    Result Missing() const;
    void* Symbol(const char* name) const;

    void* handle_ = nullptr;
    std::string what_;
    bool missing_ = false;
};

}  // namespace kelvo
