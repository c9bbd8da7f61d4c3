// Structures to and from spreadsheets on the real drivers: the CSV records,
// the exact round trip (CSV and XLSX) of the demo products and of a
// hand-made structure with a shared unit, zero quantities and awkward texts,
// the preview of an import over an existing structure, every refusal with
// its line and nothing written, and a foreign table's columns mapped.

#include "modeltest.h"

#include "exchange/csvtable.h"
#include "exchange/importmappingstore.h"
#include "exchange/sheetfiles.h"
#include "exchange/structureexport.h"
#include "exchange/structureimport.h"

#include "model/columnlimits.h"
#include "model/linkrowwriter.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

// Failure messages show texts as texts.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

using K = TItemKind;

// Texts that a spreadsheet file must carry unchanged.
const QStringList kAwkwardTexts{
    QStringLiteral("Вал ступенчатый"),
    QStringLiteral("Болт М6×20; ГОСТ 7798-70, кл. 5.8"),
    QStringLiteral("Стенд \"Большой\""),
    QStringLiteral("\"в кавычках\""),
    QStringLiteral("первая строка\nвторая строка"),
    QStringLiteral("строка\r\nс CR LF"),
    QStringLiteral("  пробелы по краям  "),
    QStringLiteral("табуляция\tвнутри"),
    QStringLiteral("вне BMP: 😀 𝄞"),
    QString(),
};

// Writes a table with each separator, reads it back without saying which was used, and compares
// the cells and the line numbers.
TEST(CsvTableTest, RecordsReadBackAsWrittenWithEverySeparator)
{
    for (QChar separator : CsvSeparators()) {
        QString text = CsvRecord({QStringLiteral("Первый"), QStringLiteral("Второй")}, separator);
        // The second cell keeps the record of the empty text from being a blank line: with a
        // semicolon it is written as ";x".
        for (const QString &awkward : kAwkwardTexts)
            text += CsvRecord({awkward, QStringLiteral("x")}, separator);
        QChar used;
        // The UTF-8 byte order mark in front must be dropped; otherwise it would stick to the
        // first heading and the comparison of the header would fail.
        const TSheetTable table = ReadCsvTable(QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8(), &used);
        EXPECT_EQ(used, separator);
        EXPECT_EQ(table.Header, (QStringList{QStringLiteral("Первый"), QStringLiteral("Второй")}));
        ASSERT_EQ(table.Rows.size(), kAwkwardTexts.size()) << "separator " << int(separator.unicode());
        // Lines count from 1 and the header takes the first, so data begins at 2.
        int line = 2;
        for (qsizetype i = 0; i < kAwkwardTexts.size(); ++i) {
            EXPECT_EQ(table.Rows[i].Cells, (QStringList{kAwkwardTexts[i], QStringLiteral("x")}));
            EXPECT_EQ(table.Rows[i].Line, line);
            line += int(kAwkwardTexts[i].count(u'\n')) + 1;
        }
    }
}

// An unclosed quote is reported at the line where it opens, 2 here, although the reader finds out
// at the end of the file. The encoding error concerns the whole file and carries no line.
TEST(CsvTableTest, BrokenFilesAreRefusedNamingTheLine)
{
    const struct
    {
        const char *data;
        const char *message;
    } cases[] = {
        {"a;b\r\n1;\"open\r\n2;3\r\n", "Строка 2: кавычка не закрыта до конца файла"},
        {"a;b\r\n1;2\r\n3;x\"y\r\n", "Строка 3: кавычка внутри поля без кавычек"},
        {"a;b\r\n\"q\"z;1\r\n", "Строка 2: после закрывающей кавычки поле продолжается"},
        {"a;b\r\n\xff\xfe;1\r\n", "Файл не в кодировке UTF-8"},
    };
    for (const auto &c : cases) {
        try {
            ReadCsvTable(QByteArray(c.data));
            // Reached only when nothing was thrown; without it a broken file that is accepted
            // would pass unnoticed.
            ADD_FAILURE() << c.data;
        } catch (const ETableFileError &error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(c.message));
        }
    }
}

TEST(ImportMappingTest, ForeignHeadingsMapByShortFormsAndByPairs)
{
    // The second heading has capitals and outer blanks, to show that neither hinders the match.
    // The last two columns have headings that are not recognised, so five of the seven are mapped.
    const QStringList header{QStringLiteral("Поз."), QStringLiteral(" ШИФР "), QStringLiteral("Наименование"),
                             QStringLiteral("Кол-во"), QStringLiteral("Тип"), QStringLiteral("Артикул"),
                             QStringLiteral("Цена")};
    const TImportMapping found = MappingFromHeader(header);
    using F = TExchangeField;
    EXPECT_EQ(found.Column(F::Position), 0);
    EXPECT_EQ(found.Column(F::Cipher), 1);
    EXPECT_EQ(found.Column(F::Named), 2);
    EXPECT_EQ(found.Column(F::Num), 3);
    EXPECT_EQ(found.Column(F::Kind), 4);
    EXPECT_EQ(found.Columns.size(), 5);
    // Of the four pairs two are kept. One names a column the header does not have and another a
    // field that does not exist; both are left out without an error.
    const TImportMapping given =
        MappingFromPairs(header, {QStringLiteral("артикул=Обозначение"), QStringLiteral("Цена=Примечание"),
                                  QStringLiteral("Нет такого=Зона"), QStringLiteral("Тип=нет поля")});
    EXPECT_EQ(given.Column(F::Cipher), 5);
    EXPECT_EQ(given.Column(F::Description), 6);
    EXPECT_EQ(given.Columns.size(), 2);
    // A mapping turned into pairs and back must be equal, so the text form loses nothing for this
    // header.
    EXPECT_EQ(MappingFromPairs(header, MappingPairs(header, found)), found);
}

