/*
 * Checks a table of function pointers that is filled from a shared library when it is first asked
 * for. Each table type comes with a fill function that resolves its members by symbol name and
 * returns whether that worked. The tests then ask functions() for the table and problem() for the
 * reason when there is none, with zlib as the real library, a library name that does not exist,
 * and a symbol that zlib lacks.
 */
#include "platform/LazyLibrary.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// zlib is on every system the program runs on; its version function takes nothing.
using ZlibVersion = const char*();

struct Zlib {
    ZlibVersion* version = nullptr;
};

bool fillZlib(QLibrary& library, Zlib& table)
{
    return resolveLazily(library, table.version, "zlibVersion");
}

struct Lacking {
    ZlibVersion* version = nullptr;
    void (*missing)() = nullptr;
};

// The first symbol resolves and the second does not, so this returns false with the table half
// filled: version is set and missing is still null.
bool fillLacking(QLibrary& library, Lacking& table)
{
    return resolveLazily(library, table.version, "zlibVersion")
        && resolveLazily(library, table.missing, "quorvantNoSuchFunction");
}

TEST(LazyLibrary, GivesTheFunctionsOfALibraryOpenedAtFirstUse)
{
    LazyLibrary<Zlib> zlib(QStringLiteral("z"), 1, fillZlib);
    const Zlib* functions = zlib.functions();
    ASSERT_TRUE(functions) << zlib.problem().toStdString();
    // Calling through the pointer shows that it leads to the real function, not merely that it is
    // not null.
    EXPECT_EQ(std::strncmp(functions->version(), "1.", 2), 0);
    EXPECT_TRUE(zlib.problem().isEmpty());
}

TEST(LazyLibrary, AMissingLibraryOrFunctionGivesNoTableAndSaysWhy)
{
    LazyLibrary<Zlib> missing(QStringLiteral("quorvant-no-such-library"), 7, fillZlib);
    EXPECT_FALSE(missing.functions());
    EXPECT_FALSE(missing.problem().isEmpty());

    // A table is whole or not there: one missing function leaves none usable.
    LazyLibrary<Lacking> lacking(QStringLiteral("z"), 1, fillLacking);
    EXPECT_FALSE(lacking.functions());
    EXPECT_TRUE(lacking.problem().contains(QLatin1String("lacks a function"))) << lacking.problem().toStdString();
}

TEST(LazyLibrary, ThreadsAskingAtOnceAllGetTheTable)
{
    // One object is shared by the eight threads, so their first calls to functions() can overlap.
    LazyLibrary<Zlib> zlib(QStringLiteral("z"), 1, fillZlib);
    std::atomic<int> found{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            if (const Zlib* functions = zlib.functions(); functions && functions->version()[0] == '1')
                ++found;
        });
    // The threads refer to zlib and found on this stack, so they are joined before the count is
    // read and before either goes away.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(found.load(), 8);
}

} // namespace
