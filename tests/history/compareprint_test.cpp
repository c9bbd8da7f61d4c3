// The comparison and the change notice printed through their shipped
// templates, on both backends: a hand-worked structure fixed as a version,
// then changed (a quantity with its zone, a part renamed, a part removed,
// one added); the host answers hold exactly the expected lines, and the
// PDF files read back with pdftotext show them. The version's
// specification and summary statement are those the live structure had.

#include "dbtest.h"
#include "testsession.h"

#include "history/compareprint.h"
#include "history/fixedversion.h"
#include "history/pastprint.h"
#include "programsession.h"

#include "db/installlayout.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// With TAVREL_SHOT_DIR set, the printed files are kept there to be looked at.
void keep(const QString &pdf, const QString &name)
{
    const QString folder = qEnvironmentVariable("TAVREL_SHOT_DIR");
    if (!folder.isEmpty()) {
        // QFile::copy does not overwrite an existing file, so the copy kept by an earlier run is
        // removed first; without this the folder would go on showing the old print.
        QFile::remove(folder + u'/' + name);
        QFile::copy(pdf, folder + u'/' + name);
    }
}

// Runs pdftotext with -layout, which keeps the words of one printed row on one text line, as
// hasLine needs; "-" sends the text to standard output. If the program does not start or takes
// longer than 30 seconds, the text comes back empty or cut short, and it is the caller's
// expectations that fail.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(u"pdftotext"_qs, {u"-layout"_qs, pdf, u"-"_qs});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A line of the text holding the words in this order.
bool hasLine(const QString &text, const QStringList &words)
{
    QStringList escaped;
    for (const QString &word : words)
        escaped.append(QRegularExpression::escape(word));
    // The words are escaped so that "." and "+" match literally, and the gaps are [^\n]* so that a
    // match cannot run over into the next line. {"Кольцо", "4"} looks for Кольцо[^\n]*4 within one
    // line. Words match as substrings: "4" is also found inside "-4".
    return text.contains(QRegularExpression(u"(^|\\n)[^\\n]*"_qs + escaped.join(u"[^\\n]*"_qs)));
}

// Turns each row into one string with "|" between the cells, so that a whole table is compared at
// once and an empty cell shows up as "||".
QStringList joined(const QList<QStringList> &lines)
{
    QStringList out;
    for (const QStringList &line : lines)
        out.append(line.join(u'|'));
    return out;
}

// Builds the variables as a template query would hand them over: only the names are set, and the
// Answer...Query call under test has to fill Values.
TVarList vars(const QStringList &names)
{
    TVarList list;
    for (const QString &name : names) {
        TVar v;
        v.Name = name;
        list.add(v);
    }
    return list;
}

