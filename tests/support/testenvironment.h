#pragma once

#include <QString>
#include <QTemporaryDir>

namespace velomira::test {

// Puts the process in a sandbox: standard paths in test mode and the settings
// store in a temporary folder, so no test touches a real profile. Create one
// before the first settings object is made; the folder goes with it.
class TestEnvironment
{
public:
    TestEnvironment();
    ~TestEnvironment();

    TestEnvironment(const TestEnvironment&) = delete;
    TestEnvironment& operator=(const TestEnvironment&) = delete;

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

} // namespace velomira::test
