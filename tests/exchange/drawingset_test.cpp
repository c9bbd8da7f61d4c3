// Drawing sets on the real drivers: a structure with a shared unit, files
// present, missing, named twice, spelled twice and named alike packed into
// the expected entries and index with both PDFs, also by tavrel-cli pack; the archive's names made
// safe from whatever the database holds; targets that are inputs, folders or
// nowhere refused with a message and nothing written; a failure while the
// archive is written leaves the old file as it was and nothing beside it.

#include "dbtest.h"
#include "pdftools.h"
#include "programrun.h"
#include "programsession.h"
#include "tempodbcini.h"
#include "testsession.h"

#include "schema/datasource.h"

#include "exchange/csvtable.h"
#include "exchange/drawingsetpack.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

#include <map>
#include <optional>
#include <ostream>

// Kept in the global namespace, where QString itself lives, because googletest finds PrintTo by
// argument-dependent lookup. Inside the unnamed namespace below it would not be found, and a
// failed comparison would print the text as a container of characters.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

using K = TItemKind;

// Every entry of an archive with its bytes (a folder's bytes empty).
std::map<QString, QByteArray> archiveEntries(const QString &path)
{
    // The map sorts entries by name, so the order inside the archive is lost, and two entries of
    // one name would leave one key holding the later bytes.
    std::map<QString, QByteArray> entries;
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    // An archive that does not open gives an empty map, which then fails the caller's comparison
    // of names or makes its at() throw.
    if (!archive)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        // stat.size is the uncompressed size, so the buffer takes the whole entry; for a folder it
        // is 0.
        QByteArray data(qsizetype(stat.size), Qt::Uninitialized);
        if (zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(i), 0)) {
            zip_fread(file, data.data(), stat.size);
            zip_fclose(file);
        }
        entries[QString::fromUtf8(stat.name)] = data;
    }
    // Closes the archive without writing anything back. It comes last because stat.name points
    // into the archive's memory, which is why the loop stores QString copies.
    zip_discard(archive);
    return entries;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // The marker differs from the contents the tests expect, so a file that has disappeared cannot
    // pass for an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

void writeFile(const QString &path, const QByteArray &data)
{
    // QFile does not create folders, so the parents are made first; this is how the drawings
    // folder and its subfolder come to exist.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // The assertion leaves only this function. The caller goes on running, with the fatal failure
    // recorded for the test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(data);
}

