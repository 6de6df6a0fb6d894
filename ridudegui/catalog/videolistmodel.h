#pragma once

#include "model/reallifevideo.h"

#include <QAbstractListModel>
#include <QString>

#include <unordered_map>
#include <vector>

namespace velomira::ridudegui {

// The flat list of one ride library (web catalogue or local rides), with a
// folded name per ride for the search field and the live riders per ride.
// GUI thread only; the ride manager fills it.
class VideoListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Roles {
        RlvRole = Qt::UserRole + 1,
        NormalizedNameRole,
        NrOfLiveRidersRole,
    };

    explicit VideoListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const std::vector<velomira::model::RealLifeVideo>& rlvs() const { return rides; }

    // Accents, umlauts and a few punctuation marks folded; other letters and
    // the case stay.
    static QString normalizeRlvName(const velomira::model::RealLifeVideo& rlv);

public slots:
    void setVideos(const std::vector<velomira::model::RealLifeVideo>& rlvs);
    void clear();
    void setNrOfSessionsPerRideMap(std::unordered_map<int, int> nrOfSessionsPerRide);
    void updateNrOfSessionsPerRideMap(int rideId, int count);
    void markRideCompleted(int rideId);
    void refreshRide(int rideId);
    void onVideoChanged(const velomira::model::RealLifeVideo& rlv);

private:
    int firstRowOf(int rideId) const;

    std::vector<velomira::model::RealLifeVideo> rides;
    std::vector<QString> normalizedNames;
    std::unordered_map<int, int> nrOfSessionsPerRide;
};

} // namespace velomira::ridudegui
