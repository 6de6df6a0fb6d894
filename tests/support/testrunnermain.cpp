// The main of a folder's test program: `<program> <test name> [Qt Test
// options]` runs that one test class, with the test's name as the program
// name, so application name, settings and test-mode folders stay those of a
// program of its own. The program compiles the folder's tests beside this
// file, so that moc runs once for all of them.

#include "testrunner.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace velomira::test {

namespace {

std::map<std::string, TestMain>& registeredTests()
{
    static std::map<std::string, TestMain> tests;
    return tests;
}

std::string baseName(const char* path)
{
    std::string name(path);
    if (const auto slash = name.find_last_of("/\\"); slash != std::string::npos)
        name.erase(0, slash + 1);
    if (const auto dot = name.find('.'); dot != std::string::npos)
        name.erase(dot);
    return name;
}

} // namespace

bool registerTestMain(const char* sourceFile, TestMain main)
{
    const bool added = registeredTests().emplace(baseName(sourceFile), main).second;
    if (!added)
        std::fprintf(stderr, "test %s is defined twice\n", baseName(sourceFile).c_str());
    return added;
}

} // namespace velomira::test

int main(int argc, char* argv[])
{
    const auto& tests = velomira::test::registeredTests();
    const auto test = argc > 1 ? tests.find(argv[1]) : tests.end();
    if (test == tests.end()) {
        std::fprintf(stderr, "usage: %s <test> [Qt Test options]\ntests:\n", argv[0]);
        for (const auto& [name, main] : tests)
            std::fprintf(stderr, "  %s\n", name.c_str());
        return 2;
    }
    // argv[0] becomes the test's path beside this program.
    std::string program(argv[0]);
    const auto slash = program.find_last_of('/');
    program = (slash == std::string::npos ? std::string() : program.substr(0, slash + 1)) + test->first;
    std::vector<char*> arguments{program.data()};
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    arguments.push_back(nullptr);
    return test->second(argc - 1, arguments.data());
}
