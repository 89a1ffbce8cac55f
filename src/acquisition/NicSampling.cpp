/*
 * Pairs one table read with the adapter entries by interface index in a single merge pass: it
 * feeds counters, clears the rates of entries that have no row, and collects rows that no entry
 * stands for.
 */
#include "acquisition/NicSampling.h"

#include "acquisition/TNic.h"

#include <algorithm>

bool InterfaceSampler::sample(InterfaceTable& table, const std::vector<TNic*>& v)
{
    // Cleared before the read, so appeared() is empty after a failed read.
    m_appeared.clear();
    if (!table.read(m_rows))
        return false;
    const auto rowOrder = [](const IfRow& a, const IfRow& b) { return a.index < b.index; };
    // Sorts only when needed; the stable sort keeps rows with an equal index in read order.
    if (!std::is_sorted(m_rows.begin(), m_rows.end(), rowOrder))
        std::stable_sort(m_rows.begin(), m_rows.end(), rowOrder);
    m_byIndex.clear();
    for (TNic* nic : v)
        if (nic && !nic->isDfu())
            m_byIndex.push_back(nic);
    const auto byIndex = [](const TNic* a, const TNic* b) { return a->ifIndex() < b->ifIndex(); };
    if (!std::is_sorted(m_byIndex.begin(), m_byIndex.end(), byIndex))
        std::stable_sort(m_byIndex.begin(), m_byIndex.end(), byIndex);

    // Both sorted by index: one pass pairs them.
    auto entry = m_byIndex.begin();
    for (const IfRow& row : m_rows) {
        // Entries whose index lies below the current row have no row in this read. Example: with
        // rows 1, 2, 5 and entries 2, 3, row 1 is appeared, entry 2 is fed, entry 3 has its rates
        // cleared at row 5, and row 5 is appeared.
        for (; entry != m_byIndex.end() && (*entry)->ifIndex() < row.index; ++entry)
            (*entry)->clearRates();
        if (entry == m_byIndex.end() || (*entry)->ifIndex() != row.index) {
            m_appeared.push_back(row);
            continue;
        }
        // Several entries may share an index and each gets the same row, but only when it is shown
        // live or as a graph; a hidden one is neither fed nor cleared.
        for (; entry != m_byIndex.end() && (*entry)->ifIndex() == row.index; ++entry)
            if ((*entry)->anzeigen_live || (*entry)->anzeigen_graph)
                feedRow(**entry, row);
    }
    for (; entry != m_byIndex.end(); ++entry)
        (*entry)->clearRates();
    return true;
}

void feedRow(TNic& nic, const IfRow& row)
{
    nic.set_wert_received(static_cast<long double>(row.inOctets));
    nic.set_wert_send(static_cast<long double>(row.outOctets));
}

int liveGridRowCount(const std::vector<TNic*>& v)
{
    // Starts at 1 for the header row; dial-up entries shown live count too.
    int count = 1;
    for (const TNic* nic : v)
        if (nic && nic->anzeigen_live)
            ++count;
    return count;
}
