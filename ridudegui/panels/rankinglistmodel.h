#pragma once

#include "model/ranking.h"

#include <QAbstractListModel>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace velomira::generalgui {
class QuantityPrinter;
}

namespace velomira::ridudegui {

// The race standings as the in-ride ranking panel shows them: one row per
// line, every value already a text in the rider's unit system.
class RankingListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("RankingListModel belongs to RaceCompetitors")

public:
    enum Role : int {
        NameRole = Qt::UserRole + 1,
        ColorRole,
        RankRole,
        WattPerKgRole,
        SpeedRole,
        TimeDifferenceRole,
        DistDifferenceRole,
        ThisRiderRole,
    };

    explicit RankingListModel(QObject* parent = nullptr);

    QHash<int, QByteArray> roleNames() const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void setRanking(const velomira::model::Ranking& ranking);

    QString competitorName(const velomira::model::RankingLine& line) const;
    QString speedToText(const velomira::model::RankingLine& line) const;
    QString timeDifferenceToText(const velomira::model::RankingLine& line) const;
    QString distanceDifferenceToText(const velomira::model::RankingLine& line) const;

public slots:
    // The displayed name that is widest in the panel's font; the later of
    // equally wide names.
    QString longestName() const;

private:
    std::vector<velomira::model::RankingLine> m_lines;
    QString m_thisRiderShortName;
    velomira::generalgui::QuantityPrinter* m_printer;
};

} // namespace velomira::ridudegui
