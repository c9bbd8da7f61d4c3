// Document files: whatever the reader accepts, the writer writes, and the
// written file reads back to the same document (the first pages of header
// and footer aside, which the writer leaves out).

#include "fuzzcheck.h"

#include "docgen/cp1251.h"
#include "docgen/docerror.h"
#include "docgen/docfile.h"
#include "docgen/textfile.h"

#include <QByteArray>
#include <QStringList>

namespace {

QStringList linesOf(const QByteArray &bytes)
{
    return splitLines(fromCp1251(bytes));
}

// Every line ends in CR LF, the last one too, and is encoded in the same code page that linesOf
// decodes, so the two together make a round trip through file bytes.
QByteArray bytesOf(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += toCp1251(line) + "\r\n";
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList lines = linesOf(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    TDocumentData first;
    if (!TDocFile::parsePage(lines, QStringLiteral("fuzz.dcm"), first).ok)
        return 0;
    QStringList written;
    try {
        written = TDocFile::toLines(first);
    } catch (const EDocError &error) {
        FuzzFailure(QStringLiteral("a document that was read cannot be written: ") + error.message());
    }
    TDocumentData second;
    const TFileResult again = TDocFile::parsePage(linesOf(bytesOf(written)), QStringLiteral("again.dcm"), second);
    FuzzCheck(again.ok, QStringLiteral("a written document cannot be read: ") + again.message);
    // The writer leaves the first pages of header and footer out, so the
    // document reads back showing both from page 1.
    first.HeaderFooter.HeaderFromPage = 1;
    first.HeaderFooter.FooterFromPage = 1;
    FuzzCheck(second == first, QStringLiteral("a written document reads back different"));
    return 0;
}
