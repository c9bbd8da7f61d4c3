/*
 * Reads and writes the user's settings through short-lived QSettings objects on one INI file. Key
 * and name are joined into one path, and numbers are parsed from stored text, with 0 for what
 * cannot be used.
 */
#include "settings.h"

#include <QSettings>

namespace {

QSettings store()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, TTavrelSettings::kOrganization,
                     TTavrelSettings::kApplication);
}

QString path(const QString &key, const QString &name)
{
    return key + u'/' + name;
}

} // namespace

QString TTavrelSettings::ReadValue(const QString &key, const QString &name)
{
    return store().value(path(key, name), QString()).toString();
}

void TTavrelSettings::WriteValue(const QString &key, const QString &name, const QString &value)
{
    QSettings settings = store();
    settings.setValue(path(key, name), value);
    settings.sync();
}

int TTavrelSettings::Delta() const
{
    QSettings settings = store();
    // Read as a QVariant because ReadValue gives the same empty text for a missing value and an
    // empty one. A stored " 12 " gives 12, "1.5" gives 0.
    const QVariant value = settings.value(path(kVestrunKey, kDelta));
    if (!value.isValid()) {
        settings.setValue(path(kVestrunKey, kDelta), QStringLiteral("0"));
        return 0;
    }
    bool ok = false;
    const int delta = value.toString().trimmed().toInt(&ok);
    return ok ? delta : 0;
}

int TTavrelSettings::TreeWidth() const
{
    bool ok = false;
    const int width = ReadValue(kTavrelKey, kTreeWidth).toInt(&ok);
    // A stored negative width counts as none too: "-40" gives 0.
    return ok && width > 0 ? width : 0;
}