// Each test starts with the version already stored and the live structure already changed, so
// comparison() has differences from the first call. The tests differ only in how they print them.
class ComparePrintTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be checked here before a session is opened on a database that may not be there.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_db = std::make_unique<TTestSession>(connectionString());
        //   ИЗД.1 ─1→ СБ.1 ─2 [А1, 3]→ Д-1 Вал
        //   ИЗД.1 ─4→ Д-2 Кольцо
        product = item("Izdelie", u"ИЗД.1"_qs, u"Насос"_qs);
        const int unit = item("CE", u"СБ.1"_qs, u"Корпус"_qs);
        shaft = item("Detailes", u"Д-1"_qs, u"Вал"_qs);
        const int ring = item("Detailes", u"Д-2"_qs, u"Кольцо"_qs);
        link("Izdelie_CE_tree", product, unit, 1);
        const int shaftLink = link("CE_Detailes_tree", unit, shaft, 2);
        db().exec(u"UPDATE CE_Detailes_tree SET zone = 'А1', position = 3 WHERE id = %1"_qs.arg(shaftLink));
        ringLink = link("Izdelie_Detailes_tree", product, ring, 4);
        // The version has to be stored exactly here: after the zone and position are set, since
        // they belong to the "was" side, and before the updates below, which make up the "is"
        // side.
        version = StoreFixedVersion(db().connection(), TItemKind::Izdelie, product, u"Выпуск 1"_qs);
        // Since then: 5 shafts in zone Б2, renamed; the ring gone; 8 bolts in the unit.
        db().exec(u"UPDATE CE_Detailes_tree SET num = 5, zone = 'Б2' WHERE id = %1"_qs.arg(shaftLink));
        // The rename touches the item's own row, not the link, so the version can still show "Вал"
        // only if it does not read the name from the live table.
        db().exec(u"UPDATE Detailes SET named = 'Вал шлицевой' WHERE id = %1"_qs.arg(shaft));
        db().exec(u"DELETE FROM Izdelie_Detailes_tree WHERE id = %1"_qs.arg(ringLink));
        link("CE_Standartes_tree", unit, item("Standartes", QString(), u"Болт М6"_qs), 8);
    }
    void TearDown() override
    {
        // The session is closed before the base fixture tears down, the reverse of the order in
        // SetUp.
        m_db.reset();
        DbTest::TearDown();
    }
    TTestSession &db() { return *m_db; }
    int item(const char *table, const QString &cipher, const QString &named)
    {
        // The three texts go into one arg call, which replaces the markers in a single pass, so a
        // "%1" inside a name would not be taken for a marker.
        db().exec(u"INSERT INTO %1 (cipher, named) VALUES ('%2', '%3')"_qs.arg(QLatin1String(table), cipher, named));
        // Max(id) is the row just inserted because ids grow and nothing else writes to the table
        // in between.
        return db().intValue(u"SELECT Max(id) FROM "_qs + QLatin1String(table));
    }
    int link(const char *table, int parent, int child, int num)
    {
        db().exec(u"INSERT INTO %1 (id_parent, id_child, num) VALUES (%2, %3, %4)"_qs.arg(QLatin1String(table))
                      .arg(parent)
                      .arg(child)
                      .arg(num));
        return db().intValue(u"SELECT Max(id) FROM "_qs + QLatin1String(table));
    }
    // The stored version is passed first and the live structure second, which fixes the sign of
    // each difference: the shaft going from 2 to 5 gives +3, not -3. Both sides are read again on
    // each call.
    TStructureComparison comparison()
    {
        return CompareStructures(ReadFixedVersion(db().connection(), version),
                                 ReadStructureNow(db().connection(), TItemKind::Izdelie, product));
    }
    // Checks that nothing is listed as missing, then returns the result so that the caller can
    // stop on a failed print. EXPECT is used because the ASSERT macros work only in functions
    // returning void.
    TDocResult writePdf(TDoc &doc, const QString &pdf)
    {
        const TDocResult r = doc.ExecutePdf(pdf);
        EXPECT_TRUE(r.missing.isEmpty()) << r.missing.join(u", "_qs).toStdString();
        return r;
    }

    int product = 0, shaft = 0, ringLink = 0;
    TFixedVersion version;

private:
    std::unique_ptr<TTestSession> m_db;
};

