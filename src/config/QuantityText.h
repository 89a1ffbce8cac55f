#pragma once

#include <QString>
#include <QStringList>

class TSprache;

// One quantity's text, made again only when the value, the base or the unit names changed: an
// idle adapter's figures stay the same for hours, and they are shown every second.
class QuantityText
{
public:
    // Makes the text again where needed; true when it changed.
    bool update(long double value, const int& base, const TSprache& sprache);
    const QString& text() const { return m_text; }
    const QString& of(long double value, const int& base, const TSprache& sprache)
    {
        update(value, base, sprache);
        return m_text;
    }

private:
    bool m_made = false;
    long double m_value = 0;
    int m_base = 0;
    QStringList m_units; // shared with the language's list: comparing is a pointer test until it is loaded anew
    QString m_text;
};