// Gives each test a fresh structure in the database and matching drawings in a temporary folder.
// The product's id and unit A's id stay in members, and pack() takes the product as the owner.
class DrawingSetTest : public DbTest
{
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or a fatal failure in the base's SetUp does not stop this one, so it has to be
        // asked for before the connection string is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_program.emplace(connectionString());
        m_db.emplace(connectionString());
        drawings = QDir(m_folder.filePath(QStringLiteral("чертежи")));
        writeFile(drawings.filePath(QStringLiteral("изделие.dwg")), "product");
        writeFile(drawings.filePath(QStringLiteral("узел.dwg")), "unit");
        // Differs from узел.dwg by folder and letter case alone, so the two need separate entries
        // in an archive that may be unpacked where case is ignored.
        writeFile(drawings.filePath(QStringLiteral("прочие/Узел.DWG")), "standard part");
        writeFile(drawings.filePath(QStringLiteral("a:b?.dwg")), "document");
        // The product holds unit A twice over (directly and through unit B),
        // a standard part and a document.
        product = add(K::Izdelie, "И-1", drawings.filePath(QStringLiteral("изделие.dwg")));
        unitA = add(K::CE, "СЕ-А", drawings.filePath(QStringLiteral("узел.dwg")));
        // A unit without a drawing: its empty FileName must give no index row, while its children
        // are still visited.
        const int unitB = add(K::CE, "СЕ-Б", QString());
        const int missingDetail = add(K::Detailes, "Д-1", drawings.filePath(QStringLiteral("нет.dwg")));
        // The product's drawing again, spelled another way.
        const int sameFile = add(K::Detailes, "Д-2", drawings.filePath(QStringLiteral("прочие/../изделие.dwg")));
        const int standard = add(K::Standartes, "С-1", drawings.filePath(QStringLiteral("прочие/Узел.DWG")));
        const int document = add(K::Documents, "И-1СБ", drawings.filePath(QStringLiteral("a:b?.dwg")));
        link(K::Izdelie, product, K::CE, unitA, 2);
        link(K::Izdelie, product, K::CE, unitB, 1);
        // The second way to unit A. The walk reaches it first directly under the product, so this
        // one must add no second index row.
        link(K::CE, unitB, K::CE, unitA, 3);
        link(K::CE, unitA, K::Detailes, missingDetail, 4);
        link(K::CE, unitB, K::Detailes, sameFile, 1);
        link(K::Izdelie, product, K::Standartes, standard, 8);
        link(K::Izdelie, product, K::Documents, document, 1);
    }
    void TearDown() override
    {
        // The sessions go before the base's teardown, in the reverse order of their creation; left
        // to the destructor they would outlive it. Resetting an empty optional does nothing, so
        // this also holds when SetUp returned early.
        m_db.reset();
        m_program.reset();
        DbTest::TearDown();
    }

    int add(K kind, const char *cipher, const QString &file)
    {
        const QString table = Schema::TableName(kind);
        // The cipher is used twice, so the name follows from it: И-1 becomes "Наименование И-1",
        // which the expected index rows rely on.
        m_db->exec(QStringLiteral("INSERT INTO %1 (cipher, named, FileName) VALUES ('%2', 'Наименование %2', '%3')")
                       .arg(table, QString::fromUtf8(cipher), file));
        // The greatest id is the row just inserted, as long as nothing else adds to the table in
        // between.
        return m_db->intValue(QStringLiteral("SELECT Max(id) FROM ") + table);
    }
    void link(K parent, int parentId, K child, int childId, int num)
    {
        m_db->exec(QStringLiteral("INSERT INTO %1 (id_parent, id_child, num, zone, position) VALUES (%2, %3, %4, '', 0)")
                       .arg(Schema::LinkTableName(parent, child))
                       .arg(parentId)
                       .arg(childId)
                       .arg(num));
    }
    TDrawingSet pack(const QString &zipPath, const TInputFiles &inputs = {})
    {
        return PackDrawingSet(m_db->connection(), K::Izdelie, product, zipPath, inputs);
    }
    // The message of a refused pack; empty when it was not refused.
    QString refusal(const QString &zipPath)
    {
        try {
            // Other exception types are not caught and fail the test, so a refusal has to come as
            // ETableFileError to count as one.
            pack(zipPath);
        } catch (const ETableFileError &error) {
            return error.message();
        }
        return QString();
    }
    // The names in the folder, at every depth.
    QStringList folderContents() const
    {
        QStringList names;
        // Hidden entries are asked for as well, so that a leftover temporary file whose name
        // begins with a dot would show in the comparison.
        for (const QFileInfo &info : QDir(m_folder.path()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            names.append(info.fileName());
        names.sort();
        return names;
    }

    QTemporaryDir m_folder;
    QDir drawings;
    int product = 0;
    int unitA = 0;

private:
    // Optional because the connection string is available only after the base's SetUp, later than
    // the fixture's constructor.
    std::optional<TProgramSession> m_program;
    std::optional<TTestSession> m_db;
};

// Six rows name a file. One file is absent and two rows name the same one, which leaves four
// drawings to pack; with the folder, the index and two PDFs the archive has eight entries.
TEST_P(DrawingSetTest, EachNamedFileGoesInOnceWithBothPdfsAndTheIndexAndAMissingFileIsListed)
{
    const QString zipPath = m_folder.filePath(QStringLiteral("комплект.zip"));
    const TDrawingSet set = pack(zipPath);
    ASSERT_TRUE(set.OwnerFound);

    const std::map<QString, QByteArray> entries = archiveEntries(zipPath);
    QStringList names;
    for (const auto &[name, data] : entries)
        names.append(name);
    // The order is the map's, by code unit: Latin letters come before Cyrillic ones, and Cyrillic
    // capitals before small letters, so "Узел (2).DWG" precedes "изделие.dwg".
    EXPECT_EQ(names, (QStringList{QStringLiteral("Опись.csv"), QStringLiteral("Сводная ведомость.pdf"),
                                  QStringLiteral("Спецификация.pdf"), QStringLiteral("Чертежи/"),
                                  QStringLiteral("Чертежи/a_b_.dwg"), QStringLiteral("Чертежи/Узел (2).DWG"),
                                  QStringLiteral("Чертежи/изделие.dwg"), QStringLiteral("Чертежи/узел.dwg")}));
    EXPECT_EQ(entries.at(QStringLiteral("Чертежи/изделие.dwg")), "product");
    EXPECT_EQ(entries.at(QStringLiteral("Чертежи/узел.dwg")), "unit");
    // Unit A is met before the standard part and keeps the plain name, so the number falls to the
    // later file. The bytes prove that the two were not swapped.
    EXPECT_EQ(entries.at(QStringLiteral("Чертежи/Узел (2).DWG")), "standard part");
    EXPECT_EQ(entries.at(QStringLiteral("Чертежи/a_b_.dwg")), "document");

    // The index: the owner, then the items in the order the tree shows them
    // first; the shared unit once; a file named twice under one entry.
    const TSheetTable index = ReadCsvTable(entries.at(QStringLiteral("Опись.csv")));
    EXPECT_EQ(index.Header, (QStringList{QStringLiteral("Обозначение"), QStringLiteral("Наименование"),
                                         QStringLiteral("Файл"), QStringLiteral("Наличие"), QStringLiteral("В архиве")}));
    QStringList rows;
    // The temporary folder's path changes from run to run, so it is replaced with "~" before
    // comparing.
    for (const TTableRow &row : index.Rows)
        rows.append(row.Cells.value(0) + u'|' + row.Cells.value(1) + u'|'
                    + QString(row.Cells.value(2)).replace(drawings.path(), QStringLiteral("~")) + u'|'
                    + row.Cells.value(3) + u'|' + row.Cells.value(4));
    // The file column keeps the spelling from the database, as "прочие/../изделие.dwg" shows,
    // while the entry column shows the file it resolved to. СЕ-Б has no row, and the absent file
    // has an empty entry.
    EXPECT_EQ(rows, (QStringList{
                        QStringLiteral("И-1|Наименование И-1|~/изделие.dwg|есть|Чертежи/изделие.dwg"),
                        QStringLiteral("СЕ-А|Наименование СЕ-А|~/узел.dwg|есть|Чертежи/узел.dwg"),
                        QStringLiteral("Д-1|Наименование Д-1|~/нет.dwg|нет|"),
                        QStringLiteral("Д-2|Наименование Д-2|~/прочие/../изделие.dwg|есть|Чертежи/изделие.dwg"),
                        QStringLiteral("С-1|Наименование С-1|~/прочие/Узел.DWG|есть|Чертежи/Узел (2).DWG"),
                        QStringLiteral("И-1СБ|Наименование И-1СБ|~/a:b?.dwg|есть|Чертежи/a_b_.dwg"),
                    }));
    ASSERT_EQ(set.Missing().size(), 1);
    EXPECT_EQ(set.Missing().first().Cipher, QStringLiteral("Д-1"));
    // Five rows have a file that exists, but И-1 and Д-2 share one, so different files are counted
    // and not rows.
    EXPECT_EQ(set.FilesFound(), 4);

    // Both PDFs are the owner's: its specification lists unit A, its summary
    // statement the detail below the shared unit.
    for (const char *entry : {"Спецификация.pdf", "Сводная ведомость.pdf"}) {
        SCOPED_TRACE(entry);
        const QString pdf = m_folder.filePath(QStringLiteral("x.pdf"));
        writeFile(pdf, entries.at(QString::fromUtf8(entry)));
        const QString text = PdfText(pdf);
        EXPECT_TRUE(text.contains(QStringLiteral("СЕ-А"))) << text.toStdString();
        // Д-1 lies under unit A and not directly under the product, so finding it tells the
        // summary statement from the specification. The view compares the characters of the entry
        // name, not the pointers.
        const QString own = QByteArrayView(entry) == "Сводная ведомость.pdf" ? QStringLiteral("Д-1") : QStringLiteral("И-1");
        EXPECT_TRUE(text.contains(own)) << text.toStdString();
    }
}

TEST_P(DrawingSetTest, ATargetThatCannotBeWrittenIsRefusedAndNothingIsWritten)
{
    const QString drawing = drawings.filePath(QStringLiteral("изделие.dwg"));
    struct TCase
    {
        QString target;
        // A fragment the message must contain. Left empty where the reason comes from the system,
        // since every text contains the empty one.
        QString says;
    };
    QList<TCase> cases{
        {drawing, QStringLiteral("это файл %1, из которого он собирается").arg(drawing)},
        {m_folder.filePath(QStringLiteral("нет/комплект.zip")),
         QStringLiteral("папки %1 нет").arg(m_folder.filePath(QStringLiteral("нет")))},
        {drawings.path(), QStringLiteral("это не обычный файл")},
        {QStringLiteral("/proc/tavrel-комплект.zip"), QString()},
        {QString(), QStringLiteral("Не указан файл комплекта")},
    };
    // Only SQLite keeps the database in local files that a target could name. The write-ahead log
    // next to the main file counts as an input too, although pack() is given no inputs here.
    if (backend() == TDbBackend::SQLite)
        for (const char *suffix : {"", "-wal"})
            cases.append({database().name() + QLatin1String(suffix),
                          QStringLiteral("это файл %1, из которого он собирается").arg(database().name() + QLatin1String(suffix))});
    const QStringList before = folderContents();
    const QByteArray databaseBefore = backend() == TDbBackend::SQLite ? fileBytes(database().name()) : QByteArray();
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        const QString message = refusal(c.target);
        ASSERT_FALSE(message.isEmpty());
        // With no target there is no name to put in the message, so the usual beginning is
        // expected only for the others.
        if (!c.target.isEmpty()) {
            EXPECT_TRUE(message.startsWith(QStringLiteral("Комплект %1 не записан: ").arg(c.target))) << message.toStdString();
        }
        EXPECT_TRUE(message.contains(c.says)) << message.toStdString();
    }
    EXPECT_EQ(fileBytes(drawing), "product");
    EXPECT_EQ(folderContents(), before);
    if (backend() == TDbBackend::SQLite) {
        EXPECT_EQ(fileBytes(database().name()), databaseBefore);
    }
}

