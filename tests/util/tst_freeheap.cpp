/*
 * Fills the heap with blocks, frees all but the last and checks by the resident size that
 * returnFreeHeapToSystem gives the pages back.
 */
#include "util/freeheap.h"

#include <QFile>
#include <QTest>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

double residentMiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1.0;
    for (const QByteArray& row : status.readAll().split('\n')) {
        // The kernel gives this value in kB: 131072 becomes 128 MiB.
        if (row.startsWith("VmRSS:"))
            return row.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1.0;
}

} // namespace

class TestFreeHeap : public QObject
{
    Q_OBJECT

private slots:
    // Freed blocks below one still in use stay resident until they are given back.
    void freedPagesLeaveTheProgram()
    {
#if !defined(__GLIBC__)
        QSKIP("only the GNU C library's allocator keeps freed pages");
#endif
        constexpr std::size_t block = 64 * 1024;
        std::vector<void*> blocks(2048);
        for (void*& memory : blocks) {
            memory = std::malloc(block);
            QVERIFY(memory);
            // Pages count as resident only once they are written to.
            std::memset(memory, 1, block);
        }
        for (std::size_t i = 0; i + 1 < blocks.size(); ++i)
            std::free(blocks[i]);
        const double before = residentMiB();
        velomira::util::returnFreeHeapToSystem();
        const double after = residentMiB();
        std::free(blocks.back());
        // The 2047 freed blocks of 64 KiB make about 128 MiB; half of that must go, which leaves
        // room for other changes in the process.
        QVERIFY2(before - after > 64.0, qPrintable(QStringLiteral("%1 MiB before, %2 after").arg(before).arg(after)));
    }
};

QTEST_GUILESS_MAIN(TestFreeHeap)
#include "tst_freeheap.moc"
