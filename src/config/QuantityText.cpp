/*
 * Caches one formatted quantity and formats it again only when the value, the base or the unit
 * names changed.
 */
#include "config/QuantityText.h"

#include "config/QuantityFormat.h"
#include "config/TSprache.h"

bool QuantityText::update(long double value, const int& base, const TSprache& sprache)
{
    // Any base other than 1000 uses the 1024 unit names.
    const QStringList& units = base == 1000 ? sprache.units1000() : sprache.units1024();
    if (m_made && value == m_value && base == m_base && units == m_units)
        return false;
    m_text = FormatQuantity(value, base, sprache);
    m_value = value;
    m_base = base;
    m_units = units;
    m_made = true;
    return true;
}
