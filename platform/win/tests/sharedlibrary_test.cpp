#include "platform/win/sharedlibrary.h"

#include <gtest/gtest.h>
#include <zlib.h>

using namespace tarvik;

namespace {

const SharedLibrary& zlibLibrary() {
    static const SharedLibrary library({"libz.so.1", "libz.so"}, {"zlibVersion", "crc32"});
    return library;
}

} // namespace

// A library loaded with its first use answers its functions typed as its header declares them.
TEST(SharedLibrary, LoadsTheFirstFileThatLoadsAndCallsItsFunctions) {
    ASSERT_TRUE(zlibLibrary().loaded());
    EXPECT_STREQ(TARVIK_LIBRARY_FUNCTION(zlibLibrary, zlibVersion)(), zlibVersion());
    const unsigned char text[] = "123456789";
    EXPECT_EQ(TARVIK_LIBRARY_FUNCTION(zlibLibrary, crc32)(0, text, 9), 0xCBF43926u);
}

// A library that is not installed, or lacks a function the caller needs, is not loaded: the caller
// says so instead of calling through a null pointer.
TEST(SharedLibrary, AMissingFileOrFunctionLeavesItUnloaded) {
    const SharedLibrary missing({"libtarvik-no-such-library.so.1"}, {"zlibVersion"});
    EXPECT_FALSE(missing.loaded());
    EXPECT_EQ(missing.function("zlibVersion"), nullptr);
    const SharedLibrary lacking({"libtarvik-no-such-library.so.1", "libz.so.1"},
                                {"zlibVersion", "tarvik_no_such_function"});
    EXPECT_FALSE(lacking.loaded());
    EXPECT_EQ(lacking.function("zlibVersion"), nullptr);
}