TEST_P(ComparePrintTest, TheChangeNoticeListsEveryChangedEntryWasAndIs)
{
    TChangeNotice notice = ChangeNoticeFor(comparison(), u" ТВР.17-2027 "_qs, u"Замена вала"_qs,
                                           {u"Смирнова Е. Н."_qs, u"Петров А. А."_qs});
    // A fixed date replaces whatever ChangeNoticeFor set, so that the expected "05.01.2027" does
    // not depend on the day of the run.
    notice.Date = QDate(2027, 1, 5);
    EXPECT_EQ(notice.Number, u"ТВР.17-2027"_qs);
    EXPECT_EQ(notice.Cipher, u"ИЗД.1"_qs);
    EXPECT_EQ(notice.Named, u"Насос"_qs);
    // Cells are line number, where used, cipher, name, was, is. The removed ring has "исключено"
    // as its new state and the added bolt a dash as its old one. The shaft shows zone, position
    // and texts on both sides, though its position stays 3; the bolt has none of these, so its
    // quantity stands alone.
    EXPECT_EQ(joined(notice.Lines),
              QStringList({u"1|ИЗД.1 Насос|Д-2|Кольцо|4|исключено"_qs,
                           u"2|СБ.1 Корпус|Д-1|Вал шлицевой|2, зона А1, поз. 3; Д-1 Вал|5, зона Б2, поз. 3; Д-1 Вал шлицевой"_qs,
                           u"3|СБ.1 Корпус||Болт М6|—|8"_qs}))
        << joined(notice.Lines).join(u"\n"_qs).toStdString();

    // The host answers, by the names of the template's output variables.
    TVarList head = vars({u"Номер"_qs, u"Дата"_qs, u"Обозначение"_qs, u"Наименование"_qs, u"Причина"_qs, u"Изм"_qs});
    AnswerNoticeQuery(notice, u"Извещение"_qs, head);
    QStringList heads;
    for (const TVar &v : head)
        heads.append(v.Values.join(u'/'));
    EXPECT_EQ(heads, QStringList({u"ТВР.17-2027"_qs, u"05.01.2027"_qs, u"ИЗД.1"_qs, u"Насос"_qs, u"Замена вала"_qs, u"1"_qs}));
    TVarList signers = vars({u"Роль"_qs, u"Фамилия"_qs});
    AnswerNoticeQuery(notice, u"Подписи"_qs, signers);
    EXPECT_EQ(signers[0].Values, NoticeSignerRoles());
    // Two signers were given for five roles. The rest are answered with empty texts, not left out,
    // so that both columns keep the same length and each role is still printed.
    EXPECT_EQ(signers[1].Values, QStringList({u"Смирнова Е. Н."_qs, u"Петров А. А."_qs, QString(), QString(), QString()}));

    if (QStandardPaths::findExecutable(u"pdftotext"_qs).isEmpty())
        GTEST_SKIP() << "pdftotext not installed";
    const QString templatePath = ComparePrintTemplatePath(kChangeNoticeTemplateName);
    ASSERT_FALSE(templatePath.isEmpty());
    // canonicalFilePath resolves links and "..", so the two paths are compared as files and not by
    // how they are spelled.
    EXPECT_EQ(QFileInfo(templatePath).canonicalFilePath(),
              QFileInfo(QDir(ShippedTemplatesFolder()).filePath(kChangeNoticeTemplateName)).canonicalFilePath());
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"notice.pdf"_qs);
    TDoc doc;
    // The lambda holds its own copy of the notice, so the document does not depend on the local
    // variable while it prints.
    SetupNoticeDoc(doc, templatePath, connectionString(), [notice] { return notice; });
    const TDocResult r = writePdf(doc, pdf);
    ASSERT_TRUE(r) << r.message.toStdString();
    keep(pdf, u"notice.pdf"_qs);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(u"ИЗВЕЩЕНИЕ ОБ ИЗМЕНЕНИИ"_qs)) << text.toStdString();
    EXPECT_TRUE(hasLine(text, {u"Извещение"_qs, u"ТВР.17-2027"_qs, u"Дата выпуска"_qs, u"05.01.2027"_qs}))
        << text.toStdString();
    EXPECT_TRUE(hasLine(text, {u"Обозначение"_qs, u"ИЗД.1"_qs, u"Наименование"_qs, u"Насос"_qs})) << text.toStdString();
    EXPECT_TRUE(hasLine(text, {u"Причина"_qs, u"Замена вала"_qs})) << text.toStdString();
    EXPECT_TRUE(hasLine(text, {u"1"_qs, u"ИЗД.1 Насос"_qs, u"Д-2"_qs, u"Кольцо"_qs, u"4"_qs, u"исключено"_qs}))
        << text.toStdString();
    // The words stop at "поз." because hasLine sees one text line only; the rest of a long cell
    // may wrap onto the next.
    EXPECT_TRUE(hasLine(text, {u"2"_qs, u"СБ.1 Корпус"_qs, u"Д-1"_qs, u"Вал шлицевой"_qs, u"2, зона А1, поз."_qs,
                               u"5, зона Б2, поз."_qs}))
        << text.toStdString();
    // The unit named once for its two lines (a repeat is left blank).
    EXPECT_TRUE(hasLine(text, {u"3"_qs, u"Болт М6"_qs, u"—"_qs, u"8"_qs})) << text.toStdString();
    // notice.Lines carries the unit on both of its lines, as checked above; the repeat is dropped
    // only in print.
    EXPECT_EQ(text.count(u"СБ.1 Корпус"_qs), 1) << text.toStdString();
    EXPECT_TRUE(hasLine(text, {u"Разработал"_qs, u"Смирнова Е. Н."_qs})) << text.toStdString();
    EXPECT_TRUE(hasLine(text, {u"Проверил"_qs, u"Петров А. А."_qs})) << text.toStdString();
    EXPECT_TRUE(hasLine(text, {u"Утв."_qs})) << text.toStdString();
}

