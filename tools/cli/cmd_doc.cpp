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
    if (!QFileInfo(templatePath).isFile())
        throw ECliFailure(QStringLiteral("%1: no such template file").arg(templatePath));
    CliInputs().addFile(templatePath);
    CheckOutputPath(pdfPath);

    TDoc doc;
    doc.setTemplateName(templatePath);
    doc.setConnectionString(SessionConnectionString());
    doc.setParams(run.options().values(QStringLiteral("param")));
    TCliOutputFile pdf(pdfPath);
    const TDocResult result = doc.ExecutePdf(pdf.temporaryPath());
    for (const QString &name : result.missing)
        std::fprintf(stderr, "tavrel-cli: warning: the template asks for \"%s\", which its queries do not give\n",
                     name.toUtf8().constData());
    if (!result)
        throw ECliFailure(result.message.isEmpty() ? QStringLiteral("the document was not built") : result.message);
    pdf.commit();
    return 0;
}

const TCliCommandRegistration registration({
    QStringLiteral("doc"),
    QStringLiteral("Runs a document template on the database and writes its pages as a PDF file."),
    QStringLiteral("The i-th --param becomes the value of the template's i-th variable. Queries answered by the "
                   "host program stay empty."),
    [](QCommandLineParser &parser) {
        parser.addOption({QStringLiteral("template"), QStringLiteral("The template file (.tpl)."),
                          QStringLiteral("FILE")});
        parser.addOption({QStringLiteral("param"), QStringLiteral("A parameter of the template; repeat in order."),
                          QStringLiteral("TEXT")});
        parser.addOption({QStringLiteral("pdf"), QStringLiteral("The PDF file to write."), QStringLiteral("FILE")});
    },
    runDoc});

} // namespace
