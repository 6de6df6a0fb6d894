/*
 * Checks that the base reader, reached through a bare subclass, turns down both an empty and a
 * local video and emits none of the three signals watched here.
 */
#include "video/genericvideoreader.h"

#include "model/videoinformation.h"

#include <QtTest>

using velomira::model::VideoInformation;

using velomira::video::GenericVideoReader;

namespace {
class PlainReader : public GenericVideoReader
{
public:
    PlainReader() : GenericVideoReader(false, nullptr) {}
};
} // namespace

class TestGenericVideoReader : public QObject
{
    Q_OBJECT

private slots:
    void baseOpensNothingAndSignalsNothing()
    {
        // Has to come before the reader is built, because the constructor prints this line. Qt
        // Test fails the test if an expected message never arrives.
        QTest::ignoreMessage(QtDebugMsg, "GenericVideoReader: stub constructor (Phase 2a)");
        PlainReader reader;
        QSignalSpy unable(&reader, &GenericVideoReader::unableToOpenFileError);
        QSignalSpy error(&reader, &GenericVideoReader::error);
        QSignalSpy seek(&reader, &GenericVideoReader::seekReady);
        QVERIFY(!reader.openVideoFileInternal(VideoInformation()));
        QVERIFY(!reader.openVideoFileInternal(
            VideoInformation::createForLocalVideo(QUrl::fromLocalFile(QStringLiteral("/tmp/x.mp4")), 30.0, 1000)));
        QCOMPARE(unable.count() + error.count() + seek.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestGenericVideoReader)
#include "tst_genericvideoreader.moc"