TEST_P(ComparePrintTest, TheComparisonPrintsItsChangedRowsAndTotals)
{
    TComparePrint print;
    print.Comparison = comparison();
    print.BeforeText = u"ИЗД.1 Насос, версия «Выпуск 1»"_qs;
    print.AfterText = u"ИЗД.1 Насос, сейчас"_qs;
    print.Date = QDate(2027, 1, 5);
    TVarList totals = vars({u"Обозначение"_qs, u"Наименование"_qs, u"Было всего"_qs, u"Стало всего"_qs, u"Разница"_qs});
    AnswerCompareQuery(print, u"Итоги"_qs, totals);
    // Only items whose total differs are listed: the unit, one before and one after, is absent.
    // The order is not that of the changed rows, where the ring comes first.
    EXPECT_EQ(totals[1].Values, QStringList({u"Вал шлицевой"_qs, u"Болт М6"_qs, u"Кольцо"_qs}));
    // Is minus was, with the sign written out: 5 - 2 = +3, 8 - 0 = +8, 0 - 4 = -4.
    EXPECT_EQ(totals[4].Values, QStringList({u"+3"_qs, u"+8"_qs, u"-4"_qs}));
    TVarList rows = vars(CompareColumnTitles());
    AnswerCompareQuery(print, u"Различия"_qs, rows);
    // The shaft's position is 3 on both sides, yet the expected text names zone and position
    // together once the zone differs.
    EXPECT_EQ(rows[3].Values, QStringList({u"удалено"_qs, u"количество, зона, позиция, тексты"_qs, u"добавлено"_qs}));

    if (QStandardPaths::findExecutable(u"pdftotext"_qs).isEmpty())
        GTEST_SKIP() << "pdftotext not installed";
    QTemporaryDir dir;
    const QString pdf = dir.filePath(u"compare.pdf"_qs);
    TDoc doc;
    SetupCompareDoc(doc, ComparePrintTemplatePath(kCompareTemplateName), connectionString(), [print] { return print; });
    TDocResult r = writePdf(doc, pdf);
    ASSERT_TRUE(r) << r.message.toStdString();
    keep(pdf, u"compare.pdf"_qs);
    QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(u"СРАВНЕНИЕ СТРУКТУР"_qs)) << text.toStdString();
    EXPECT_TRUE(hasLine(text, {u"Было:"_qs, u"ИЗД.1 Насос, версия «Выпуск 1»"_qs})) << text.toStdString();
    EXPECT_TRUE(hasLine(text, {u"Изменённых строк: 3."_qs})) << text.toStdString();
    EXPECT_TRUE(hasLine(text, {u"ИЗД.1 Насос"_qs, u"Д-2"_qs, u"Кольцо"_qs, u"удалено"_qs, u"4"_qs, u"-4"_qs}))
        << text.toStdString();
    EXPECT_TRUE(hasLine(text, {u"Болт М6"_qs, u"добавлено"_qs, u"8"_qs, u"8"_qs})) << text.toStdString();
    EXPECT_TRUE(hasLine(text, {u"Д-1"_qs, u"Вал шлицевой"_qs, u"2"_qs, u"5"_qs, u"+3"_qs})) << text.toStdString();
    // The 0 between 4 and -4 singles out the totals line.
    EXPECT_TRUE(hasLine(text, {u"Кольцо"_qs, u"4"_qs, u"0"_qs, u"-4"_qs})) << text.toStdString();

    // Nothing changed: said so, and no rows.
    print.Comparison = CompareStructures(ReadStructureNow(db().connection(), TItemKind::Izdelie, product),
                                         ReadStructureNow(db().connection(), TItemKind::Izdelie, product));
    // The document has to be set up again: the earlier lambda holds a copy of print taken before
    // Comparison was replaced, and would print the old differences.
    SetupCompareDoc(doc, ComparePrintTemplatePath(kCompareTemplateName), connectionString(), [print] { return print; });
    r = writePdf(doc, pdf);
    ASSERT_TRUE(r) << r.message.toStdString();
    text = pdfText(pdf);
    EXPECT_TRUE(text.contains(u"Различий нет."_qs)) << text.toStdString();
    // The headings still name "ИЗД.1 Насос", so the shaft's name is looked for instead: it could
    // only come from a row.
    EXPECT_FALSE(text.contains(u"Вал"_qs)) << text.toStdString();
}

