/*
 * Fills the print templates for a structure comparison and for a change notice made from one. A
 * document is first set up with a template, a connection string and a query handler; the handler
 * then answers selections by name, adding values to the output variables the template asked for.
 * Comparison selections are computed from the comparison on each query, while a notice is
 * flattened once into numbered lines and signers and later only read out. Selection and variable
 * names are matched as literal text, so renaming one here means renaming it in the template too.
 */
#include "compareprint.h"

#include "docgen/templatelookup.h"

namespace {

// A name the selection did not declare is skipped silently, so a template may take only some of
// the columns. Repeated calls for one name build up its rows.
void append(TVarList &vars, const QString &name, const QString &value)
{
    if (TVar *v = vars.find(name))
        v->Values << value;
}

// One row of a selection: the values by the output variables' names.
void appendRow(TVarList &vars, const QStringList &names, const QStringList &values)
{
    // Pairs names with values by position; value(i) gives an empty string past the end, so a short
    // row still adds one value to every declared column and the columns stay aligned.
    for (qsizetype i = 0; i < names.size(); ++i)
        append(vars, names.at(i), values.value(i));
}

// An invalid date gives an empty string.
QString dateText(const QDate &date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

void setup(TDoc &doc, const QString &templatePath, const QString &connectionString)
{
    doc.setSelectPrinter(true);
    doc.setNumberCopies(1);
    doc.setMdiType(false);
    doc.setTemplateName(templatePath);
    doc.setConnectionString(connectionString);
}

} // namespace

QString ComparePrintTemplatePath(const QString &name)
{
    return FindShippedTemplate(name);
}

QString ComparePrintTemplateMissingText(const QString &name)
{
    return QStringLiteral("Не найден шаблон \"%1\": печать недоступна.").arg(name);
}

void AnswerCompareQuery(const TComparePrint &print, const QString &name, TVarList &varsOut)
{
    if (name == u"Сравнение") {
        // Counts the same lines that "Различия" prints, so the total agrees with the table.
        const qsizetype rows = CompareRowLines(print.Comparison).size();
        append(varsOut, QStringLiteral("Было"), print.BeforeText);
        append(varsOut, QStringLiteral("Стало"), print.AfterText);
        append(varsOut, QStringLiteral("Дата"), dateText(print.Date));
        append(varsOut, QStringLiteral("Итог"), rows == 0 ? QStringLiteral("Различий нет.")
                                                          : QStringLiteral("Изменённых строк: %1.").arg(rows));
    } else if (name == u"Различия") {
        for (const QStringList &line : CompareRowLines(print.Comparison))
            appendRow(varsOut, CompareColumnTitles(), line);
    } else if (name == u"Итоги") {
        // The order must follow the fields of a CompareTotalLines row, as appendRow matches by
        // position.
        static const QStringList columns{QStringLiteral("Обозначение"), QStringLiteral("Наименование"),
                                         QStringLiteral("Было всего"), QStringLiteral("Стало всего"),
                                         QStringLiteral("Разница")};
        for (const QStringList &line : CompareTotalLines(print.Comparison))
            appendRow(varsOut, columns, line);
    }
}

const QStringList &NoticeSignerRoles()
{
    static const QStringList roles{QStringLiteral("Разработал"), QStringLiteral("Проверил"),
                                   QStringLiteral("Т. контр."), QStringLiteral("Н. контр."), QStringLiteral("Утв.")};
    return roles;
}

// Date and Change are not set here and keep what TChangeNotice gives them.
TChangeNotice ChangeNoticeFor(const TStructureComparison &comparison, const QString &number, const QString &reason,
                              const QStringList &signerNames)
{
    TChangeNotice notice;
    notice.Number = number.trimmed();
    notice.Reason = reason.trimmed();
    notice.Cipher = comparison.OwnerCipher;
    notice.Named = comparison.OwnerNamed;
    int n = 0;
    for (const QStringList &line : CompareRowLines(comparison)) {
        // Fields 4 and 5 hold the old and new values. A line with "" and "3" becomes "—" and "3";
        // one with "2" and "" becomes "2" and "исключено". Field 3 is not carried into the notice.
        const QString before = line.value(4).isEmpty() ? QStringLiteral("—") : line.value(4);
        const QString after = line.value(5).isEmpty() ? QStringLiteral("исключено") : line.value(5);
        notice.Lines.append({QString::number(++n), line.value(0), line.value(1), line.value(2), before, after});
    }
    // Names go to roles by position: with two names given, the last three roles still get a line
    // with an empty name, and names past the fifth are ignored.
    for (qsizetype i = 0; i < NoticeSignerRoles().size(); ++i)
        notice.Signers.append({NoticeSignerRoles().at(i), signerNames.value(i).trimmed()});
    return notice;
}

void AnswerNoticeQuery(const TChangeNotice &notice, const QString &name, TVarList &varsOut)
{
    if (name == u"Извещение") {
        append(varsOut, QStringLiteral("Номер"), notice.Number);
        append(varsOut, QStringLiteral("Дата"), dateText(notice.Date));
        append(varsOut, QStringLiteral("Обозначение"), notice.Cipher);
        append(varsOut, QStringLiteral("Наименование"), notice.Named);
        append(varsOut, QStringLiteral("Причина"), notice.Reason);
        append(varsOut, QStringLiteral("Изм"), notice.Change);
    } else if (name == u"Изменения") {
        // Same order as the fields ChangeNoticeFor puts into a line, the running number first.
        static const QStringList columns{QStringLiteral("№"),           QStringLiteral("Где"),
                                         QStringLiteral("Обозначение"), QStringLiteral("Наименование"),
                                         QStringLiteral("Было"),        QStringLiteral("Стало")};
        for (const QStringList &line : notice.Lines)
            appendRow(varsOut, columns, line);
    } else if (name == u"Подписи") {
        for (const TNoticeSigner &signer : notice.Signers)
            appendRow(varsOut, {QStringLiteral("Роль"), QStringLiteral("Фамилия")}, {signer.Role, signer.Name});
    }
}

void SetupCompareDoc(TDoc &doc, const QString &templatePath, const QString &connectionString,
                     std::function<TComparePrint()> print)
{
    setup(doc, templatePath, connectionString);
    // The callback runs on every query, so each selection sees the data of that moment; whatever
    // it refers to must live as long as the handler.
    doc.OnExecuteQuery = [print = std::move(print)](const QString &name, TVarList &vars) {
        AnswerCompareQuery(print(), name, vars);
    };
}

void SetupNoticeDoc(TDoc &doc, const QString &templatePath, const QString &connectionString,
                    std::function<TChangeNotice()> notice)
{
    setup(doc, templatePath, connectionString);
    doc.OnExecuteQuery = [notice = std::move(notice)](const QString &name, TVarList &vars) {
        AnswerNoticeQuery(notice(), name, vars);
    };
}
