// The Windows-1251 codec: every byte reads as one character and writes back
// as the same byte; a text writes as many bytes as it has characters, and
// what fits the code page reads back unchanged.

#include "fuzzcheck.h"

#include "docgen/cp1251.h"

#include <QByteArray>
#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = fromCp1251(bytes);
    FuzzCheck(text.size() == bytes.size(), QStringLiteral("a byte did not read as one character"));
    FuzzCheck(fitsCp1251(text), QStringLiteral("a read text does not fit the code page"));
    FuzzCheck(toCp1251(text) == bytes, QStringLiteral("bytes read and written again differ"));

    // The same bytes as UTF-16 characters, most of them outside the page.
    const QString wide(reinterpret_cast<const QChar *>(data), qsizetype(size / 2));
    const QByteArray written = toCp1251(wide);
    FuzzCheck(written.size() == wide.size(), QStringLiteral("a character did not write as one byte"));
    if (fitsCp1251(wide))
        FuzzCheck(fromCp1251(written) == wide, QStringLiteral("a text that fits reads back different"));
    else
        FuzzCheck(written.contains('?'), QStringLiteral("a character outside the page was not written as ?"));
    return 0;
}
