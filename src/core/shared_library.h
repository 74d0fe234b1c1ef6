#pragma once

#include <string>

#include "result.h"

namespace kelvo {

// A C library opened when a command first needs it rather than at start: libraries that only an
// export or an archive server uses, with what they bring, stay out of every start-up.
class SharedLibrary {
public:
    // Opens `soname` once per process; `what` names it in the failure ("The PostgreSQL client
    // library"). The library stays loaded.
    static SharedLibrary Open(const char* soname, const char* what, Result& why);

    bool Loaded() const { return handle_ != nullptr; }
    // Points `function` at the library's `name`; false (and `Missing()` true) when it lacks it.
    template <typename Function>
    bool Find(Function& function, const char* name) {
        function = reinterpret_cast<Function>(Symbol(name));
        missing_ = missing_ || function == nullptr;
        return function != nullptr;
    }
    // After the Finds: a failure naming the library when one of them was missing.
    Result Complete() const;

private:
    void* Symbol(const char* name) const;

    void* handle_ = nullptr;
    std::string what_;
    bool missing_ = false;
};

}  // namespace kelvo
