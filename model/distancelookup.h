#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <utility>
#include <vector>

namespace velomira::model {

// A list sorted ascending by distance() that answers the entry in force at a
// distance: the last entry starting at or before it (the first one for a
// distance before every entry).
//
// A remembered position makes the usual question, "a little further than last
// time", touch at most three entries; jumps fall back to a binary search. Any
// remembered position gives a right answer, so it is only a hint: it is kept
// in a relaxed atomic, which lets several threads ask at once without locks.
// The list itself never changes after construction; the builder sorts it.
template <typename Entry>
class DistanceLookup
{
public:
    using value_type = Entry;
    using const_iterator = typename std::vector<Entry>::const_iterator;
    using iterator = const_iterator;

    DistanceLookup() = default;
    explicit DistanceLookup(std::vector<Entry> entries) : m_entries(std::move(entries)) {}

    // A copy starts again at the first entry.
    DistanceLookup(const DistanceLookup& other) : m_entries(other.m_entries) {}
    DistanceLookup(DistanceLookup&& other) noexcept : m_entries(std::move(other.m_entries))
    {
        other.m_position.store(0, std::memory_order_relaxed);
    }
    DistanceLookup& operator=(const DistanceLookup& other)
    {
        if (this != &other) {
            m_entries = other.m_entries;
            m_position.store(0, std::memory_order_relaxed);
        }
        return *this;
    }
    DistanceLookup& operator=(DistanceLookup&& other) noexcept
    {
        if (this != &other) {
            m_entries = std::move(other.m_entries);
            m_position.store(0, std::memory_order_relaxed);
            other.m_position.store(0, std::memory_order_relaxed);
        }
        return *this;
    }

    // The entry in force at distance, or end() for an empty list. At a
    // distance exactly equal to the start of the entry after the remembered
    // one, the remembered entry is kept.
    const_iterator entryAt(double distance) const
    {
        const std::size_t count = m_entries.size();
        if (count == 0)
            return m_entries.end();

        std::size_t p = m_position.load(std::memory_order_relaxed);
        if (p >= count)
            p = 0;

        std::size_t found;
        if (p + 1 < count && distance > m_entries[p + 1].distance()) {
            if (p + 2 < count && distance < m_entries[p + 2].distance())
                found = p + 1;
            else
                found = search(p + 1, count, distance);
        } else {
            if (m_entries[p].distance() <= distance)
                return m_entries.begin() + static_cast<std::ptrdiff_t>(p);
            found = search(0, p, distance);
        }
        m_position.store(found, std::memory_order_relaxed);
        return m_entries.begin() + static_cast<std::ptrdiff_t>(found);
    }

    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }
    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    const Entry& operator[](std::size_t index) const { return m_entries[index]; }
    const Entry& front() const { return m_entries.front(); }
    const Entry& back() const { return m_entries.back(); }
    const std::vector<Entry>& entries() const { return m_entries; }

private:
    // Binary search in [first, last) for the first entry not before distance,
    // then one step back unless it starts exactly there.
    std::size_t search(std::size_t first, std::size_t last, double distance) const
    {
        const auto begin = m_entries.begin();
        const auto it = std::lower_bound(begin + static_cast<std::ptrdiff_t>(first),
                                         begin + static_cast<std::ptrdiff_t>(last), distance,
                                         [](const Entry& entry, double d) {
                                             return entry.distance() < d;
                                         });
        std::size_t index = static_cast<std::size_t>(it - begin);
        if (index != 0 && (index == m_entries.size() || m_entries[index].distance() > distance))
            --index;
        return index;
    }

    std::vector<Entry> m_entries;
    mutable std::atomic<std::size_t> m_position{0};
};

} // namespace velomira::model
