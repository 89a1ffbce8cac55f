/*
 * Reads version texts from an INI-style document. Lesen picks the file, reading the built-in
 * resource in place of the running executable, and readResource parses it. The first Translation
 * entry names the string table block. Each text is filled from the key at the same position in
 * kFieldKeys, and windowCaption joins some of these texts into a title.
 */
#include "config/TVerInfo.h"

#include "config/IniDocument.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <iterator>
#include <optional>

namespace {

// The order must match the text positions that readResource fills; the static_assert holds the
// count at 11.
constexpr const char* kFieldKeys[] = {
    "CompanyName",     "FileDescription", "FileVersion", "InternalName",
    "LegalCopyright",  "LegalTrademarks", "OriginalFilename", "ProductName",
    "ProductVersion",  "Comments",        "SpecialBuild",
};
static_assert(std::size(kFieldKeys) == 11, "one key per text field, in field order");

bool isRunningExecutable(const QString& path)
{
    // Both paths are made canonical, so links and relative paths to the same file match; an empty
    // canonical path never matches.
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    return !self.isEmpty() && QFileInfo(path).canonicalFilePath() == self;
}

// A resource has at least one block; any other file has none ("size 0").
bool hasBlocks(const QByteArray& data)
{
    // Any line whose trimmed text starts with '[' counts as a block.
    for (const QByteArray& line : data.split('\n'))
        if (line.trimmed().startsWith('['))
            return true;
    return false;
}

// The value at a path such as "\StringFileInfo\040704E4\ProductName".
std::optional<QString> query(const IniDocument& doc, const QString& path)
{
    const qsizetype split = path.lastIndexOf(QLatin1Char('\\'));
    // Needs a leading backslash and at least one more. Example: \VarFileInfo\Translation gives
    // block VarFileInfo and key Translation; inner backslashes stay in the block.
    if (!path.startsWith(QLatin1Char('\\')) || split <= 0)
        return std::nullopt;
    const QByteArray block = path.mid(1, split - 1).toUtf8();
    const QByteArray key = path.mid(split + 1).toUtf8();
    const std::optional<QByteArray> value = doc.value(block, key);
    if (!value)
        return std::nullopt;
    return QString::fromUtf8(*value);
}

// First Translation entry: language and code page as 16-bit hex words.
std::optional<std::pair<quint16, quint16>> firstTranslation(const IniDocument& doc)
{
    const std::optional<QString> value = query(doc, QStringLiteral("\\VarFileInfo\\Translation"));
    if (!value)
        return std::nullopt;
    // Words may be separated by whitespace or commas, and only the first two count. Example: "0407
    // 04E4" gives language 0x0407 and code page 0x04E4.
    const QStringList words = value->split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
    if (words.size() < 2)
        return std::nullopt;
    bool okLanguage = false;
    bool okCodePage = false;
    const uint language = words[0].toUInt(&okLanguage, 16);
    const uint codePage = words[1].toUInt(&okCodePage, 16);
    // Either word failing to parse as hex, or exceeding 0xFFFF, gives no translation.
    if (!okLanguage || !okCodePage || language > 0xFFFF || codePage > 0xFFFF)
        return std::nullopt;
    return std::pair{static_cast<quint16>(language), static_cast<quint16>(codePage)};
}

QString hex4(quint16 value)
{
    // Four digits, zero-padded and upper case: 0x4E4 gives 04E4.
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

TVerInfo::TVerInfo()
    : m_updateInfo(kUpdateInfoSize)
{
}

void TVerInfo::setUpdateInfo(int index, const QString& text)
{
    // Indexes outside 0 to kUpdateInfoSize-1 are ignored.
    if (index >= 0 && index < kUpdateInfoSize)
        m_updateInfo[index] = text;
}

QString TVerInfo::ownResourcePath() { return QStringLiteral(":/version/netzpegel.ver"); }

bool TVerInfo::Lesen(const QString& fileName)
{
    QString path = fileName;
    // An empty or nonexistent name falls back to the running program's own file.
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        path = QCoreApplication::applicationFilePath();
    // The running executable is never read directly; its version data comes from the resource
    // instead.
    if (isRunningExecutable(path))
        path = ownResourcePath();

    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = f.readAll();
    // A read error after opening also fails, leaving the texts as they were.
    if (f.error() != QFileDevice::NoError)
        return false;
    return readResource(data);
}

bool TVerInfo::readResource(const QByteArray& data)
{
    // A file without a block fails before any text is touched; once past this check, every text is
    // overwritten.
    if (!hasBlocks(data))
        return false;
    const IniDocument doc = IniDocument::parse(data);

    // Without a Translation entry no string table can be named: every query fails.
    const auto translation = firstTranslation(doc);
    // With language 0x0407 and code page 0x04E4, the table is \StringFileInfo\040704E4.
    const QString table = translation
        ? QStringLiteral("\\StringFileInfo\\") + hex4(translation->first) + hex4(translation->second)
        : QString();
    for (size_t i = 0; i < m_texts.size(); ++i) {
        std::optional<QString> value;
        if (translation)
            value = query(doc, table + QLatin1Char('\\') + QLatin1String(kFieldKeys[i]));
        // A missing key, or a missing translation, leaves that text empty.
        m_texts[i] = value.value_or(QString());
    }
    return true;
}

QString TVerInfo::windowCaption() const
{
    return windowCaption(ProductName(), FileVersion(), Comments(), SpecialBuild());
}

QString TVerInfo::windowCaption(const QString& productName, const QString& fileVersion,
                                const QString& comments, const QString& specialBuild)
{
    // Example: product X, version 1.0, no comments and build beta give "X (1.0) beta"; empty
    // comments or build add nothing.
    QString caption = productName + QStringLiteral(" (") + fileVersion + QLatin1Char(')');
    if (!comments.isEmpty())
        caption += QLatin1Char(' ') + comments;
    if (!specialBuild.isEmpty())
        caption += QLatin1Char(' ') + specialBuild;
    return caption;
}