// ---- on the databases ----------------------------------------------------------

QList<QStringList> cells(const QList<TTableRow> &rows)
{
    QList<QStringList> out;
    for (const TTableRow &row : rows) {
        QStringList c = row.Cells;
        // A row read from a file may have fewer cells than there are columns, while an exported
        // row has them all. Padding with empty cells makes the two comparable.
        while (c.size() < ExchangeColumns().size())
            c.append(QString());
        out.append(c);
    }
    return out;
}

// Holds the steps the tests combine: export, a trip through a file, a plan made from CSV text, and
// a snapshot of the tables. It defines no tests itself; the fixtures derived from it supply the
// data.
class ExchangeTest : public ModelDbTest
{
protected:
    enum class TFormat { Csv, Xlsx };

    TStructureExport exportOf(TODBCConnection &connection, K kind, int id)
    {
        return ReadStructureExport(connection, kind, id);
    }
    // The structure sheet written as the format and read back as a table.
    TSheetTable throughFile(const TStructureExport &exported, TFormat format)
    {
        if (format == TFormat::Csv)
            return ReadCsvTable(CsvSheetBytes(exported.Structure, u';'));
        const QString path = m_folder.filePath(QStringLiteral("s.xlsx"));
        // The structure sheet goes first, because the table read back on the next line is compared
        // with the structure and not with the summary.
        WriteXlsxBook(path, {&exported.Structure, &exported.Summary});
        return ReadXlsxTable(path);
    }
    TImportPlan plan(const QString &csv, std::optional<std::pair<K, int>> into = std::nullopt)
    {
        const TSheetTable table = ReadCsvTable(csv.toUtf8());
        // Only plans, writing nothing; ApplyImport does the writing. The unit given in into serves
        // tables that have no level column.
        return PlanImport(db().connection(), table, MappingFromHeader(table.Header), into);
    }
    static QString header() { return ExchangeTitles().join(u';') + QStringLiteral("\r\n"); }
    // A row of the export's columns from "field=value" pairs.
    static QString row(std::initializer_list<std::pair<TExchangeField, const char *>> values)
    {
        // A field's numeric value is used as its column index, so the order of TExchangeField has
        // to match ExchangeColumns(). Fields not given stay empty.
        QStringList c(ExchangeColumns().size());
        for (const auto &[field, value] : values)
            c[int(field)] = QString::fromUtf8(value);
        return CsvRecord(c, u';');
    }
    // Every row of every item and link table and of Peoples, as text.
    QStringList everything()
    {
        // Sorting by id makes two snapshots comparable as lists. The journal is not among these
        // tables, so a test that cares about it has to count its rows separately.
        QStringList out;
        QStringList tables = Schema::LinkTableNames();
        for (K kind : Schema::AllKinds())
            tables.append(Schema::TableName(kind));
        tables.append(QStringLiteral("Peoples"));
        for (const QString &table : tables)
            for (const QStringList &r : db().rows(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" ORDER BY id")))
                out.append(table + u' ' + r.join(u'|'));
        return out;
    }
    // Exports, passes the structure through a file, imports it into a new database of the same
    // backend and exports again. The assertions leave only this function, so a caller's loop goes
    // on to its next case.
    void roundTrip(K kind, int id, TFormat format)
    {
        const TStructureExport source = exportOf(db().connection(), kind, id);
        ASSERT_TRUE(source.OwnerFound);
        const TSheetTable table = throughFile(source, format);
        // Compared before the import, so that a loss in the file format is told apart from a loss
        // in the import.
        EXPECT_EQ(cells(table.Rows), source.Structure.Rows);
        TTestDatabase target(backend());
        TTestSession into(target.connectionString());
        const TImportPlan plan = PlanImport(into.connection(), table, MappingFromHeader(table.Header));
        // ApplyImport throws on a plan with errors, so stopping here shows the first error's text
        // instead.
        ASSERT_TRUE(plan.Errors.isEmpty()) << plan.Errors.front().Text().toStdString();
        ApplyImport(target.connectionString(), plan);
        // Ids may differ between the databases, so the owner is found again by its cipher, which
        // is column 3 of the first structure row.
        const int owner = into.intValue(QStringLiteral("SELECT id FROM %1 WHERE cipher = %2")
                                            .arg(Schema::TableName(kind), SqlQuotedText(source.Structure.Rows[0][3])));
        const TStructureExport back = exportOf(into.connection(), kind, owner);
        EXPECT_EQ(back.Structure.Rows, source.Structure.Rows);
        EXPECT_EQ(back.Summary.Rows, source.Summary.Rows);
        // Only the number of rows is compared for the statement; the quantities are covered by the
        // summary sheet above.
        EXPECT_EQ(BuildSummaryStatement(into.connection(), kind, owner).Rows.size(),
                  BuildSummaryStatement(db().connection(), kind, id).Rows.size());
    }
    // Doubles single quotes, the SQL way to write a quote inside a literal.
    static QString SqlQuotedText(const QString &text) { return u'\'' + QString(text).replace(u'\'', QStringLiteral("''")) + u'\''; }

    QTemporaryDir m_folder;
};

