// The printed summary statement: the host answers of "Список.tpl", the
// lookup of the template, and the statement of a demo product printed to
// PDF and read back, on both backends.

#include "dbtest.h"
#include "testsession.h"

#include "reports/summaryprint.h"

#include "docgen/doc.h"
#include "docgen/templatelookup.h"

#include "db/installlayout.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Checks the summary statement in three stages, from plain data up to a finished PDF. The first
// test hands hand-made rows to AnswerSummaryQuery and compares the columns it fills, without a
// database. The second looks only at which file the template lookup picks. The PDF test joins the
// pieces: it reads the statement of a demo product, passes it to the document through a callback,
// prints, and then looks for the same rows in the text extracted from the PDF, so the expected
// lines follow the data and are not written out by hand.
TSummaryRow row(TItemKind kind, const QString &cipher, const QString &named, qint64 quantity)
{
    TSummaryRow r;
    r.Kind = kind;
    r.Cipher = cipher;
    r.Named = named;
    r.Quantity = quantity;
    return r;
}

// The order matters, as the tests address the columns by index: 0 is the number, 2 the name, 3 the
// quantity. A fresh list is taken for each query, so values of an earlier answer cannot mix in.
TVarList listVars()
{
    TVarList vars;
    for (const char16_t *name : {u"Номер", u"Обозначение", u"Наименование", u"Количество", u"Примечание"}) {
        TVar v;
        v.Name = QString::fromUtf16(name);
        vars.add(v);
    }
    return vars;
}

TEST(SummaryPrint, SectionsGetHeadingsAndTheNumberingRunsThroughThem)
{
    TSummaryPrint print;
    print.Rows = {row(TItemKind::CE, u"СБ.1"_qs, u"Узел 1"_qs, 1), row(TItemKind::CE, u"СБ.2"_qs, u"Узел 2"_qs, 2),
                  row(TItemKind::CE, u"СБ.3"_qs, u"Узел 3"_qs, 3), row(TItemKind::Detailes, u"Д.1"_qs, u"Вал"_qs, 4)};
    TVarList vars = listVars();
    AnswerSummaryQuery(print, u"Список ДСЕ"_qs, vars);
    // A heading takes a place in every column, empty where it has nothing to say, so the columns
    // stay level: 2 headings and 4 rows give 6 values. The detail after the second heading gets 4,
    // not 1.
    EXPECT_EQ(vars[0].Values, (QStringList{QString(), u"1"_qs, u"2"_qs, u"3"_qs, QString(), u"4"_qs}));
    EXPECT_EQ(vars[2].Values, (QStringList{u"@Жирный@Сборочные единицы"_qs, u"Узел 1"_qs, u"Узел 2"_qs,
                                           u"Узел 3"_qs, u"@Жирный@Детали"_qs, u"Вал"_qs}));
    EXPECT_EQ(vars[3].Values, (QStringList{QString(), u"1"_qs, u"2"_qs, u"3"_qs, QString(), u"4"_qs}));

    // Only materials: one section, numbered from 1.
    print.Rows = {row(TItemKind::Materiales, QString(), u"Сталь 45"_qs, 7)};
    vars = listVars();
    AnswerSummaryQuery(print, u"Список ДСЕ"_qs, vars);
    EXPECT_EQ(vars[2].Values, (QStringList{u"@Жирный@Материалы"_qs, u"Сталь 45"_qs}));
    EXPECT_EQ(vars[0].Values, (QStringList{QString(), u"1"_qs}));

    // "Тип" and "Дата"; a variable the template lacks is skipped.
    TVarList type;
    TVar shifr;
    shifr.Name = u"Шифр"_qs;
    type.add(shifr);
    print.OwnerKind = TItemKind::CE;
    print.OwnerText = u"СБ.1 Узел 1"_qs;
    AnswerSummaryQuery(print, u"Тип"_qs, type);
    EXPECT_EQ(type[0].Values, QStringList{u"СБ.1 Узел 1"_qs});
    TVarList date = type;
    // The copy still holds the owner's text from the query before; it is emptied so that the
    // comparison sees the date alone.
    date[0].Values.clear();
    // A day and month of one digit show that both are padded with a zero and that the day comes
    // first.
    print.Date = QDate(2001, 1, 5);
    AnswerSummaryQuery(print, u"Дата"_qs, date);
    EXPECT_EQ(date[0].Values, QStringList{u"05.01.2001"_qs});
}

