// Memory that the program freed goes back to the system once it has settled, even when a block still
// in use keeps the heap from shrinking at its top.
#include "platform/HeapTrim.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace std::chrono_literals;

namespace {
constexpr std::size_t kBlock = 32 * 1024; // below the size the C library maps on its own
constexpr std::size_t kBlocks = 2048;     // 64 MiB

qint64 residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields.at(1).toLongLong() * 4096 : -1;
}

// Fills the heap and frees all but its last block, which stays above the rest: nothing can leave from
// the top, so everything freed stays resident until it is trimmed.
void *fragmentHeap()
{
    std::vector<char *> blocks;
    volatile char sink = 0;
    for (std::size_t i = 0; i < kBlocks; ++i) {
        char *block = static_cast<char *>(std::malloc(kBlock));
        if (!block) break;
        std::memset(block, int(i), kBlock);
        sink = sink + block[kBlock / 2];
        blocks.push_back(block);
    }
    if (blocks.empty()) return nullptr;
    char *pin = blocks.back();
    blocks.pop_back();
    for (char *block : blocks)
        std::free(block);
    return pin;
}
} // namespace

class TestHeapTrim : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void freedPagesGoBackOnceSettled_data();
    void freedPagesGoBackOnceSettled();
};

void TestHeapTrim::freedPagesGoBackOnceSettled_data()
{
    QTest::addColumn<int>("activities");
    QTest::newRow("one activity") << 1;
    // A flood: each activity waits anew, and the trim still comes once it is over.
    QTest::newRow("activities in a row") << 5;
}

void TestHeapTrim::freedPagesGoBackOnceSettled()
{
    QFETCH(int, activities);
    void *pin = fragmentHeap();
    QVERIFY(pin);
    const qint64 before = residentBytes();
    QVERIFY(before > 0);

    platform::HeapTrim heapTrim(10ms);
    QSignalSpy trimmed(&heapTrim, &platform::HeapTrim::trimmed);
    for (int i = 0; i < activities; ++i) {
        heapTrim.activity();
        QCoreApplication::processEvents();
    }
    QVERIFY(trimmed.wait(5000));
    QCOMPARE(trimmed.count(), 1);
    const qint64 after = residentBytes();
    // Nearly all of the 64 MiB freed; one block of 32 KiB stays.
    QVERIFY2(before - after > qint64(kBlocks * kBlock) / 2,
             qPrintable(QStringLiteral("resident before %1, after %2").arg(before).arg(after)));
    std::free(pin);
}

QTEST_GUILESS_MAIN(TestHeapTrim)
#include "tst_heap_trim.moc"