class ExchangeDemoTest : public ExchangeTest
{
protected:
    TTestContent content() const override { return TTestContent::Demo; }
};

TEST_P(ExchangeDemoTest, EveryDemoProductComesBackTheSameThroughCsvAndXlsx)
{
    const QList<QStringList> products = db().rows(QStringLiteral("SELECT id FROM Izdelie ORDER BY id"));
    // Without products the loop would check nothing and the test would pass.
    ASSERT_FALSE(products.isEmpty());
    for (const QStringList &product : products)
        for (TFormat format : {TFormat::Csv, TFormat::Xlsx}) {
            SCOPED_TRACE(product[0].toStdString() + (format == TFormat::Csv ? " csv" : " xlsx"));
            roundTrip(K::Izdelie, product[0].toInt(), format);
        }
}

// The hand-made structure (quantity, zone, position in brackets):
//   P ─2→ A [А1, 3], P ─1→ B, P ─1→ Doc
//   B ─0→ A (the shared unit again, zero), B ─0→ M, B ─1→ Sh
//   A ─4→ D [—, 7], A ─8→ S
class ExchangeStructureTest : public ExchangeTest
{
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        // The base may have skipped or failed, and returning from its SetUp does not end this one.
        if (IsSkipped() || HasFatalFailure())
            return;
        db().exec(QStringLiteral("INSERT INTO Peoples (f_name, l_name, s_name, logname) VALUES ('Иванов', 'Иван', 'Иванович', 'ivanov')"));
        // Kept because the person's id depends on what the new database already holds: the person
        // shown as "—" is there beforehand.
        ivanov = db().intValue(QStringLiteral("SELECT Max(id) FROM Peoples"));
        P = addItem("Izdelie", "ИЗД-1", "Стенд \"Большой\"; вариант 2");
        A = addItem("CE", "СБ-1", "Узел общий");
        B = addItem("CE", "СБ-2", "Рама, сварная");
        D = addItem("Detailes", "Д-1", "Вал");
        // No cipher: the standard part and the material are recognised by their names, as the
        // import's refusals for these kinds also require.
        S = addItem("Standartes", "", "Болт М6×20 ГОСТ 7798-70");
        M = addItem("Materiales", "", "Лист 2 ГОСТ 19903");
        Doc = addItem("Documents", "ИЗД-1СБ", "Сборочный чертеж");
        Sh = addItem("Shoping", "АИР-80", "Двигатель 'АИР'");
        // Fills the owner's fields with values that are easily lost: a line break, a leap day, a
        // path with a blank, and three sorts of person reference, namely a real one, id 1 and 0.
        // The date uses the ODBC escape, which each driver translates for its database.
        db().exec(QStringLiteral("UPDATE Izdelie SET description = 'строка 1\nстрока 2', format = 'А1', pages = 3, "
                                 "fdate = {d '2024-02-29'}, FileName = '/home/user/чертежи/изд 1.pdf', author = %1, "
                                 "auditor = 1, checker = %1, supervisor = 0, isClosed = 1 WHERE id = %2")
                      .arg(ivanov)
                      .arg(P));
        db().exec(QStringLiteral("UPDATE Standartes SET description = 'кл. 5.8; цинк', author = %1 WHERE id = %2").arg(ivanov).arg(S));
        addLink("Izdelie_CE_tree", P, A, 2, "А1", 3);
        addLink("Izdelie_CE_tree", P, B, 1);
        addLink("Izdelie_Documents_tree", P, Doc, 1);
        // Closes the second way to the shared unit with a quantity of zero. It also makes СБ-2
        // contain СБ-1, on which the test of a unit entering itself depends.
        addLink("CE_CE_tree", B, A, 0);
        addLink("CE_Materiales_tree", B, M, 0);
        addLink("CE_Shoping_tree", B, Sh, 1);
        addLink("CE_Detailes_tree", A, D, 4, "", 7);
        addLink("CE_Standartes_tree", A, S, 8);
    }
    int addItem(const char *table, const char *cipher, const char *named)
    {
        // Quotes are doubled before the text reaches the statement, so that 'АИР' in a name stays
        // part of the literal.
        return ModelDbTest::addItem(QString::fromUtf8(table), QString(QString::fromUtf8(cipher)).replace(u'\'', QStringLiteral("''")),
                                    QString(QString::fromUtf8(named)).replace(u'\'', QStringLiteral("''")));
    }
    void addLink(const char *table, int parent, int child, int num, const char *zone = "", int position = 0)
    {
        const int id = ModelDbTest::addLink(QString::fromLatin1(table), parent, child, num);
        // The base's addLink takes no zone or position, so they are set afterwards on the row
        // whose id it returned.
        db().exec(QStringLiteral("UPDATE %1 SET zone = '%2', position = %3 WHERE id = %4")
                      .arg(QLatin1String(table), QString::fromUtf8(zone))
                      .arg(position)
                      .arg(id));
    }
    int ivanov = 0, P = 0, A = 0, B = 0, D = 0, S = 0, M = 0, Doc = 0, Sh = 0;
};

