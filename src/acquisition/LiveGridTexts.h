#pragma once

#include "config/QuantityText.h"

#include <QString>
#include <array>
#include <vector>

class TNic;
class TSprache;

// Texts of one live grid data row: Name, rate send, rate received, total send,
// total received, Index.
struct LiveGridRow
{
    QString cells[6];
};

// The live grid's texts, row by row. A row's figures are formatted again only when they changed
// since that row was last made.
class LiveGridTexts
{
public:
    // The six texts of grid row `row`, which shows `nic`.
    LiveGridRow row(size_t row, const TNic& nic, const int& base, const TSprache& sprache);
    // Data rows the adapter engine writes: every adapter (not the dial-up entry)
    // shown in the live grid, in the order of v, from row 0 on.
    std::vector<LiveGridRow> rows(const std::vector<TNic*>& v, const int& base, const TSprache& sprache);

private:
    std::vector<std::array<QuantityText, 4>> m_quantities;
};
