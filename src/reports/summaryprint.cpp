/*
 * Answers the host queries of the list template and sets up the document that asks them. A run of
 * the document calls back with a query name and output variables; the callback fetches a snapshot
 * of owner and rows, and the query code spreads it over the variables as parallel columns. The
 * report window and the PDF writer share this set-up and differ only in where the snapshot comes
 * from.
 */
#include "summaryprint.h"

#include "docgen/templatelookup.h"

namespace {

// One call adds one value to one variable, so the columns stay level only while every printed line
// appends to each of its variables.
void append(TVarList &vars, const QString &name, const QString &value)
{
    if (TVar *v = vars.find(name))
        v->Values << value;
}

} // namespace

QString SummaryTemplatePath()
{
    return FindShippedTemplate(kSummaryTemplateName);
}

QString SummaryTemplateMissingText()
{
    return QStringLiteral("Не найден шаблон для печати списка \"%1\": печать списка недоступна.")
        .arg(kSummaryTemplateName);
}

// Takes the numbers that SummaryKindIcon gives. Any other number yields a null string, which would
// print as a section line without text.
QString SummarySectionHeading(int icon)
{
    switch (icon) {
    case 2:
        return QStringLiteral("@Жирный@Документация");
    case 6:
        return QStringLiteral("@Жирный@Сборочные единицы");
    case 7:
        return QStringLiteral("@Жирный@Детали");
    case 8:
        return QStringLiteral("@Жирный@Стандартные детали");
    case 9:
        return QStringLiteral("@Жирный@Материалы");
    default:
        return QString();
    }
}

void AnswerSummaryQuery(const TSummaryPrint &print, const QString &name, TVarList &varsOut)
{
    // The date goes into the first variable by position, whatever its name, hence the check for an
    // empty list before index 0.
    if (name == u"Дата") {
        if (!varsOut.isEmpty())
            varsOut[0].Values << print.Date.toString(QStringLiteral("dd.MM.yyyy"));
    } else if (name == u"Тип") {
        append(varsOut, QStringLiteral("Шифр"), print.OwnerText);
        append(varsOut, QStringLiteral("Тип"), print.OwnerKind == TItemKind::Izdelie
                                                   ? QStringLiteral("Изделие")
                                                   : QStringLiteral("Сборочная единица"));
    } else if (name == u"Список ДСЕ") {
        int number = 0;
        // No grouped row has the icon -1, so the first row opens a section too.
        int icon = -1;
        for (const TSummaryRow &row : print.Rows) {
            // A change of icon starts a section, which relies on the rows arriving grouped by
            // kind. The number runs on across sections: two assembly units and one detail give the
            // lines heading, 1, 2, heading, 3.
            if (row.Icon() != icon) {
                // The heading fills all five variables, four of them with empty text; leaving one
                // out would shift that column against the others.
                append(varsOut, QStringLiteral("Номер"), QString());
                append(varsOut, QStringLiteral("Обозначение"), QString());
                append(varsOut, QStringLiteral("Наименование"), SummarySectionHeading(row.Icon()));
                append(varsOut, QStringLiteral("Количество"), QString());
                append(varsOut, QStringLiteral("Примечание"), QString());
            }
            ++number;
            append(varsOut, QStringLiteral("Номер"), QString::number(number));
            append(varsOut, QStringLiteral("Обозначение"), row.Cipher);
            append(varsOut, QStringLiteral("Наименование"), row.Named);
            append(varsOut, QStringLiteral("Количество"), QString::number(row.Quantity));
            append(varsOut, QStringLiteral("Примечание"), row.Description);
            icon = row.Icon();
        }
    }
}

void SetupSummaryDoc(TDoc &doc, const QString &templatePath, const QString &connectionString,
                     std::function<TSummaryPrint()> rows)
{
    doc.setSelectPrinter(true);
    doc.setNumberCopies(1);
    doc.setMdiType(false);
    doc.setTemplateName(templatePath);
    doc.setConnectionString(connectionString);
    // The snapshot is fetched anew for each query, so whatever the callable refers to must stay
    // alive as long as the document can run.
    doc.OnExecuteQuery = [rows = std::move(rows)](const QString &name, TVarList &vars) {
        AnswerSummaryQuery(rows(), name, vars);
    };
}

TDocResult WriteSummaryPdf(const TSummaryStatement &statement, const QString &templatePath,
                           const QString &connectionString, const QString &pdfPath)
{
    // The date is not set here and keeps its initial value, the current day.
    TSummaryPrint print;
    print.OwnerKind = statement.OwnerKind;
    print.OwnerText = statement.OwnerCipher + u' ' + statement.OwnerNamed;
    print.Rows = statement.Rows;
    TDoc doc;
    SetupSummaryDoc(doc, templatePath, connectionString, [print] { return print; });
    return doc.ExecutePdf(pdfPath);
}