TEST_P(DrawingSetTest, TheCommandLinePacksTheSetAndListsTheMissingFiles)
{
    // Created before the data source is registered and kept to the end of the test, because each
    // run below looks the source up by name.
    const TTempOdbcIni ini;
    QString error;
    ASSERT_TRUE(RegisterDataSource(QStringLiteral("Tavrel Pack"), backend(), connectionString(), &error))
        << error.toStdString();
    const auto cli = [](const QStringList &arguments) {
        return RunProgram(QStringLiteral(TAVREL_CLI_EXE),
                          QStringList{QStringLiteral("pack"), QStringLiteral("--dsn"), QStringLiteral("Tavrel Pack")}
                              + arguments);
    };
    const QString zipPath = m_folder.filePath(QStringLiteral("комплект.zip"));
    const TRun packed = cli({QStringLiteral("--owner"), QStringLiteral("Izdelie:%1").arg(product), QStringLiteral("--zip"), zipPath});
    ASSERT_EQ(packed.exitCode, 0) << packed.err.toStdString();
    // The whole output is compared: the totals first, then one line per absent file with its path,
    // a tab, and the item's cipher and name.
    EXPECT_EQ(packed.out, QStringLiteral("Комплект записан в %1: чертежей 4, не найдено файлов 1\n"
                                         "не найден: %2\tД-1 Наименование Д-1\n")
                              .arg(zipPath, drawings.filePath(QStringLiteral("нет.dwg"))));
    const std::map<QString, QByteArray> entries = archiveEntries(zipPath);
    EXPECT_EQ(entries.size(), 8u);
    EXPECT_EQ(entries.count(QStringLiteral("Чертежи/узел.dwg")), 1u);
    EXPECT_EQ(entries.count(QStringLiteral("Спецификация.pdf")), 1u);

    const struct
    {
        QStringList arguments;
        int exitCode;
        // Compared in full when given; an empty text means that only the exit status and the empty
        // standard output are checked. Status 1 stands for a refused job, 2 for a wrong command
        // line.
        QString err;
    } refused[] = {
        {{QStringLiteral("--owner"), QStringLiteral("Izdelie:%1").arg(product), QStringLiteral("--zip"),
          m_folder.filePath(QStringLiteral("нет/к.zip"))},
         1,
         QStringLiteral("tavrel-cli: папки «%1» нет\n").arg(m_folder.filePath(QStringLiteral("нет")))},
        {{QStringLiteral("--owner"), QStringLiteral("Izdelie:%1").arg(product), QStringLiteral("--zip"),
          drawings.filePath(QStringLiteral("узел.dwg"))},
         1,
         QStringLiteral("tavrel-cli: Комплект %1 не записан: это файл %1, из которого он собирается\n")
             .arg(drawings.filePath(QStringLiteral("узел.dwg")))},
        {{QStringLiteral("--owner"), QStringLiteral("Izdelie:999999"), QStringLiteral("--zip"), zipPath},
         1,
         QStringLiteral("tavrel-cli: Izdelie:999999 нет в базе данных\n")},
        {{QStringLiteral("--owner"), QStringLiteral("Detailes:1"), QStringLiteral("--zip"), zipPath}, 2, QString()},
        {{QStringLiteral("--owner"), QStringLiteral("Izdelie:%1").arg(product)}, 2,
         QStringLiteral("tavrel-cli: нужен параметр --zip; см. --help\n")},
    };
    // Taken after the successful run, because two of the refused commands name this same archive
    // and must leave it byte for byte as it was.
    const QByteArray archive = fileBytes(zipPath);
    for (const auto &r : refused) {
        SCOPED_TRACE(r.arguments.join(u' ').toStdString());
        const TRun run = cli(r.arguments);
        EXPECT_EQ(run.exitCode, r.exitCode) << run.err.toStdString();
        if (!r.err.isEmpty()) {
            EXPECT_EQ(run.err, r.err);
        }
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }
    EXPECT_EQ(fileBytes(drawings.filePath(QStringLiteral("узел.dwg"))), "unit");
    EXPECT_EQ(fileBytes(zipPath), archive);
}

