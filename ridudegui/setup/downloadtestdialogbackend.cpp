#include "ridudegui/setup/downloadtestdialogbackend.h"

#include "config/velomirasettings.h"
#include "ridudegui/controls/shelloverlayhost.h"
#include "ridudegui/controls/topleveldialog.h"
#include "video/decodingtest.h"
#include "video/downloadtest.h"

#include <QCoreApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTimer>

#include <algorithm>

using velomira::model::DownloadRegion;
using velomira::video::DecodingTest;
using velomira::video::DownloadTest;

namespace velomira::ridudegui {

namespace {

const QString kNoValue = QStringLiteral("-");

} // namespace

DownloadTestDialogBackend::DownloadTestDialogBackend(velomira::config::VelomiraSettings& settings,
                                                     DownloadServerSource servers, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_servers(std::move(servers))
{
}

void DownloadTestDialogBackend::setStartButtonEnabled(bool enabled)
{
    if (m_startButtonEnabled == enabled)
        return;
    m_startButtonEnabled = enabled;
    emit startButtonEnabledChanged();
}

void DownloadTestDialogBackend::setOkButtonEnabled(bool enabled)
{
    if (m_okButtonEnabled == enabled)
        return;
    m_okButtonEnabled = enabled;
    emit okButtonEnabledChanged();
}

void DownloadTestDialogBackend::startTest()
{
    setStartButtonEnabled(false);
    m_servers.ensureLoaded(this, [this](bool loaded) {
        if (loaded) {
            startDownloadTest();
            return;
        }
        m_currentSpeedText = tr("Unable to reach the Velomira server. Check your connection and try again.");
        emit phase1Changed();
        setStartButtonEnabled(true);
    });
}

void DownloadTestDialogBackend::startDownloadTest()
{
    setOkButtonEnabled(false);
    startNextTest({DownloadRegion::EUROPE, DownloadRegion::NORTH_AMERICA});
}

void DownloadTestDialogBackend::startNextTest(const QList<Region>& remaining)
{
    if (!remaining.isEmpty()) {
        QList<Region> rest = remaining;
        const Region first = rest.takeFirst();
        doLocationTest(first, rest);
        return;
    }
    chooseBestLocation();
    QTimer::singleShot(0, this, &DownloadTestDialogBackend::startDecodingTest);
}

void DownloadTestDialogBackend::doLocationTest(Region region, const QList<Region>& remaining)
{
    auto* test = new DownloadTest(m_servers.serverForRegion(region), this);
    connect(test, &DownloadTest::progress, this, &DownloadTestDialogBackend::onDownloadProgress);
    connect(test, &DownloadTest::finished, this, [this, test, remaining](Region tested, int speed) {
        test->deleteLater();
        onDownloadFinished(tested, speed, remaining);
    });
    m_currentDownloadRegionText = velomira::model::downloadRegionName(region);
    m_testProgressPercent = 0;
    emit phase1Changed();
    recordSpeed(region, -1);
    test->startTest();
}

void DownloadTestDialogBackend::onDownloadProgress(Region region, int speed, int progressPercent)
{
    recordSpeed(region, speed);
    const int percent = std::clamp(progressPercent, 0, 100);
    if (percent > m_testProgressPercent) {
        m_testProgressPercent = percent;
        emit phase1Changed();
    }
}

void DownloadTestDialogBackend::onDownloadFinished(Region region, int speed, const QList<Region>& remaining)
{
    recordSpeed(region, speed);
    if (m_testProgressPercent < 100) {
        m_testProgressPercent = 100;
        emit phase1Changed();
    }
    m_speedPerRegion.insert(int(region), speed);
    QTimer::singleShot(0, this, [this, remaining] { startNextTest(remaining); });
}

void DownloadTestDialogBackend::recordSpeed(Region region, int speed)
{
    const QString text = speed <= 0 ? kNoValue : tr("%1 kb/s").arg(speed);
    m_currentSpeedText = text;
    if (region == DownloadRegion::EUROPE)
        m_europeSpeedText = text;
    else if (region == DownloadRegion::NORTH_AMERICA)
        m_northAmericaSpeedText = text;
    emit phase1Changed();
}

void DownloadTestDialogBackend::chooseBestLocation()
{
    if (m_speedPerRegion.isEmpty())
        return;
    // Region order, moving on only for a strictly greater speed: the lower
    // region number wins a tie.
    auto best = m_speedPerRegion.cbegin();
    for (auto it = m_speedPerRegion.cbegin(); it != m_speedPerRegion.cend(); ++it)
        if (it.value() > best.value())
            best = it;
    m_bestRegion = Region(best.key());
    m_bestSpeed = best.value();
    m_bestDownloadRegionText =
        m_bestSpeed <= 0
            ? tr("<b>Could not be measured</b> — check your internet connection and run the test again.")
            : tr("<b>%1 @ %2 kb/s</b>").arg(velomira::model::downloadRegionName(m_bestRegion)).arg(m_bestSpeed);
    emit phase1Changed();
}

void DownloadTestDialogBackend::startDecodingTest()
{
    const Region source = m_bestSpeed > 0 ? m_bestRegion : DownloadRegion::EUROPE;
    auto* test = new DecodingTest(m_servers.serverForRegion(source), this);
    connect(test, &DecodingTest::downloadingTestFile, this, [this] {
        m_decodingStatusText = tr("Downloading test file");
        emit phase2Changed();
    });
    connect(test, &DecodingTest::testBusy, this, &DownloadTestDialogBackend::onDecodingBusy);
    connect(test, &DecodingTest::testReady, this, &DownloadTestDialogBackend::onDecodingReady);
    connect(test, &DecodingTest::testFailed, this, &DownloadTestDialogBackend::onDecodingFailed);
    test->startTest();
}

void DownloadTestDialogBackend::onDecodingBusy(int framesPerSecond, int percentageReady)
{
    m_decodingStatusText = tr("Testing");
    m_decodingSpeedText = tr("%1 frames per second").arg(framesPerSecond);
    m_decodingProgressPercent = percentageReady;
    emit phase2Changed();
}

void DownloadTestDialogBackend::onDecodingReady(int framesPerSecond)
{
    // No frame at all means the video could not be played: proposing the
    // lowest quality as a result would hide that.
    if (framesPerSecond <= 0) {
        onDecodingFailed(tr("The test video could not be decoded"));
        return;
    }
    m_decodingStatusText = tr("Ready");
    m_decodingSpeedText = tr("%1 frames per second").arg(framesPerSecond);
    m_decodingProgressPercent = 100;
    m_decodingFramesPerSecond = framesPerSecond;
    computeOptimalVideoQuality();
    emit phase2Changed();
    setOkButtonEnabled(true);
    setStartButtonEnabled(true);
}

void DownloadTestDialogBackend::onDecodingFailed(const QString& errorString)
{
    m_decodingStatusText = errorString;
    emit phase2Changed();
    setStartButtonEnabled(true);
}

void DownloadTestDialogBackend::computeOptimalVideoQuality()
{
    if (m_decodingFramesPerSecond >= 100)
        m_optimalVideoQualityText = tr("4K UHD");
    else if (m_decodingFramesPerSecond >= 50)
        m_optimalVideoQualityText = tr("1080 HD");
    else
        m_optimalVideoQualityText = tr("720 HD");
}

void DownloadTestDialogBackend::acceptDialog()
{
    if (m_bestSpeed > 0)
        m_settings.setDownloadRegion(int(m_bestRegion));
    m_settings.setHdVideoEnabled(m_decodingFramesPerSecond >= 50);
    m_settings.set4kVideoEnabled(m_decodingFramesPerSecond >= 100);
    emit settingsApplied();
    emit shouldClose();
}

void DownloadTestDialogBackend::cancelDialog()
{
    emit shouldClose();
}

void runDownloadTestDialogQml(velomira::config::VelomiraSettings& settings, DownloadServerSource servers,
                              std::function<void()> onSettingsApplied, QWidget* parent)
{
    static const QString kSource = QStringLiteral("qrc:/qt/qml/velomira/ridudegui/DownloadTestDialog.qml");
    auto* backend = new DownloadTestDialogBackend(settings, std::move(servers));
    if (onSettingsApplied)
        QObject::connect(backend, &DownloadTestDialogBackend::settingsApplied, backend, onSettingsApplied);
    const bool shown =
        runModalInShell(kSource, OverlaySizing::Bounded,
                        QVariantMap{{QStringLiteral("downloadTest"), QVariant::fromValue<QObject*>(backend)}},
                        [backend](QObject* context, const ShellOverlayHost::CloseFunction& close) {
                            QObject::connect(backend, &DownloadTestDialogBackend::shouldClose, context, close);
                        });
    if (!shown) {
        TopLevelDialog dialog;
        dialog.backend = backend;
        dialog.propertyName = QStringLiteral("downloadTest");
        dialog.source = kSource;
        dialog.title = QCoreApplication::translate("DownloadTestDialog", "Video Settings Test");
        dialog.minimumSize = QSize(480, 600);
        dialog.openingSize = QSize(520, 700);
        runTopLevelDialog(dialog, parent);
    }
    // The tests it started may still report; they go with it.
    backend->deleteLater();
}

} // namespace velomira::ridudegui
