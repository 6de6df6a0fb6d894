#pragma once

#include "model/livesession.h"

#include <QAbstractTableModel>

#include <vector>

namespace velomira::generalgui {
class QuantityPrinter;
}

namespace velomira::maingui {

// The riders on the same web ride right now, with how far each has ridden.
// Read only; every refresh is one model reset.
class LiveCompetitorsTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Roles {
        nameRole = Qt::UserRole + 1,
        distanceRole = Qt::UserRole + 2,
    };

    // The printer is borrowed and must outlive the model.
    explicit LiveCompetitorsTableModel(velomira::generalgui::QuantityPrinter* printer, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    QHash<int, QByteArray> roleNames() const override;

public slots:
    void setCompetitors(const std::vector<velomira::model::LiveCompetitorServerSample>& competitors);

private:
    void performSorting();
    QVariant displayText(const velomira::model::LiveCompetitorServerSample& sample, int column) const;

    std::vector<velomira::model::LiveCompetitorServerSample> m_rows;
    velomira::generalgui::QuantityPrinter* m_printer = nullptr;
    int m_sortColumn = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

} // namespace velomira::maingui
