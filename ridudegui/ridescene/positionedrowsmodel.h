#pragma once

#include <QAbstractListModel>

#include <vector>

namespace velomira::ridudegui {

// A flat list of rows, each with a point on a profile. Replacing the list
// with one of the same length changes rows in place, announcing only the
// point of a row that merely moved, so markers and labels move instead of
// being made anew; a list of another length replaces all rows.
template <typename Row>
class PositionedRowsModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }

    const std::vector<Row>& rows() const { return m_rows; }

protected:
    virtual bool sameSubject(const Row& a, const Row& b) const = 0;

    const Row* rowAt(const QModelIndex& index) const
    {
        if (!index.isValid() || index.row() < 0 || index.row() >= static_cast<int>(m_rows.size()))
            return nullptr;
        return &m_rows[static_cast<std::size_t>(index.row())];
    }

    void replaceRows(const std::vector<Row>& rows, int posRole)
    {
        if (rows.size() == m_rows.size()) {
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const bool sameSubjectHere = sameSubject(m_rows[i], rows[i]);
                if (sameSubjectHere && m_rows[i].pos == rows[i].pos)
                    continue;
                m_rows[i] = rows[i];
                const QModelIndex at = index(static_cast<int>(i));
                if (sameSubjectHere)
                    emit dataChanged(at, at, {posRole});
                else
                    emit dataChanged(at, at);
            }
            return;
        }
        if (!m_rows.empty()) {
            beginRemoveRows(QModelIndex(), 0, static_cast<int>(m_rows.size()) - 1);
            m_rows.clear();
            endRemoveRows();
        }
        if (!rows.empty()) {
            beginInsertRows(QModelIndex(), 0, static_cast<int>(rows.size()) - 1);
            m_rows = rows;
            endInsertRows();
        }
    }

    std::vector<Row> m_rows;
};

} // namespace velomira::ridudegui
