/*
 * Stores ODBC data sources in the user's odbc.ini through the installer library, and converts
 * connection strings to and from key-value pairs. Names, keys and values are checked before a
 * write, library calls run in user mode for as long as a TUserDsnMode object lives, and failures
 * come back as a one-line reason. A source counts as existing when its section has a non-empty
 * Driver entry. The connection string functions work on text alone and touch no file.
 */
#include "odbcinstaller.h"

#include <odbcinst.h>

namespace {

const char kOdbcIni[] = "odbc.ini";

// Takes the first entry of the library's error list, so it has to run before another installer
// call replaces that list.
QString installerError()
{
    DWORD code = 0;
    char message[SQL_MAX_MESSAGE_LENGTH + 1] = {};
    WORD length = 0;
    if (SQLInstallerError(1, &code, message, sizeof message, &length) == SQL_NO_DATA)
        return QStringLiteral("установщик ODBC не справился");
    return QString::fromUtf8(message).trimmed();
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

bool hasLineBreak(const QString &text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

// A name as it can stand inside a one-line message.
QString shown(QString text)
{
    text.replace(u'\n', QLatin1String("\\n"));
    text.replace(u'\r', QLatin1String("\\r"));
    return u'"' + text + u'"';
}

// A key and value that odbc.ini can hold; the driver is written apart.
bool checkKey(const QString &key, const QString &value, QString *error)
{
    // "=" would end the key early when the line is read back, and "[" could pass for the start of
    // a section. Driver is refused because WriteUserDataSource puts in its own entry.
    if (key.trimmed().isEmpty() || hasLineBreak(key) || key.contains(u'=') || key.contains(u'[')
        || key.compare(QLatin1String("Driver"), Qt::CaseInsensitive) == 0) {
        setError(error, QStringLiteral("недопустимый ключ источника данных %1").arg(shown(key)));
        return false;
    }
    if (hasLineBreak(value)) {
        setError(error, QStringLiteral("в значении %1 есть перевод строки").arg(shown(key)));
        return false;
    }
    return true;
}

// Section and entry lookups of the installer library are cached for a while
// (keyed by "odbc.ini", not by the file); a write empties that cache.
// Deleting a section that is not there writes nothing else.
void flushProfileCache(const QByteArray &dsn)
{
    // Null for both entry and value asks for the whole section to be deleted, so this may run only
    // after the section has been removed.
    SQLWritePrivateProfileString(dsn.constData(), nullptr, nullptr, kOdbcIni);
}

// Runs the installer calls on the user's file and restores the mode after.
class TUserDsnMode
{
public:
    // Objects may nest: RemoveUserDataSource holds one while UserDataSourceValue makes another,
    // which saves the user mode and puts the same mode back for the outer one.
    TUserDsnMode()
    {
        SQLGetConfigMode(&m_saved);
        SQLSetConfigMode(ODBC_USER_DSN);
    }
    ~TUserDsnMode() { SQLSetConfigMode(m_saved); }
    TUserDsnMode(const TUserDsnMode &) = delete;
    TUserDsnMode &operator=(const TUserDsnMode &) = delete;

private:
    UWORD m_saved = ODBC_BOTH_DSN;
};

} // namespace

bool CheckDataSourceName(const QString &name, QString *error)
{
    if (name.trimmed().isEmpty() || name != name.trimmed() || hasLineBreak(name)
        || !SQLValidDSN(name.toUtf8().constData())) {
        setError(error, QStringLiteral("недопустимое имя источника данных %1").arg(shown(name)));
        return false;
    }
    // The list of the data sources and the default data source are sections
    // of odbc.ini under these names.
    for (const QLatin1String reserved : {QLatin1String("ODBC Data Sources"), QLatin1String("Default")}) {
        if (name.compare(reserved, Qt::CaseInsensitive) == 0) {
            setError(error, QStringLiteral("%1 — занятое имя раздела odbc.ini, а не имя источника данных").arg(shown(name)));
            return false;
        }
    }
    return true;
}

bool WriteUserDataSource(const QString &name, const QString &driver, const TDataSourceAttributes &attributes,
                         QString *error)
{
    if (!CheckDataSourceName(name, error))
        return false;
    const QByteArray dsn = name.toUtf8();
    if (driver.isEmpty() || hasLineBreak(driver) || driver.contains(u'[') || driver.contains(u']')) {
        setError(error, QStringLiteral("недопустимое имя драйвера %1").arg(shown(driver)));
        return false;
    }
    // Every key and value is checked before the first write, so a refused argument leaves the file
    // as it was.
    for (const auto &[key, value] : attributes)
        if (!checkKey(key, value, error))
            return false;

    TUserDsnMode mode;
    if (!SQLWriteDSNToIni(dsn.constData(), driver.toUtf8().constData())) {
        setError(error, installerError());
        return false;
    }
    // Driver once more through the profile call, which also empties the
    // lookup cache.
    TDataSourceAttributes all = attributes;
    all.prepend({QStringLiteral("Driver"), driver});
    for (const auto &[key, value] : all) {
        if (!SQLWritePrivateProfileString(dsn.constData(), key.toUtf8().constData(), value.toUtf8().constData(),
                                          kOdbcIni)) {
            // The reason is read before the clean-up, whose own installer call could replace it.
            // The clean-up drops the whole section, so that a source with only some of its keys
            // does not stay behind.
            const QString reason = installerError();
            SQLRemoveDSNFromIni(dsn.constData());
            setError(error, reason);
            return false;
        }
    }
    return true;
}

bool RemoveUserDataSource(const QString &name, QString *error)
{
    TUserDsnMode mode;
    if (UserDataSourceValue(name, QStringLiteral("Driver")).isEmpty()) {
        setError(error, QStringLiteral("нет источника данных пользователя %1").arg(shown(name)));
        return false;
    }
    const QByteArray dsn = name.toUtf8();
    if (!SQLRemoveDSNFromIni(dsn.constData())) {
        setError(error, installerError());
        return false;
    }
    flushProfileCache(dsn);
    return true;
}

QString UserDataSourceValue(const QString &name, const QString &key)
{
    TUserDsnMode mode;
    const QByteArray dsn = name.toUtf8();
    // The list of a section's keys is read from the file every time; single
    // values may come from the cache, so look at the list first.
    char keys[8192] = {};
    // A null entry name asks for the names of all keys, each ended by a zero, with an empty name
    // after the last.
    SQLGetPrivateProfileString(dsn.constData(), nullptr, "", keys, int(sizeof keys), kOdbcIni);
    bool present = false;
    // Steps over each name and its zero: "Driver" and "Database" start at 0 and 7, and the empty
    // name at 16 ends the loop.
    for (const char *k = keys; k < keys + sizeof keys && *k; k += qstrlen(k) + 1)
        present = present || QString::fromUtf8(k).compare(key, Qt::CaseInsensitive) == 0;
    if (!present)
        return QString();
    char value[4096] = {};
    const int length = SQLGetPrivateProfileString(dsn.constData(), key.toUtf8().constData(), "", value,
                                                  int(sizeof value), kOdbcIni);
    // An entry with an empty value also gives a null string, so callers cannot tell it from an
    // absent one.
    return length > 0 ? QString::fromUtf8(value, length) : QString();
}

bool SetUserDataSourceValue(const QString &name, const QString &key, const QString &value, QString *error)
{
    if (UserDataSourceValue(name, QStringLiteral("Driver")).isEmpty()) {
        setError(error, QStringLiteral("нет источника данных пользователя %1").arg(shown(name)));
        return false;
    }
    // Refuses Driver as well, so the driver of an existing source cannot be changed here.
    if (!checkKey(key, value, error))
        return false;
    TUserDsnMode mode;
    // The profile call also empties the lookup cache.
    if (!SQLWritePrivateProfileString(name.toUtf8().constData(), key.toUtf8().constData(),
                                      value.toUtf8().constData(), kOdbcIni)) {
        setError(error, installerError());
        return false;
    }
    return true;
}

// Takes one part per turn, with `i` at the start of the next one. Repeated keys stay separate
// pairs.
TDataSourceAttributes SplitConnectionString(const QString &connectionString)
{
    TDataSourceAttributes out;
    qsizetype i = 0;
    const qsizetype n = connectionString.size();
    while (i < n) {
        const qsizetype eq = connectionString.indexOf(u'=', i);
        const qsizetype semi = connectionString.indexOf(u';', i);
        // In "abc;K=v" the first "=" is at 5 and the first ";" at 3, so "abc" is dropped and
        // reading goes on at 4.
        if (eq < 0 || (semi >= 0 && semi < eq)) { // a part without "=": skipped
            if (semi < 0)
                break;
            i = semi + 1;
            continue;
        }
        const QString key = connectionString.mid(i, eq - i).trimmed();
        i = eq + 1;
        QString value;
        // The brace must follow the "=" directly; in "K= {a}" the value is read as plain text and
        // keeps its braces.
        if (i < n && connectionString.at(i) == u'{') {
            // Braced value: "}}" stands for one "}".
            ++i;
            // "{a}}b}" gives "a}b". Without a closing brace the value runs to the end of the text.
            while (i < n) {
                if (connectionString.at(i) == u'}') {
                    if (i + 1 < n && connectionString.at(i + 1) == u'}') {
                        value += u'}';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += connectionString.at(i++);
            }
            const qsizetype next = connectionString.indexOf(u';', i);
            i = next < 0 ? n : next + 1;
        } else {
            const qsizetype next = connectionString.indexOf(u';', i);
            const qsizetype end = next < 0 ? n : next;
            value = connectionString.mid(i, end - i).trimmed();
            i = end + 1;
        }
        if (!key.isEmpty())
            out.append({key, value});
    }
    return out;
}

QString JoinConnectionString(const TDataSourceAttributes &attributes)
{
    QStringList parts;
    for (const auto &[key, value] : attributes) {
        // Without braces SplitConnectionString would cut at ";", take a leading "{" for a braced
        // value or trim outer spaces. A "=" needs none, because the split uses the first one of
        // the part: K=a=b comes back as K and "a=b".
        const bool braces = value.contains(u';') || value.contains(u'{') || value.contains(u'}')
            || value != value.trimmed();
        if (braces) {
            QString escaped = value;
            escaped.replace(u'}', QLatin1String("}}"));
            parts.append(key + QLatin1String("={") + escaped + u'}');
        } else {
            parts.append(key + u'=' + value);
        }
    }
    return parts.join(u';');
}

QString ConnectionStringValue(const TDataSourceAttributes &attributes, const QString &key)
{
    for (const auto &[k, value] : attributes) {
        // The first of several equal keys wins. A null value is returned as empty text, because
        // null is reserved for an absent key.
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return value.isNull() ? QStringLiteral("") : value;
    }
    return QString();
}
