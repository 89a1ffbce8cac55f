/*
 * Turns the shown adapter entries into the live grid's six texts per row, keeping four cached
 * quantity texts per grid row so that figures which did not change are not formatted again.
 */
#include "acquisition/LiveGridTexts.h"

#include "acquisition/TNic.h"

LiveGridRow LiveGridTexts::row(size_t row, const TNic& nic, const int& base, const TSprache& sprache)
{
    // The cache grows to reach this row on first use and never shrinks.
    if (row >= m_quantities.size())
        m_quantities.resize(row + 1);
    std::array<QuantityText, 4>& q = m_quantities[row];
    LiveGridRow out;
    out.cells[0] = nic.Name;
    out.cells[1] = q[0].of(nic.get_rate_send(), base, sprache);
    out.cells[2] = q[1].of(nic.get_rate_received(), base, sprache);
    out.cells[3] = q[2].of(nic.get_gesamt_send(), base, sprache);
    out.cells[4] = q[3].of(nic.get_gesamt_received(), base, sprache);
    out.cells[5] = nic.Index;
    return out;
}

std::vector<LiveGridRow> LiveGridTexts::rows(const std::vector<TNic*>& v, const int& base, const TSprache& sprache)
{
    std::vector<LiveGridRow> out;
    for (const TNic* nic : v) {
        if (!nic || !nic->anzeigen_live || nic->isDfu())
            continue;
        // out.size() is the grid row, so skipped entries leave no gaps, and each cache slot
        // follows a row position rather than an entry.
        out.push_back(row(out.size(), *nic, base, sprache));
    }
    return out;
}
