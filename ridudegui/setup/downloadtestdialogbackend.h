#pragma once

#include "model/videoinformation.h"
#include "network/downloadserver.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QWidget;
class TestDownloadTestDialog;

namespace velomira::config {
class VelomiraSettings;
}

namespace velomira::ridudegui {

// Where the test finds its download servers: the application's list, loaded
// on demand. ensureLoaded answers later on the event loop, true when a
// non-empty list is at hand; serverForRegion falls back to the list's first.
struct DownloadServerSource
{
    std::function<void(QObject* context, std::function<void(bool)> done)> ensureLoaded;
    std::function<velomira::network::DownloadServer(velomira::model::DownloadRegion)> serverForRegion;
};

// Back-end of the video settings test: measures each download region's speed,
// then this computer's decoding speed, proposes the best region and the
// highest video quality it can play, and writes both on OK.
class DownloadTestDialogBackend : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The dialog's host makes its back-end")
    Q_PROPERTY(bool startButtonEnabled READ startButtonEnabled NOTIFY startButtonEnabledChanged)
    Q_PROPERTY(QString currentDownloadRegionText READ currentDownloadRegionText NOTIFY phase1Changed)
    Q_PROPERTY(QString currentSpeedText READ currentSpeedText NOTIFY phase1Changed)
    Q_PROPERTY(int testProgressPercent READ testProgressPercent NOTIFY phase1Changed)
    Q_PROPERTY(QString europeSpeedText READ europeSpeedText NOTIFY phase1Changed)
    Q_PROPERTY(QString northAmericaSpeedText READ northAmericaSpeedText NOTIFY phase1Changed)
    Q_PROPERTY(QString bestDownloadRegionText READ bestDownloadRegionText NOTIFY phase1Changed)
    Q_PROPERTY(QString decodingStatusText READ decodingStatusText NOTIFY phase2Changed)
    Q_PROPERTY(int decodingProgressPercent READ decodingProgressPercent NOTIFY phase2Changed)
    Q_PROPERTY(QString decodingSpeedText READ decodingSpeedText NOTIFY phase2Changed)
    Q_PROPERTY(QString optimalVideoQualityText READ optimalVideoQualityText NOTIFY phase2Changed)
    Q_PROPERTY(bool okButtonEnabled READ okButtonEnabled NOTIFY okButtonEnabledChanged)

public:
    DownloadTestDialogBackend(velomira::config::VelomiraSettings& settings, DownloadServerSource servers,
                              QObject* parent = nullptr);

    bool startButtonEnabled() const { return m_startButtonEnabled; }
    bool okButtonEnabled() const { return m_okButtonEnabled; }
    QString currentDownloadRegionText() const { return m_currentDownloadRegionText; }
    QString currentSpeedText() const { return m_currentSpeedText; }
    int testProgressPercent() const { return m_testProgressPercent; }
    QString europeSpeedText() const { return m_europeSpeedText; }
    QString northAmericaSpeedText() const { return m_northAmericaSpeedText; }
    QString bestDownloadRegionText() const { return m_bestDownloadRegionText; }
    QString decodingStatusText() const { return m_decodingStatusText; }
    int decodingProgressPercent() const { return m_decodingProgressPercent; }
    QString decodingSpeedText() const { return m_decodingSpeedText; }
    QString optimalVideoQualityText() const { return m_optimalVideoQualityText; }

    Q_INVOKABLE void startTest();
    Q_INVOKABLE void acceptDialog();
    Q_INVOKABLE void cancelDialog();

signals:
    void startButtonEnabledChanged();
    void phase1Changed();
    void phase2Changed();
    void okButtonEnabledChanged();
    void settingsApplied();
    void shouldClose();

private:
    friend class ::TestDownloadTestDialog;
    using Region = velomira::model::DownloadRegion;

    void setStartButtonEnabled(bool enabled);
    void setOkButtonEnabled(bool enabled);
    void startDownloadTest();
    void startNextTest(const QList<Region>& remaining);
    void doLocationTest(Region region, const QList<Region>& remaining);
    void onDownloadProgress(Region region, int speed, int progressPercent);
    void onDownloadFinished(Region region, int speed, const QList<Region>& remaining);
    void recordSpeed(Region region, int speed);
    void chooseBestLocation();
    void startDecodingTest();
    void onDecodingBusy(int framesPerSecond, int percentageReady);
    void onDecodingReady(int framesPerSecond);
    void onDecodingFailed(const QString& errorString);
    void computeOptimalVideoQuality();

    velomira::config::VelomiraSettings& m_settings;
    DownloadServerSource m_servers;

protected:
    // What the dialog shows, open to a subclass that shows a state of its own
    // (the screenshot catalogue's).
    bool m_startButtonEnabled = true;
    bool m_okButtonEnabled = false;
    QString m_currentDownloadRegionText;
    QString m_currentSpeedText = QStringLiteral("-");
    int m_testProgressPercent = 0;
    QString m_europeSpeedText = QStringLiteral("-");
    QString m_northAmericaSpeedText = QStringLiteral("-");
    QString m_bestDownloadRegionText = QStringLiteral("-");
    QString m_decodingStatusText;
    int m_decodingProgressPercent = 0;
    QString m_decodingSpeedText = QStringLiteral("-");
    QString m_optimalVideoQualityText = QStringLiteral("-");

private:
    QMap<int, int> m_speedPerRegion;
    Region m_bestRegion = Region(0);
    int m_bestSpeed = 0;
    int m_decodingFramesPerSecond = 0;
};

// Runs the video settings test over the shell, or in a window of its own over
// parent when the shell cannot take it; returns once it has closed.
// onSettingsApplied runs when the rider accepted the results.
void runDownloadTestDialogQml(velomira::config::VelomiraSettings& settings, DownloadServerSource servers,
                              std::function<void()> onSettingsApplied, QWidget* parent);

} // namespace velomira::ridudegui