TEST_P(ExchangeStructureTest, TheSharedUnitIsWrittenOnceAndReferredToByItsRow)
{
    const TStructureExport e = exportOf(db().connection(), K::Izdelie, P);
    QStringList lines;
    // Picks level, path, cipher, name, quantity, total, zone, position and the note; the kind,
    // column 2, is left out.
    for (const QStringList &r : e.Structure.Rows)
        lines.append(QStringList{r[0], r[1], r[3], r[4], r[5], r[6], r[7], r[8], r[19]}.join(u'|'));
    // Unit A totals 2 + 0 = 2. Below it the zero link still counts as one, which gives Д-1 (2 + 1)
    // × 4 = 12 and the bolt (2 + 1) × 8 = 24. The note points to sheet row 3: the header is row 1,
    // the owner row 2, and the unit's first appearance comes next. Its contents are not repeated
    // there.
    EXPECT_EQ(lines, (QStringList{
                         QStringLiteral("0|ИЗД-1|ИЗД-1|Стенд \"Большой\"; вариант 2|||||"),
                         QStringLiteral("1|ИЗД-1 / СБ-1|СБ-1|Узел общий|2|2|А1|3|"),
                         QStringLiteral("2|ИЗД-1 / СБ-1 / Д-1|Д-1|Вал|4|12||7|"),
                         QStringLiteral("2|ИЗД-1 / СБ-1 / Болт М6×20 ГОСТ 7798-70||Болт М6×20 ГОСТ 7798-70|8|24||0|"),
                         QStringLiteral("1|ИЗД-1 / СБ-2|СБ-2|Рама, сварная|1|1||0|"),
                         QStringLiteral("2|ИЗД-1 / СБ-2 / СБ-1|СБ-1|Узел общий|0|2||0|см. строку 3"),
                         QStringLiteral("2|ИЗД-1 / СБ-2 / Лист 2 ГОСТ 19903||Лист 2 ГОСТ 19903|0|0||0|"),
                         QStringLiteral("2|ИЗД-1 / СБ-2 / АИР-80|АИР-80|Двигатель 'АИР'|1|1||0|"),
                         QStringLiteral("1|ИЗД-1 / ИЗД-1СБ|ИЗД-1СБ|Сборочный чертеж|1|1||0|"),
                     }));
    const QStringList &owner = e.Structure.Rows[0];
    EXPECT_EQ(owner[int(TExchangeField::Fdate)], QStringLiteral("29.02.2024"));
    EXPECT_EQ(owner[int(TExchangeField::Author)], QStringLiteral("Иванов Иван Иванович"));
    // Id 1 is a real row whose name is a dash, while 0 refers to nobody and gives an empty cell.
    // The two must stay distinct to survive a round trip.
    EXPECT_EQ(owner[int(TExchangeField::Auditor)], QStringLiteral("—"));
    EXPECT_EQ(owner[int(TExchangeField::Supervisor)], QString());
}