// Cells are zone, position, cipher, name and quantity. Section headings are rows too, with an
// empty cipher, position 0 and quantity 0.
QStringList specLines(const TSpecification &spec)
{
    QStringList out;
    for (const TSpecificationEntry &row : spec.Rows())
        out.append(QStringLiteral("%1|%2|%3|%4|%5").arg(row.Node.Zone, QString::number(row.Node.Position), row.Node.Cipher,
                                                        row.Node.Name, QString::number(row.Node.Quantity)));
    return out;
}

QStringList summaryLines(const QList<TSummaryRow> &rows)
{
    QStringList out;
    for (const TSummaryRow &row : rows)
        out.append(row.Cipher + u'|' + row.Named + u'|' + QString::number(row.Quantity));
    return out;
}

TEST_P(ComparePrintTest, AVersionPrintsTheSpecificationAndSummaryTheStructureHadThen)
{
    const TPastStructure stored = ReadFixedVersion(db().connection(), version);
    TSpecification spec;
    AssemblePastSpecification(stored, spec);
    EXPECT_EQ(spec.Cipher, u"ИЗД.1"_qs);
    // The specification lists only what stands directly in the product, so the shaft inside the
    // unit is absent here. The summary below goes through all levels and has it as 1 unit × 2 = 2.
    EXPECT_EQ(specLines(spec), QStringList({u"|0||Сборочные единицы|0"_qs, u"|0|СБ.1|Корпус|1"_qs,
                                            u"|0||Детали|0"_qs, u"|0|Д-2|Кольцо|4"_qs}))
        << specLines(spec).join(u"\n"_qs).toStdString();
    EXPECT_EQ(summaryLines(PastSummaryPrint(stored, u"ИЗД.1 Насос"_qs).Rows),
              QStringList({u"СБ.1|Корпус|1"_qs, u"Д-1|Вал|2"_qs, u"Д-2|Кольцо|4"_qs}));

    // The structure now, printed this way, is what the live printing gives,
    // unit and product alike.
    const TProgramSession program(connectionString());
    const int unit = db().intValue(u"SELECT id FROM CE WHERE cipher = 'СБ.1'"_qs);
    // The shaft gets position 7 and the bolt position 2, so that ordering by position across
    // sections would put the bolt first, which the last check would notice.
    db().exec(u"UPDATE CE_Detailes_tree SET position = 7 WHERE id_parent = %1"_qs.arg(unit));
    db().exec(u"UPDATE CE_Standartes_tree SET position = 2, zone = 'В1' WHERE id_parent = %1"_qs.arg(unit));
    for (const auto &[kind, id] : {std::pair{TItemKind::Izdelie, product}, std::pair{TItemKind::CE, unit}}) {
        const TPastStructure now = ReadStructureNow(db().connection(), kind, id);
        TSpecification live;
        // Items.front() is the owner itself, so its cipher and name head the live specification as
        // well.
        AssembleSpecification(now.Items.front().Cipher(), now.Items.front().Named(), ReadSpecSections(kind, id), live);
        TSpecification past;
        AssemblePastSpecification(now, past);
        EXPECT_EQ(specLines(past), specLines(live)) << specLines(past).join(u"\n"_qs).toStdString();
        EXPECT_EQ(summaryLines(PastSummaryPrint(now, QString()).Rows),
                  summaryLines(BuildSummaryStatement(db().connection(), kind, id).Rows));
    }
    TSpecification unitSpec;
    AssemblePastSpecification(ReadStructureNow(db().connection(), TItemKind::CE, unit), unitSpec);
    // The shaft at 7 comes before the bolt at 2 because sections come first and positions count
    // only within one.
    EXPECT_EQ(specLines(unitSpec), QStringList({u"|0||Детали|0"_qs, u"Б2|7|Д-1|Вал шлицевой|5"_qs,
                                                u"|0||Стандартные детали|0"_qs, u"В1|2||Болт М6|8"_qs}))
        << specLines(unitSpec).join(u"\n"_qs).toStdString();
}

TAVREL_DB_TEST_SUITE(ComparePrintTest);

} // namespace
