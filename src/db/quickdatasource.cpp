/*
 * Takes the quick creation from the dialog to a stored data source. RunQuickDataSourceCreation
 * shows the form again until a creation succeeds or the user cancels. CreateAccessDataSource
 * checks its input, tries the keys under a scratch name when it would replace something, and puts
 * the old keys back if the real write fails. Tables are offered only when a schema creator was
 * installed beforehand through SetQuickSchemaCreator.
 */
#include "quickdatasource.h"

#include "datasources.h"
#include "formdsnquick.h"
#include "sqlitedatasource.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QRandomGenerator>

namespace {

TQuickSchemaCreator &schemaCreator()
{
    // Built on the first call, so a creator can be installed even during static initialisation.
    static TQuickSchemaCreator creator;
    return creator;
}

// A free name for the copy written before the real one.
QString scratchName()
{
    // Draws again while the name has stored keys, so the trial write cannot overwrite an existing
    // data source. The number is padded to 8 hex digits: 255 gives TavrelNew000000ff.
    for (;;) {
        const QString name = QStringLiteral("TavrelNew%1").arg(QRandomGenerator::global()->generate(), 8, 16,
                                                               QLatin1Char('0'));
        if (UserDataSourceKeys(name).isEmpty())
            return name;
    }
}

bool restore(const QString &name, const TDataSourceAttributes &old)
{
    // WriteUserDataSource takes the driver as an argument of its own, so the Driver entry, in
    // whatever letter case it was stored, is taken out of the key list.
    QString driver;
    TDataSourceAttributes keys;
    for (const auto &[key, value] : old) {
        if (key.compare(QLatin1String("Driver"), Qt::CaseInsensitive) == 0)
            driver = value;
        else
            keys.append({key, value});
    }
    return WriteUserDataSource(name, driver, keys);
}

} // namespace

void SetQuickSchemaCreator(TQuickSchemaCreator creator)
{
    schemaCreator() = std::move(creator);
}

bool CreateAccessDataSource(const QString &name, const QString &file, QString *error)
{
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    QString reason;
    if (!CheckDataSourceName(name, &reason))
        return fail(reason);
    if (file.trimmed().isEmpty())
        return fail(QStringLiteral("no database file"));
    if (!QFileInfo(file).absoluteDir().exists())
        return fail(QStringLiteral("folder %1 does not exist").arg(QFileInfo(file).absolutePath()));
    const TDataSourceAttributes keys = SqliteDataSourceKeys(file);

    // Read before anything is written: restore() needs these keys once the real entry has been
    // touched.
    const TDataSourceAttributes old = UserDataSourceKeys(name);
    if (!old.isEmpty()) {
        const QString scratch = scratchName();
        if (!WriteUserDataSource(scratch, kSqliteDriver, keys, &reason))
            return fail(reason);
        const bool written = WriteUserDataSource(name, kSqliteDriver, keys, &reason);
        // Comes before the result is looked at, so success and failure both drop the trial entry.
        RemoveUserDataSource(scratch);
        if (!written) {
            // The caller gets the reason of the failed write, not the outcome of this restore.
            restore(name, old);
            return fail(reason);
        }
        return true;
    }
    if (!WriteUserDataSource(name, kSqliteDriver, keys, &reason))
        return fail(reason);
    return true;
}

bool DatabaseFileIsNew(const QString &file)
{
    const QFileInfo info(file);
    return !info.exists() || (info.isFile() && info.size() == 0);
}

QString RunQuickDataSourceCreation(QWidget *parent)
{
    TFormDSNQuick form(parent);
    while (form.exec() == QDialog::Accepted) {
        const QString name = form.edDSN->text().trimmed();
        const QString file = QFileInfo(form.edFileName->text().trimmed()).absoluteFilePath();
        if (DataSourceExists(name)
            && QMessageBox::question(&form, form.windowTitle(),
                                     QStringLiteral("Источник данных \"%1\" уже существует. Заменить его?").arg(name))
                != QMessageBox::Yes)
            continue;
        // Asked before the data source is made, so the answer describes the file as the user chose
        // it.
        const bool fresh = DatabaseFileIsNew(file);
        QString reason;
        if (!CreateAccessDataSource(name, file, &reason)) {
            QMessageBox::critical(&form, form.windowTitle(),
                                  QStringLiteral("Источник данных не создан: %1").arg(reason));
            continue;
        }
        if (fresh && schemaCreator()
            && QMessageBox::question(&form, form.windowTitle(),
                                     QStringLiteral("Файл %1 новый или пустой. Создать в нём таблицы базы данных?")
                                         .arg(file))
                == QMessageBox::Yes) {
            // A failure here is reported but the name is still returned, because the data source
            // itself exists by now.
            if (!schemaCreator()(file, &reason))
                QMessageBox::critical(&form, form.windowTitle(), QStringLiteral("Таблицы не созданы: %1").arg(reason));
        }
        return name;
    }
    return QString();
}
