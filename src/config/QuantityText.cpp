#include "config/QuantityText.h"

#include "config/QuantityFormat.h"
#include "config/TSprache.h"

const QString& QuantityText::of(long double value, const int& base, const TSprache& sprache)
{
    const QStringList& units = base == 1000 ? sprache.units1000() : sprache.units1024();
    if (!m_made || value != m_value || base != m_base || units != m_units) {
        m_text = FormatQuantity(value, base, sprache);
        m_value = value;
        m_base = base;
        m_units = units;
        m_made = true;
    }
    return m_text;
}