TEST(SummaryPrint, TheShippedTemplateIsFoundBeforeOneInTheCurrentFolder)
{
    // The file must exist: canonicalFilePath() of a missing file is empty, and two empty paths
    // would compare as equal.
    const QString shipped = QDir(ShippedTemplatesFolder()).filePath(kSummaryTemplateName);
    ASSERT_TRUE(QFile::exists(shipped)) << shipped.toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile stray(dir.filePath(kSummaryTemplateName));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.write("not a template\r\n");
    stray.close();
    const QString before = QDir::currentPath();
    // The current folder belongs to the whole process, so the old one is kept and put back on the
    // last line, before the temporary folder is removed.
    QDir::setCurrent(dir.path());
    EXPECT_EQ(QFileInfo(SummaryTemplatePath()).canonicalFilePath(), QFileInfo(shipped).canonicalFilePath());
    // A name shipped nowhere is taken from the current folder last.
    QFile other(dir.filePath(u"Другой.tpl"_qs));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    EXPECT_EQ(QFileInfo(FindShippedTemplate(u"Другой.tpl"_qs)).canonicalFilePath(),
              QFileInfo(other.fileName()).canonicalFilePath());
    // A name found nowhere gives an empty string, not a path to a missing file.
    EXPECT_TRUE(FindShippedTemplate(u"Нет такого.tpl"_qs).isEmpty());
    QDir::setCurrent(before);
}

class SummaryPdfTest : public DemoDbTest
{
};

TEST_P(SummaryPdfTest, TheStatementOfADemoProductPrints)
{
    if (QStandardPaths::findExecutable(u"pdftotext"_qs).isEmpty())
        GTEST_SKIP() << "pdftotext not installed";
    TTestSession db(connectionString());
    const int product = db.intValue(u"SELECT id FROM Izdelie WHERE cipher = 'ВТР.100.000'"_qs);
    const TSummaryStatement statement = BuildSummaryStatement(db.connection(), TItemKind::Izdelie, product);
    // Makes sure that the loop over the rows further down has something to check.
    ASSERT_GT(statement.Rows.size(), 3);
    TSummaryPrint print;
    print.OwnerText = statement.OwnerCipher + u' ' + statement.OwnerNamed;
    print.Rows = statement.Rows;

    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"list.pdf"_qs);
    TDoc doc;
    // The callback holds its own copy of the data, so the document does not depend on the local
    // variable.
    SetupSummaryDoc(doc, SummaryTemplatePath(), connectionString(), [print] { return print; });
    const TDocResult r = doc.ExecutePdf(pdf);
    ASSERT_TRUE(r) << r.message.toStdString();
    EXPECT_TRUE(r.missing.isEmpty()) << r.missing.join(u", "_qs).toStdString();

    QProcess p;
    // -layout keeps the cells of a table row side by side in the text, which the row pattern below
    // relies on; the last "-" sends the text to standard output.
    p.start(u"pdftotext"_qs, {u"-layout"_qs, pdf, u"-"_qs});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains(u"СВОДНАЯ ВЕДОМОСТЬ"_qs));
    EXPECT_TRUE(text.contains(u"Изделие ВТР.100.000"_qs));
    EXPECT_TRUE(text.contains(u"Сборочные единицы"_qs));
    EXPECT_TRUE(text.contains(u"Детали"_qs));
    EXPECT_TRUE(text.contains(u"Стандартные детали"_qs));

    // Every row is printed once with its running number and quantity; the
    // first detail continues the numbering after the assembly units.
    int units = 0;
    // With 3 assembly units, for example, the row numbered 4 must be the first detail.
    for (const TSummaryRow &r2 : statement.Rows)
        units += r2.Kind == TItemKind::CE;
    int number = 0;
    for (const TSummaryRow &r2 : statement.Rows) {
        ++number;
        // Long names wrap in their cell: the first word is on the row's line.
        const QString key = (r2.Cipher.isEmpty() ? r2.Named : r2.Cipher).section(u' ', 0, 0);
        // Looks for the running number at the start of a line, then the key word, then the
        // quantity between white space, so 1 does not pass for 10. The key is escaped because
        // ciphers contain dots.
        const QRegularExpression line(QStringLiteral("^\\s*%1\\s+.*%2.*\\s%3(\\s|$)")
                                          .arg(number)
                                          .arg(QRegularExpression::escape(key))
                                          .arg(r2.Quantity),
                                      QRegularExpression::MultilineOption);
        EXPECT_TRUE(line.match(text).hasMatch()) << number << " " << key.toStdString();
        if (number == units + 1) {
            EXPECT_EQ(r2.Kind, TItemKind::Detailes);
        }
    }
}

TAVREL_DB_TEST_SUITE(SummaryPdfTest);

} // namespace
