/*
 * Reads the rows of an owner's six sections from the database and turns them into a
 * TSpecification. ReadOwnerSpecification runs the whole path: item header, one query per section,
 * text rows, then nodes under their headings. Quantities and positions travel as text until
 * SpecNodeFromRow converts them, so a bad quantity can be quoted in the error. An index in
 * SpecSections() is also the index in TSpecSectionRows, which ties rows to their heading.
 */
#include "specsections.h"

#include "model/peoples.h"

#include "db/odbcdatetime.h"
#include "db/odbcstatement.h"
#include "model/fieldvalue.h"
#include "model/queryroutines.h"
#include "model/structurequeries.h"

#include <optional>

namespace {

QString fieldText(const TODBCStatement &row, const char *column)
{
    const TODBCField *field = row.FindField(QLatin1String(column));
    return field ? FieldText(*field) : QString();
}

// The quantity as it is stored. SQLite keeps any value in the integer
// column num, and its driver fetches a text there as a number only as far
// as it reads as one: "два" as no value, "1.5" as 1, "2 шт" as 2.
const QString kStoredQuantity = QStringLiteral(", CAST(T.num AS VARCHAR(40)) AS num_text");

QString sectionQuery(TItemKind ownerKind, int ownerId, TItemKind sectionKind)
{
    return Sql::Children(ownerId, Schema::LinkTableName(ownerKind, sectionKind), Schema::TableName(sectionKind),
                         kStoredQuantity);
}

// Accepts a sign and blanks around the number, nothing else: " 4 " gives 4, while "1.5", "2 шт",
// an empty text and a number beyond int give no value.
std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

const std::array<TSpecSection, kSpecSectionCount> &SpecSections()
{
    static const std::array<TSpecSection, kSpecSectionCount> sections = {{
        {TItemKind::Documents, QStringLiteral("Документация")},
        {TItemKind::CE, QStringLiteral("Сборочные единицы")},
        {TItemKind::Detailes, QStringLiteral("Детали")},
        {TItemKind::Standartes, QStringLiteral("Стандартные детали")},
        {TItemKind::Materiales, QStringLiteral("Материалы")},
        {TItemKind::Shoping, QStringLiteral("Покупные изделия")},
    }};
    return sections;
}

int SpecSectionIndex(TItemKind kind)
{
    const auto &sections = SpecSections();
    for (int i = 0; i < kSpecSectionCount; ++i) {
        if (sections[i].Kind == kind)
            return i;
    }
    return -1;
}

TItemKind SpecOwnerKind(QStringView ownerTable)
{
    return ownerTable == Schema::TableName(TItemKind::Izdelie) ? TItemKind::Izdelie : TItemKind::CE;
}

QString SpecSectionQuery(TItemKind ownerKind, int ownerId, TItemKind sectionKind)
{
    // The ordinal counts result columns, which is why num_text is placed after the query's own: a
    // column put ahead of the eleventh would change the sort key.
    return sectionQuery(ownerKind, ownerId, sectionKind) + QStringLiteral(" ORDER BY 11");
}

QString SpecSectionItemQuery(TItemKind ownerKind, int ownerId, TItemKind sectionKind, int itemId)
{
    // Continues the condition of the children query, so that query's text has to end inside its
    // WHERE clause.
    return sectionQuery(ownerKind, ownerId, sectionKind) + QStringLiteral(" AND T.id_child = ") + QString::number(itemId);
}

TSpecListRow ReadSpecListRow(const TODBCStatement &row)
{
    TSpecListRow result;
    ReadIzdNode(result.Item, row);
    result.Zone = fieldText(row, "zone");
    result.Position = fieldText(row, "position");
    // Tests for the column, not for its content: an empty stored quantity stays empty and is not
    // replaced by num.
    result.Quantity = row.FindField(QStringLiteral("num_text")) ? fieldText(row, "num_text") : fieldText(row, "num");
    return result;
}

TSpecSectionRows ReadSpecSections(TItemKind ownerKind, int ownerId)
{
    TSpecSectionRows rows;
    for (int i = 0; i < kSpecSectionCount; ++i) {
        QueryEachRow(SpecSectionQuery(ownerKind, ownerId, SpecSections()[i].Kind),
                     [&](const TODBCStatement &row) { rows[i].append(ReadSpecListRow(row)); });
    }
    return rows;
}

TSpecificationNode SpecNodeFromRow(const TSpecListRow &row, const QString &sectionHeading)
{
    const std::optional<int> quantity = wholeNumber(row.Quantity);
    if (!quantity) {
        const QString item = (row.Item.Cipher.trimmed() + u' ' + row.Item.Named.trimmed()).trimmed();
        throw EConvertError(QStringLiteral("Количество \"%1\" у \"%2\" (%3) не является целым числом")
                                .arg(row.Quantity, item, sectionHeading)
                                .toStdString());
    }
    TSpecificationNode node;
    node.Format = row.Item.Format;
    node.Zone = row.Zone;
    // Unlike the quantity, an unreadable position is no error; it becomes 0, which
    // TSpecSheets::drawRows leaves out.
    node.Position = wholeNumber(row.Position).value_or(0);
    node.Cipher = row.Item.Cipher;
    node.Name = row.Item.Named;
    node.Quantity = *quantity;
    node.Note = row.Item.Description;
    return node;
}

void AssembleSpecification(const QString &ownerCipher, const QString &ownerName, const TSpecSectionRows &sections,
                           TSpecification &spec)
{
    spec.Clear();
    try {
        spec.Cipher = ownerCipher;
        spec.Name = ownerName;
        for (int i = 0; i < kSpecSectionCount; ++i) {
            if (sections[i].isEmpty())
                continue;
            TSpecificationNode heading;
            heading.Name = SpecSections()[i].Heading;
            heading.Kind = TSpecRowKind::Heading;
            spec.AddRow(heading);
            for (const TSpecListRow &row : sections[i])
                spec.AddRow(SpecNodeFromRow(row, SpecSections()[i].Heading));
        }
    } catch (...) {
        // Rows before the bad one are already in `spec`; clearing drops them, and the plain throw
        // passes the same exception on.
        spec.Clear();
        throw;
    }
}

QString TitleBlockName(const QString &displayName)
{
    if (IsPlaceholderPersonName(displayName))
        return QString();
    const QStringList words = displayName.simplified().split(u' ');
    // split() on an empty string still yields one empty element, so first() has something to
    // return.
    QString name = words.first();
    // A word that ends in a dot counts as an initial already: "Смирнова Е. Н." comes out
    // unchanged.
    for (const QString &word : words.mid(1))
        name += u' ' + (word.endsWith(u'.') ? word : word.left(1) + u'.');
    return name;
}

bool ReadOwnerSpecification(TItemKind ownerKind, int ownerId, TSpecification &spec)
{
    const QStringList fields = QueryFirstRow(Sql::ItemHeader(Schema::TableName(ownerKind), ownerId));
    if (fields.isEmpty())
        return false;
    // The sections are read before AssembleSpecification is entered, so a failed read leaves
    // `spec` as it was, while a bad quantity empties it.
    AssembleSpecification(fields.value(1), fields.value(2), ReadSpecSections(ownerKind, ownerId), spec);
    return true;
}
