#pragma once

#include "summarystatement.h"

#include "docgen/doc.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>

// Printing the summary statement through the document generator: the
// template "Список.tpl" and the answers to its host queries ("Дата",
// "Тип", "Список ДСЕ") from the rows of the result list.

inline const QString kSummaryTemplateName = QStringLiteral("Список.tpl");

// What the printed list shows: the owner as the owner list names it, and
// the rows of the result list at the moment of printing.
struct TSummaryPrint
{
    TItemKind OwnerKind = TItemKind::Izdelie;
    QString OwnerText;
    QList<TSummaryRow> Rows;
    QDate Date = QDate::currentDate();
};

// The shipped template (FindShippedTemplate); empty when it is missing.
QString SummaryTemplatePath();
// The message shown once when the template is missing.
QString SummaryTemplateMissingText();

// Appends the values of one host query to the output variables found by
// name; a variable the template lacks is reported by the list and skipped.
void AnswerSummaryQuery(const TSummaryPrint &print, const QString &name, TVarList &varsOut);

// The heading line of a kind's section, with the style prefix "@Жирный@".
QString SummarySectionHeading(int icon);

// Sets the window's document component up: the printer is asked for, one
// copy, a modal preview, the template and the connection string, and the
// host queries answered from what `rows` returns when the run asks.
void SetupSummaryDoc(TDoc &doc, const QString &templatePath, const QString &connectionString,
                     std::function<TSummaryPrint()> rows);

// The statement printed through the template into the PDF file `pdfPath`, as
// the window prints it (the owner as "cipher named", the rows as they stand);
// the result's message says why when it fails.
TDocResult WriteSummaryPdf(const TSummaryStatement &statement, const QString &templatePath,
                           const QString &connectionString, const QString &pdfPath);
