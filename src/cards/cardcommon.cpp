/*
 * Holds the rules the cards share, without opening any window: signer captions and box names by
 * tag, the check of the page count, the parameters for the choosers and the reading of their
 * result lists. A chooser's results pass through PersonFromResults into the signer's field and
 * shown name, and stay in memory until the record is saved. Bad page counts are reported by
 * exception, incomplete results by an empty or false return.
 */
#include "cardcommon.h"

#include "db/odbcerror.h"

#include <QDir>
#include <QFileInfo>

// A tag outside 0 to 3 gives an empty text, unlike SignerField, which falls back to the author.
QString SignerCaption(int tag)
{
    switch (tag) {
    case 0: return QStringLiteral("Разработчик");
    case 1: return QStringLiteral("Проверил");
    case 2: return QStringLiteral("Н. контроль");
    case 3: return QStringLiteral("Утвердил");
    default: return {};
    }
}

QString SignerBoxName(int tag)
{
    switch (tag) {
    case 0: return QStringLiteral("edAuthor");
    case 1: return QStringLiteral("edAuditor");
    case 2: return QStringLiteral("edChecker");
    case 3: return QStringLiteral("edSupervisor");
    default: return {};
    }
}

void CheckPagesText(const QString &text)
{
    bool ok = false;
    // " 12 " passes as 12; an empty text, "1.5", "-1" and "100000" are refused.
    const int pages = text.trimmed().toInt(&ok);
    if (!ok || pages < 0 || pages > kPagesMax)
        throw EValueRefused(QStringLiteral("«Листов» должно быть целым числом от 0 до %1; «%2» не подходит. "
                                           "Ничего не записано.")
                                .arg(kPagesMax)
                                .arg(text)
                                .toStdString());
}

TFormParams PeopleChooserParams(int currentId)
{
    return {NamedParam(QStringLiteral("Id"), currentId), NamedParam(QStringLiteral("TableName"), QStringLiteral("Peoples"))};
}

TFormParams BlankTypeParams()
{
    return {NamedParam(QStringLiteral("TableName"), QStringLiteral("Type_blank")),
            NamedParam(QStringLiteral("FieldName"), QStringLiteral("named")),
            NamedParam(QStringLiteral("IdFieldName"), QStringLiteral("id"))};
}

std::optional<TPersonChoice> PersonFromResults(const QStringList &results)
{
    if (results.size() < 2)
        return std::nullopt;
    bool ok = false;
    // {"Name", "x"} gives id 1, while {"Name"} alone has already returned nullopt.
    const int id = results.at(1).trimmed().toInt(&ok);
    return TPersonChoice{results.at(0), ok ? id : 1};
}

bool ApplyPersonChoice(const QStringList &results, TKVOInteger &field, QString &name)
{
    // The results are checked before either output is written, so name and id change together or
    // not at all.
    const std::optional<TPersonChoice> person = PersonFromResults(results);
    if (!person)
        return false;
    name = person->Name;
    field.SetValue(person->Id);
    return true;
}

std::optional<QString> FirstResult(const QStringList &results)
{
    if (results.isEmpty())
        return std::nullopt;
    return results.constFirst();
}

TFileDialogStart DrawingDialogStart(const QString &boxPath, const QString &editorSetting)
{
    if (!boxPath.isEmpty()) {
        // "/d/a.dwg" gives the folder "/d" and the selection "a.dwg"; a relative path is resolved
        // against the current directory.
        const QFileInfo info(boxPath);
        return {info.absolutePath(), info.fileName()};
    }
    if (!editorSetting.isEmpty())
        return {QFileInfo(editorSetting).absolutePath(), QString()};
    return {QDir::homePath(), QString()};
}

bool CanViewDrawing(const QString &boxPath)
{
    return !boxPath.trimmed().isEmpty();
}

QString CardErrorText(const std::exception &error)
{
    if (const auto *odbc = dynamic_cast<const EODBCException *>(&error))
        return odbc->message();
    // what() is read as UTF-8, the encoding toStdString() gives the refusal texts of
    // CheckPagesText.
    return QString::fromUtf8(error.what());
}

bool TCardSigners::ApplyPerson(int tag, const QStringList &results)
{
    // The range test has to come first, because the tag indexes m_names unchecked below.
    if (!HasSigners() || tag < 0 || tag >= kSignerCount)
        return false;
    return ApplyPersonChoice(results, Signer(tag), m_names[size_t(tag)]);
}
