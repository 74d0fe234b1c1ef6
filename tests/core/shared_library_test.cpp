// SPDX-FileCopyrightText: 2026 Tarnwick
// SPDX-License-Identifier: GPL-3.0-or-later

#include <gtest/gtest.h>

#include <cstddef>

#include "core/shared_library.h"

namespace kelvo {
namespace {

struct Functions {
    std::size_t (*length)(const char*) = nullptr;
    int (*other)(void) = nullptr;
};

// A library that is missing, or that lacks one function, fails with its name and leaves the
// table as it was; a complete one fills it.
TEST(SharedLibrary, LoadsWholeTablesOnly) {
    struct Case {
        const char* soname;
        const char* other;  // the second function looked for
        const char* failure;
    } cases[] = {
        {"libkelvo-no-such-library.so.1", "strlen", "The C library cannot be loaded: "},
        {"libc.so.6", "kelvo_no_such_function", "The C library lacks a function"},
        {"libc.so.6", "getpid", nullptr},
    };
    for (const Case& c : cases) {
        Functions table;
        const Result loaded = SharedLibrary::Load(c.soname, "The C library", table,
                                                  [&](SharedLibrary& library, Functions& f) {
                                                      library.Find(f.length, "strlen");
                                                      library.Find(f.other, c.other);
                                                  });
        if (c.failure) {
            EXPECT_FALSE(loaded) << c.soname;
            EXPECT_EQ(loaded.Reason().rfind(c.failure, 0), 0u) << loaded.Reason();
            EXPECT_EQ(table.length, nullptr) << "a partial table is not handed out";
        } else {
            ASSERT_TRUE(loaded) << loaded.Reason();
            EXPECT_EQ(table.length("kelvo"), 5u);
            EXPECT_NE(table.other, nullptr);
        }
    }
}

}  // namespace
}  // namespace kelvo