TAVREL_DB_TEST_SUITE(DrawingSetTest);

// The name is what follows the last separator, slash or backslash, with outer blanks removed. If
// that leaves nothing or only dots, as for "/a/..", "/a/b/" and "...", a fixed name is used
// instead.
TEST(DrawingSetNames, WhateverTheDatabaseSaysTheEntryStaysInTheDrawingsFolder)
{
    // In the case with forbidden characters eight of them, the control character included, each
    // become "_". Its literal is split after \x01 because the hex escape would otherwise take in
    // the letter b.
    const struct
    {
        const char *file;
        const char *entry;
    } cases[] = {
        {"/home/user/Чертежи/вал.dwg", "Чертежи/вал.dwg"},
        {"../../etc/passwd", "Чертежи/passwd"},
        {"C:\\Чертежи\\..\\вал.dwg", "Чертежи/вал.dwg"},
        {"/a/..", "Чертежи/чертёж"},
        {"/a/b/", "Чертежи/чертёж"},
        {"...", "Чертежи/чертёж"},
        {"  вал.dwg  ", "Чертежи/вал.dwg"},
        {"/x/a\x01" "b:c*d?e\"f<g>h|i.dwg", "Чертежи/a_b_c_d_e_f_g_h_i.dwg"},
        {"/x/.скрытый", "Чертежи/.скрытый"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DrawingEntryName(QString::fromUtf8(c.file)), QString::fromUtf8(c.entry)) << c.file;
}

TEST(DrawingSetNames, FilesNamedAlikeAreToldApartAndOneFileKeepsOneEntry)
{
    QTemporaryDir folder;
    const QDir dir(folder.path());
    for (const char *name : {"a/вал.dwg", "b/Вал.dwg", "c/вал.dwg", "d/лист", "e/лист"})
        writeFile(dir.filePath(QString::fromUtf8(name)), name);
    QList<TDrawingSetRow> rows;
    // The last two rows name an absent file and a folder. Each row starts with an old entry, to
    // show that it is replaced, or cleared when there is nothing to pack.
    for (const char *name : {"a/вал.dwg", "b/Вал.dwg", "a/../a/вал.dwg", "c/вал.dwg", "d/лист", "e/лист", "f/нет.dwg", "a"})
        rows.append({K::Detailes, 0, QString(), QString(), dir.filePath(QString::fromUtf8(name)), QStringLiteral("старое")});
    EntriesForDrawings(rows);
    QStringList entries;
    for (const TDrawingSetRow &row : rows)
        entries.append(row.Entry);
    // Names clash regardless of case, so "Вал" gets (2) and the third file, from folder c, gets
    // (3). The number goes before the suffix, or at the end when there is none, and the path
    // through ".." takes the entry its file already has.
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Чертежи/вал.dwg"), QStringLiteral("Чертежи/Вал (2).dwg"),
                                    QStringLiteral("Чертежи/вал.dwg"), QStringLiteral("Чертежи/вал (3).dwg"),
                                    QStringLiteral("Чертежи/лист"), QStringLiteral("Чертежи/лист (2)"), QString(),
                                    QString()}));
}

TEST(DrawingSetZip, AFailureWhileWritingLeavesTheOldFileAsItWasAndNothingBesideIt)
{
    QTemporaryDir folder;
    const QDir dir(folder.path());
    const QString drawing = dir.filePath(QStringLiteral("вал.dwg"));
    writeFile(drawing, "drawing");
    const QString target = dir.filePath(QStringLiteral("комплект.zip"));
    writeFile(target, "old archive");
    TDrawingSet set;
    set.OwnerFound = true;
    set.Rows.append({K::Detailes, 1, QStringLiteral("Д-1"), QStringLiteral("Вал"), drawing, QString()});
    // Has to run while the drawing still exists, since this is what fills in the entry and makes
    // the row count as found.
    EntriesForDrawings(set.Rows);
    ASSERT_TRUE(set.Rows.first().Found());
    // The drawing goes away after it was looked for.
    QFile::remove(drawing);
    // The row still claims a file, so the failure arises during the writing itself and not in a
    // check made beforehand.
    EXPECT_THROW(WriteDrawingSetZip(set, {}, target, {}), ETableFileError);
    EXPECT_EQ(fileBytes(target), "old archive");
    EXPECT_EQ(dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList{QStringLiteral("комплект.zip")});
}

} // namespace