TEST_P(ExchangeStructureTest, TheHandMadeStructureComesBackTheSameThroughCsvAndXlsx)
{
    for (TFormat format : {TFormat::Csv, TFormat::Xlsx}) {
        SCOPED_TRACE(format == TFormat::Csv ? "csv" : "xlsx");
        roundTrip(K::Izdelie, P, format);
    }
    // And the texts themselves, on the database imported into.
    const TStructureExport source = exportOf(db().connection(), K::Izdelie, P);
    TTestDatabase target(backend());
    TTestSession into(target.connectionString());
    // Uses a comma, while the round trip above writes semicolons, so texts containing commas, such
    // as "Рама, сварная", have to be quoted.
    const TSheetTable table = ReadCsvTable(CsvSheetBytes(source.Structure, u','));
    ApplyImport(target.connectionString(), PlanImport(into.connection(), table, MappingFromHeader(table.Header)));
    EXPECT_EQ(into.rows(QStringLiteral("SELECT named, description, format, pages, FileName, isClosed FROM Izdelie")),
              (QList<QStringList>{{QStringLiteral("Стенд \"Большой\"; вариант 2"), QStringLiteral("строка 1\nстрока 2"),
                                   QStringLiteral("А1"), QStringLiteral("3"), QStringLiteral("/home/user/чертежи/изд 1.pdf"),
                                   QStringLiteral("1")}}));
    EXPECT_EQ(into.value(QStringLiteral("SELECT description FROM Standartes")), QStringLiteral("кл. 5.8; цинк"));
    // Goes through the join because the person's id in the new database need not be the old one.
    EXPECT_EQ(into.value(QStringLiteral("SELECT P.f_name FROM Izdelie I, Peoples P WHERE P.id = I.author")),
              QStringLiteral("Иванов"));
    EXPECT_EQ(into.intValue(QStringLiteral("SELECT COUNT(*) FROM Peoples")), 2); // "—" and Иванов
    // The shared unit appears twice in the sheet but must become one item, next to СБ-2.
    EXPECT_EQ(into.intValue(QStringLiteral("SELECT COUNT(*) FROM CE")), 2);
    EXPECT_EQ(into.intValue(QStringLiteral("SELECT COUNT(*) FROM Documents")), 1); // no drawing of its own
    EXPECT_EQ(into.intValue(QStringLiteral("SELECT COUNT(*) FROM tavrel_journal")), 1 + 8 + 8); // Иванов, the items, the links
}

