// Template files: whatever the reader accepts, the template writer writes,
// and the written file reads back to the same template.

#include "fuzzcheck.h"

#include "docgen/cp1251.h"
#include "docgen/docerror.h"
#include "docgen/templatefile.h"
#include "docgen/templatewriter.h"
#include "docgen/textfile.h"

#include <QByteArray>
#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList lines =
        splitLines(fromCp1251(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))));
    TTemplateData first;
    // A refused input is not a finding; only an accepted one has to survive the writer.
    if (!TTemplateFile::parse(lines, QStringLiteral("fuzz.tpl"), first).ok)
        return 0;
    QStringList written;
    try {
        written = TemplateLines(first);
    } catch (const EDocError &error) {
        FuzzFailure(QStringLiteral("a template that was read cannot be written: ") + error.message());
    }
    QByteArray bytes;
    // Encoding to the code page and ending each line with CR LF gives the bytes of a file, so the
    // second parse works on decoded bytes rather than on the lines the writer returned.
    for (const QString &line : std::as_const(written))
        bytes += toCp1251(line) + "\r\n";
    TTemplateData second;
    const TFileResult again = TTemplateFile::parse(splitLines(fromCp1251(bytes)), QStringLiteral("again.tpl"), second);
    FuzzCheck(again.ok, QStringLiteral("a written template cannot be read: ") + again.message);
    FuzzCheck(second.Page == first.Page, QStringLiteral("the page of a written template reads back different"));
    // Beyond Page, the templates are compared through their written lines: the second writing has
    // to repeat the first exactly.
    FuzzCheck(TemplateLines(second) == written, QStringLiteral("a written template reads back different"));
    return 0;
}
