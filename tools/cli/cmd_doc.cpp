// tavrel-cli doc: runs a document template on the database and writes every
// page as a PDF file, with the document generator of the program.

#include "clicommand.h"
#include "clioutput.h"

#include "docgen/doc.h"

#include "db/sessionconnection.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <cstdio>

namespace {

int runDoc(TCliRun &run)
{
    const QString templatePath = run.required(QStringLiteral("template"));
    const QString pdfPath = run.required(QStringLiteral("pdf"));
    // Tested here so that a wrong path gets its own message instead of a failure from the
    // generator.
    if (!QFileInfo(templatePath).isFile())
        throw ECliFailure(QStringLiteral("%1: такого файла шаблона нет").arg(templatePath));
    // Has to precede the output check, which then refuses a PDF path that is the template itself.
    CliInputs().addFile(templatePath);
    CheckOutputPath(pdfPath);

    TDoc doc;
    doc.setTemplateName(templatePath);
    doc.setConnectionString(SessionConnectionString());
    // The values go in by position, so leaving one out shifts those after it: the second --param
    // fills the second variable.
    doc.setParams(run.options().values(QStringLiteral("param")));
    // Created after the document is set up and just before it runs, so the reserved name exists
    // only while it is needed.
    TCliOutputFile pdf(pdfPath);
    const TDocResult result = doc.ExecutePdf(pdf.temporaryPath());
    // Printed before the result is tested, so the names also appear when the run fails, where they
    // may explain why. Missing names alone do not make the command fail.
    for (const QString &name : result.missing)
        std::fprintf(stderr, "tavrel-cli: предупреждение: шаблон просит «%s», а его запросы этого не дают\n",
                     name.toUtf8().constData());
    if (!result)
        throw ECliFailure(result.message.isEmpty() ? QStringLiteral("документ не составлен") : result.message);
    // Reached only on success; before this the target is untouched.
    pdf.commit();
    return 0;
}

const TCliCommandRegistration registration({
    QStringLiteral("doc"),
    QStringLiteral("Выполняет шаблон документа на базе данных и записывает его страницы в файл PDF."),
    QStringLiteral("i-й --param становится значением i-й переменной шаблона. Запросы, на которые отвечает "
                   "программа Tavrel, остаются пустыми."),
    [](QCommandLineParser &parser) {
        parser.addOption({QStringLiteral("template"), QStringLiteral("Файл шаблона (.tpl)."),
                          QStringLiteral("ФАЙЛ")});
        parser.addOption({QStringLiteral("param"), QStringLiteral("Параметр шаблона; повторяется по порядку переменных."),
                          QStringLiteral("ТЕКСТ")});
        parser.addOption({QStringLiteral("pdf"), QStringLiteral("Записываемый файл PDF."), QStringLiteral("ФАЙЛ")});
    },
    runDoc});

} // namespace