// Reads the workbook with a separate library, so an error that the project's own writer and reader
// share cannot hide.
TEST_P(ExchangeStructureTest, XlsxCellsReadBackByOpenpyxl)
{
    const QString python = QStringLiteral("/usr/bin/python3");
    // Any result but 0 skips the test, including the negative codes QProcess gives when the
    // interpreter cannot be started.
    if (QProcess::execute(python, {QStringLiteral("-c"), QStringLiteral("import openpyxl")}) != 0)
        GTEST_SKIP() << "python3-openpyxl is not installed";
    const TStructureExport e = exportOf(db().connection(), K::Izdelie, P);
    const QString path = m_folder.filePath(QStringLiteral("Состав.xlsx"));
    WriteXlsxBook(path, {&e.Structure, &e.Summary});
    QProcess reader;
    // Cell E3 is the name in the first row below the owner, at level 1, hence the indent of 1
    // expected further down. Empty cells become empty texts and whole floating-point numbers lose
    // their fraction, so they compare equal to the exported strings.
    reader.start(python, {QStringLiteral("-c"), QStringLiteral(R"(
import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
out = {"sheets": book.sheetnames, "frozen": book.worksheets[0].freeze_panes,
       "indent": book.worksheets[0]["E3"].alignment.indent, "rows": []}
for sheet in book.worksheets:
    out["rows"].append([["" if v is None else (str(v) if not isinstance(v, float) or not v.is_integer() else str(int(v)))
                         for v in row] for row in sheet.iter_rows(values_only=True)])
print(json.dumps(out))
)"), path});
    // Gives the script 30 seconds; it also returns false if the process did not start.
    ASSERT_TRUE(reader.waitForFinished(30000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const QJsonObject read = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
    EXPECT_EQ(read[u"sheets"].toArray(), (QJsonArray{QStringLiteral("Состав"), QStringLiteral("Сводная ведомость")}));
    // Freezing at A2 keeps row 1, the header, in view while the sheet is scrolled.
    EXPECT_EQ(read[u"frozen"].toString(), QStringLiteral("A2"));
    EXPECT_EQ(read[u"indent"].toDouble(), 1.0);
    const QList<const TExportSheet *> sheets{&e.Structure, &e.Summary};
    for (qsizetype s = 0; s < 2; ++s) {
        QList<QStringList> rows;
        for (const QJsonValue &r : read[u"rows"].toArray()[s].toArray()) {
            QStringList texts;
            for (const QJsonValue &v : r.toArray())
                texts.append(v.toString());
            rows.append(texts);
        }
        // The library returns the header as an ordinary first row, so it is put in front of the
        // expected rows.
        QList<QStringList> expected{sheets[s]->Header};
        expected += sheets[s]->Rows;
        EXPECT_EQ(rows, expected) << "sheet " << s;
    }
}

TEST_P(ExchangeStructureTest, ThePreviewOverTheStructureShowsWhatEachRowDoes)
{
    using F = TExchangeField;
    // The spellings vary on purpose: " сб-1 " and "Д - 1" must find СБ-1 and Д-1, and the kind may
    // also be given as the table's name. Existing items carry no name here, while the new Д-9 has
    // to bring one.
    const QString csv = header() + row({{F::Level, "0"}, {F::Kind, "изделие"}, {F::Cipher, "ИЗД-1"}})
                        + row({{F::Level, "1"}, {F::Kind, "сборочная единица"}, {F::Cipher, " сб-1 "}, {F::Num, "2"},
                               {F::Zone, "А1"}, {F::Position, "3"}})
                        + row({{F::Level, "2"}, {F::Kind, "Detailes"}, {F::Cipher, "Д - 1"}, {F::Num, "5"}, {F::Position, "7"}})
                        + row({{F::Level, "2"}, {F::Kind, "деталь"}, {F::Cipher, "Д-9"}, {F::Named, "Ось"}, {F::Num, "1"}})
                        + row({{F::Level, "1"}, {F::Kind, "деталь"}, {F::Cipher, "Д-1"}, {F::Num, "3"}});
    const TImportPlan p = plan(csv);
    ASSERT_TRUE(p.Errors.isEmpty()) << p.Errors.front().Text().toStdString();
    QStringList seen;
    for (const TImportLine &l : p.Lines)
        seen.append(QString::number(l.Line) + u' ' + l.Text);
    // Numbers are lines of the file, so the owner is on 2. Д-1 occurs twice with different
    // results: its link under СБ-1 exists and changes from 4 to 5, while directly under the
    // product it is new.
    EXPECT_EQ(seen, (QStringList{
                        QStringLiteral("2 есть в базе"),
                        QStringLiteral("3 есть в базе; связь без изменений"),
                        QStringLiteral("4 есть в базе; связь изменится: количество 4 → 5"),
                        QStringLiteral("5 новая ДСЕ; новая связь"),
                        QStringLiteral("6 есть в базе; новая связь"),
                    }));
    // The owner has no link of its own, so the four rows below it give 2 + 1 + 1 links; the one
    // new item is Д-9.
    EXPECT_EQ(p.Summary(), QStringLiteral("новых ДСЕ: 1, новых связей: 2, изменённых связей: 1, без изменений: 1"));
    const QStringList before = everything();
    const TImportResult result = ApplyImport(connectionString(), p);
    EXPECT_EQ(result.ItemsWritten, 1);
    EXPECT_EQ(result.LinksWritten, 2);
    EXPECT_EQ(result.LinksChanged, 1);
    EXPECT_EQ(links(QStringLiteral("Izdelie_Detailes_tree")), (QStringList{QStringLiteral("%1>%2").arg(P).arg(D)}));
    // One row is expected, because СБ-1 is the only unit that holds Д-1.
    EXPECT_EQ(db().value(QStringLiteral("SELECT num FROM CE_Detailes_tree WHERE id_child = %1").arg(D)), QStringLiteral("5"));
    EXPECT_NE(everything(), before);
    // The same file again changes nothing more.
    EXPECT_EQ(plan(csv).Summary(), QStringLiteral("новых ДСЕ: 0, новых связей: 0, изменённых связей: 0, без изменений: 4"));
}

TEST_P(ExchangeStructureTest, EveryErrorIsRefusedWithItsLineAndNothingIsWritten)
{
    using F = TExchangeField;
    const QString top = row({{F::Level, "0"}, {F::Kind, "изделие"}, {F::Cipher, "ИЗД-1"}});
    // Each case holds one error, reported at the row that causes it. Of the two loops, СБ-1 → СБ-2
    // → СБ-1 closes through a link already in the database, while СБ-7 closes within the file, by
    // ciphers that differ in case. A material lacks its name where a detail lacks its cipher.
    const struct
    {
        QString rows;
        int line;
        const char *message;
    } cases[] = {
        {row({{F::Level, "1"}, {F::Kind, "деталь"}, {F::Named, "Без шифра"}}), 3, "нет обозначения"},
        {row({{F::Level, "1"}, {F::Kind, "материал"}, {F::Cipher, "М-1"}}), 3, "нет наименования"},
        {row({{F::Level, "1"}, {F::Kind, "деталь"}, {F::Cipher, "Д-5"}, {F::Num, "2,5"}}), 3,
         "количество «2,5» — не целое число"},
        {row({{F::Level, "1"}, {F::Kind, "деталь"}, {F::Cipher, "Д-5"}, {F::Num, "-1"}}), 3,
         "количество «-1» — не целое число"},
        {row({{F::Level, "1"}, {F::Kind, "деталь"}, {F::Cipher, "Д-5"}, {F::Position, "4а"}}), 3,
         "позиция «4а» — не целое число"},
        {row({{F::Level, "1"}, {F::Kind, "узел"}, {F::Cipher, "У-1"}}), 3, "неизвестный вид «узел»"},
        {row({{F::Level, "3"}, {F::Kind, "деталь"}, {F::Cipher, "Д-5"}}), 3, "уровень 3 после уровня 0: уровень пропущен"},
        {row({{F::Level, "1"}, {F::Kind, "деталь"}, {F::Cipher, "Д-1"}})
             + row({{F::Level, "2"}, {F::Kind, "деталь"}, {F::Cipher, "Д-5"}}),
         4, "деталь в строке 3 не может содержать ДСЕ"},
        {row({{F::Level, "1"}, {F::Kind, "сборочная единица"}, {F::Cipher, "СБ-1"}})
             + row({{F::Level, "2"}, {F::Kind, "сборочная единица"}, {F::Cipher, "СБ-2"}}),
         4, "сборочная единица вошла бы сама в себя: СБ-1 → СБ-2 → СБ-1"},
        {row({{F::Level, "1"}, {F::Kind, "сборочная единица"}, {F::Cipher, "СБ-7"}})
             + row({{F::Level, "2"}, {F::Kind, "сборочная единица"}, {F::Cipher, "сб-7"}}),
         4, "сборочная единица вошла бы сама в себя: СБ-7 → СБ-7"},
        {row({{F::Level, "1"}, {F::Kind, "изделие"}, {F::Cipher, "ИЗД-2"}}), 3, "изделие не входит в другие ДСЕ"},
        {row({{F::Level, "1"}, {F::Kind, "деталь"}, {F::Cipher, "Д-5"}, {F::Fdate, "31.02.2024"}}), 3,
         "дата выпуска «31.02.2024» — не дата дд.ММ.гггг"},
    };
    const QStringList before = everything();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        const TImportPlan p = plan(header() + top + c.rows);
        // Exactly one error is demanded, so a row that is refused must not lead to further
        // messages.
        ASSERT_EQ(p.Errors.size(), 1) << (p.Errors.isEmpty() ? std::string() : p.Errors.back().Text().toStdString());
        EXPECT_EQ(p.Errors.front().Line, c.line);
        EXPECT_EQ(p.Errors.front().Message, QString::fromUtf8(c.message));
        // A plan with errors must be refused when applied too, not merely shown as faulty in the
        // preview.
        EXPECT_THROW(ApplyImport(connectionString(), p), EImportRefused);
    }
    EXPECT_EQ(everything(), before);
}

TEST_P(ExchangeStructureTest, AFailureWhileWritingLeavesEveryTableAsItWas)
{
    using F = TExchangeField;
    const int limit = TextColumnLimit(db().connection(), QStringLiteral("Detailes"), QStringLiteral("named"));
    // Without a known width there is no way to build a value that is one too long.
    if (limit <= 0)
        GTEST_SKIP() << "the catalogue reports no width for Detailes.named";
    // One character over the limit. The letters are ASCII, so bytes and characters give the same
    // count.
    const QByteArray tooLong = QByteArray(limit + 1, 'x');
    const QString csv = header() + row({{F::Level, "0"}, {F::Kind, "изделие"}, {F::Cipher, "ИЗД-1"}})
                        + row({{F::Level, "1"}, {F::Kind, "деталь"}, {F::Cipher, "Д-7"}, {F::Named, "Новая"}})
                        + row({{F::Level, "1"}, {F::Kind, "деталь"}, {F::Cipher, "Д-8"}, {F::Named, tooLong.constData()}});
    const TImportPlan p = plan(csv);
    // The plan does not check widths, and the test needs that: the failure has to come from the
    // writing, after Д-7, which is valid, may already have been inserted.
    ASSERT_TRUE(p.Errors.isEmpty());
    const QStringList before = everything();
    // Counted separately because everything() leaves the journal out; a failed import must not
    // leave entries there either.
    const int journal = count(QStringLiteral("SELECT COUNT(*) FROM tavrel_journal"));
    EXPECT_THROW(ApplyImport(connectionString(), p), EValueTooLarge);
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tavrel_journal")), journal);
}

TEST_P(ExchangeStructureTest, ALinkAnotherSessionWroteAfterThePreviewRefusesTheWholeImport)
{
    using F = TExchangeField;
    const QString csv = header() + row({{F::Level, "0"}, {F::Kind, "изделие"}, {F::Cipher, "ИЗД-1"}})
                        + row({{F::Level, "1"}, {F::Kind, "деталь"}, {F::Cipher, "Д-7"}, {F::Named, "Новая"}})
                        + row({{F::Level, "1"}, {F::Kind, "деталь"}, {F::Cipher, "Д-1"}, {F::Num, "2"}});
    // At this moment the product has no direct link to Д-1, so the plan holds that link as new.
    const TImportPlan p = plan(csv);
    ASSERT_TRUE(p.Errors.isEmpty());
    ModelDbTest::addLink(QStringLiteral("Izdelie_Detailes_tree"), P, D, 5); // meanwhile, elsewhere
    // Taken after the other session's insert, so that its link belongs to the state that must
    // survive, while the new detail Д-7 must not appear.
    const QStringList before = everything();
    EXPECT_THROW(ApplyImport(connectionString(), p), ELinkRowChanged);
    EXPECT_EQ(everything(), before);
}

TEST_P(ExchangeStructureTest, AForeignListGoesIntoTheUnitNamedWithItsColumnsMapped)
{
    const QString csv = QStringLiteral("Поз.;Артикул;Наименование;Кол.;Тип;Цена\r\n"
                                       "1;Д-1;Вал;2;Деталь;100\r\n"
                                       "2;;Шайба 6 ГОСТ 11371;12;стандартная деталь;1\r\n");
    const TSheetTable table = ReadCsvTable(csv.toUtf8());
    // The heading "Артикул" is not recognised by itself, so this mapping has no cipher column
    // until the pair below supplies it.
    TImportMapping mapping = MappingFromHeader(table.Header);
    const TImportMapping pairs = MappingFromPairs(table.Header, {QStringLiteral("Артикул=Обозначение")});
    // Only the cipher is taken from the pairs; the columns found from the header stay as they are.
    mapping.Columns.insert(TExchangeField::Cipher, *pairs.Column(TExchangeField::Cipher));
    // Without a level column the rows need a unit to go into.
    const TImportPlan without = PlanImport(db().connection(), table, mapping);
    ASSERT_EQ(without.Errors.size(), 1);
    EXPECT_EQ(without.Errors.front().Text(), QStringLiteral("Без столбца «Уровень» нужен узел, в который импортировать"));
    const TImportPlan p = PlanImport(db().connection(), table, mapping, std::make_pair(K::CE, B));
    ASSERT_TRUE(p.Errors.isEmpty()) << p.Errors.front().Text().toStdString();
    ApplyImport(connectionString(), p);
    // СБ-2 held no details before, so a single row is expected. It refers to the existing Д-1,
    // found by its cipher, with quantity 2 and position 1 from the list.
    EXPECT_EQ(db().rows(QStringLiteral("SELECT id_child, num, position FROM CE_Detailes_tree WHERE id_parent = %1").arg(B)),
              (QList<QStringList>{{QString::number(D), QStringLiteral("2"), QStringLiteral("1")}}));
    // The washer has no cipher and is not in the database, so it must have been created by name.
    // The conditions on quantity and position check the link in the same query.
    EXPECT_EQ(db().value(QStringLiteral("SELECT S.named FROM CE_Standartes_tree T, Standartes S "
                                        "WHERE S.id = T.id_child AND T.id_parent = %1 AND T.num = 12 AND T.position = 2")
                             .arg(B)),
              QStringLiteral("Шайба 6 ГОСТ 11371"));
}

TEST_P(ExchangeStructureTest, AMappingIsRememberedByTheHeaderAndNotWithoutTheSideTable)
{
    const QStringList header{QStringLiteral("Артикул"), QStringLiteral("Кол."), QStringLiteral("Тип")};
    TImportMapping mapping;
    mapping.Columns = {{TExchangeField::Cipher, 0}, {TExchangeField::Num, 1}, {TExchangeField::Kind, 2}};
    EXPECT_FALSE(RememberedMapping(db().connection(), header));
    ASSERT_TRUE(RememberMapping(db().connection(), header, mapping));
    // The same header in other letters and blanks.
    const QStringList again{QStringLiteral(" артикул "), QStringLiteral("КОЛ."), QStringLiteral("Тип")};
    EXPECT_EQ(HeaderKey(again), HeaderKey(header));
    EXPECT_EQ(RememberedMapping(db().connection(), again), mapping);
    // Stores a smaller mapping under the same header, to show that the old one is replaced as a
    // whole and not merged; the count of 1 below confirms there is no second row.
    mapping.Columns.remove(TExchangeField::Num);
    ASSERT_TRUE(RememberMapping(db().connection(), header, mapping));
    EXPECT_EQ(RememberedMapping(db().connection(), header), mapping);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tavrel_import_mappings")), 1);
    EXPECT_FALSE(RememberedMapping(db().connection(), {QStringLiteral("Другое")}));
    db().exec(QStringLiteral("DROP TABLE tavrel_import_mappings")); // a database of an older program
    // When the table does not exist, remembering and looking up both report failure through the
    // result instead of throwing, so an import can go on without them.
    EXPECT_FALSE(RememberMapping(db().connection(), header, mapping));
    EXPECT_FALSE(RememberedMapping(db().connection(), header));
}

TEST(XlsxTableTest, AFileThatIsNoWorkbookIsRefusedNamingIt)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("не книга.xlsx"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Plain text under an .xlsx name, so the refusal has to come from the content.
    file.write("Уровень;Вид\r\n");
    file.close();
    try {
        ReadXlsxTable(path);
        ADD_FAILURE();
    } catch (const ETableFileError &error) {
        // Only the beginning is compared, since what follows the colon is the detailed reason.
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Файл ") + path + QStringLiteral(" — не книга XLSX: ")))
            << error.message().toStdString();
    }
    // A file that does not exist is reported with the same exception type, so one handler serves
    // both cases.
    EXPECT_THROW(ReadTableFile(folder.filePath(QStringLiteral("нет.csv"))), ETableFileError);
}

// TEST_P bodies run only for an instantiated suite, so each fixture that has such tests needs its
// own line here; ExchangeTest has none.
TAVREL_DB_TEST_SUITE(ExchangeDemoTest);
TAVREL_DB_TEST_SUITE(ExchangeStructureTest);

} // namespace
