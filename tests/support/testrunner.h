#pragma once

// Force-included into every test of a folder's test program (see
// velomira_add_test): QTEST_MAIN and its siblings register the test class
// under its file's name instead of defining main(), and the program's main
// runs the one test that its first argument names, as a program of its own
// would.

#include <QtTest/qtest.h>

namespace velomira::test {

using TestMain = int (*)(int argc, char* argv[]);

// Records the test defined in sourceFile; its name is the file's base name.
bool registerTestMain(const char* sourceFile, TestMain main);

} // namespace velomira::test

// The body of the stock main, in a function of the test's own file: the
// same initMain call, application and main source path. Its names carry the
// class's, which is unique in its program: a folder's test files are
// compiled several to a unit.
#define VELOMIRA_TEST_REGISTRATION(TestObject, ...)                                                                    \
    static int TestObject##Main(int argc, char* argv[])                                                                \
    {                                                                                                                  \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                             \
        __VA_ARGS__                                                                                                    \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }                                                                                                                  \
    [[maybe_unused]] static const bool TestObject##Registered =                                                        \
        velomira::test::registerTestMain(__FILE__, &TestObject##Main);

#undef QTEST_APPLESS_MAIN
#undef QTEST_MAIN
#undef QTEST_GUILESS_MAIN
#define QTEST_APPLESS_MAIN(TestObject) VELOMIRA_TEST_REGISTRATION(TestObject)
#define QTEST_MAIN(TestObject) VELOMIRA_TEST_REGISTRATION(TestObject, QTEST_MAIN_SETUP())
#define QTEST_GUILESS_MAIN(TestObject) \
    VELOMIRA_TEST_REGISTRATION(TestObject, QTEST_QAPP_SETUP(QCoreApplication))
