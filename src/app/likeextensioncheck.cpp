/*
 * Tells the user that a data source does not load its search extension and, with consent, repairs
 * the entry. The repair is followed by a second search for the problem, and only when that finds
 * nothing is the result true. Questions and messages go through the callbacks ask and tell.
 */
#include "likeextensioncheck.h"

#include "db/installlayout.h"
#include "db/likeextension.h"
#include "db/odbcinstaller.h"

namespace {

QString problemText(const TLikeExtensionProblem &problem)
{
    const QString named = problem.LoadExt.isEmpty() ? QStringLiteral("ключ LoadExt не задан")
                                                    : QStringLiteral("LoadExt=%1").arg(problem.LoadExt);
    // Passing both values in one arg call keeps a "%2" inside a data source name from being
    // replaced.
    return QStringLiteral("Источник данных \"%1\" не загружает расширение SQLite, с которым поиск не различает "
                          "прописные и строчные буквы (%2). Без него фильтры различают регистр: \"вал\" не "
                          "найдёт \"Вал\".")
        .arg(problem.DataSource, named);
}

} // namespace

bool OfferLikeExtensionRepair(const TLikeExtensionProblem &problem, const QString &connectionString,
                              const std::function<bool(const QString &question)> &ask,
                              const std::function<void(const QString &message)> &tell)
{
    const QString text = problemText(problem);
    // A system data source is only reported, with the path to enter, and ask is not called.
    if (!problem.UserDataSource) {
        tell(text + QStringLiteral("\n\nЭто системный источник данных: исправить его может администратор, "
                                   "указав LoadExt=%1.")
                        .arg(SqliteLikeExtensionPath()));
        return false;
    }
    if (!ask(text + QStringLiteral("\n\nИсправить источник данных?")))
        return false;

    QString reason;
    if (!RepairLikeExtension(problem.DataSource, &reason)) {
        tell(QStringLiteral("Источник данных \"%1\" не исправлен: %2").arg(problem.DataSource, reason));
        return false;
    }
    // A successful repair shows only that the entry was changed, so the check runs again with the
    // connection string.
    if (const auto still = FindLikeExtensionProblem(problem.DataSource, connectionString)) {
        tell(QStringLiteral("Источник данных \"%1\" исправлен, но расширение %2 по-прежнему не загружается.")
                 .arg(problem.DataSource, still->LoadExt));
        return false;
    }
    // The value shown is read back from the data source.
    tell(QStringLiteral("Источник данных \"%1\" исправлен: LoadExt=%2.")
             .arg(problem.DataSource, UserDataSourceValue(problem.DataSource, QStringLiteral("LoadExt"))));
    return true;
}
