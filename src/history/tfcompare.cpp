/*
 * Shows how a product or assembly unit differs between an earlier state and now. Initialise reads
 * the owner and either a journal entry or a fixed version; PrepareWalk turns them into a walk that
 * reads both structures, compares them and returns the step that calls show. The result is kept in
 * m_comparison, and the tree, the CSV file, the printed comparison and the notice are made from
 * that copy, not from the database again. Tree rows are made lazily: fill opens changed branches
 * up to a limit, and the itemExpanded handler adds the others one level at a time.
 */
#include "tfcompare.h"

#include "csvfile.h"
#include "documentrun.h"
#include "fixedversion.h"

#include "app/iconset.h"
#include "app/treeimages.h"

#include "model/izd.h"

#include "db/sessionconnection.h"
#include "db/textfunctions.h"

#include <QAction>
#include <QFileDialog>
#include <QLabel>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Rows made by expanding at once; the rest open on a click.
constexpr int kOpenedRows = 3000;
// Holds the index into Units of a row's own comparison. It is set only on rows that have something
// below them, so a valid value tells the expand handler that the row can be filled.
constexpr int kUnitRole = Qt::UserRole + 1;

// Flags can be combined, so the order of the tests sets the priority: added, removed, the row's
// own differences, then changes further down. A row with ccQuantity | ccInside (36) is blue, one
// with ccInside alone (32) is dark grey, and an unchanged row is light grey.
QColor changeColour(unsigned changes)
{
    if (changes & ccAdded)
        return QColor(0, 120, 0);
    if (changes & ccRemoved)
        return QColor(180, 0, 0);
    if (changes & (ccQuantity | ccPlace | ccTexts))
        return QColor(0, 70, 170);
    return changes & ccInside ? QColor(90, 90, 90) : QColor(150, 150, 150);
}

} // namespace

TFCompare::TFCompare(QWidget *parent)
    : TReportWindow(parent), m_heading(new QLabel),
      m_tree(NewResultList({QStringLiteral("Обозначение"), QStringLiteral("Наименование"), QStringLiteral("Изменение"),
                            QStringLiteral("Было"), QStringLiteral("Стало")},
                           {240, 200, 170, 110, 110}, -1)),
      m_totals(NewResultList({QStringLiteral("Обозначение"), QStringLiteral("Наименование"), QStringLiteral("Было всего"),
                              QStringLiteral("Стало всего"), QStringLiteral("Разница")},
                             {200, 180, 90, 90, 80}, -1))
{
    StartAction()->setText(QStringLiteral("Сравнить"));
    StartAction()->setToolTip(QStringLiteral("Сравнить заново с тем, что есть сейчас"));
    auto *save = new QAction(QStringLiteral("Сохранить в CSV…"), this);
    // The label is read when the command is triggered, so the suggested file name belongs to the
    // comparison shown at that moment.
    connect(save, &QAction::triggered, this, [this] {
        const QString path = AskCsvFilePath()(this, QStringLiteral("Сохранить сравнение"),
                                              QStringLiteral("Сравнение %1.csv").arg(m_comparison.AfterLabel));
        if (!path.isEmpty())
            SaveCsv(path);
    });
    AddTool(save);
    LockDuringWalk(save);
    auto *print = new QAction(QStringLiteral("Печать…"), this);
    print->setToolTip(QStringLiteral("Просмотр и печать сравнения"));
    connect(print, &QAction::triggered, this, [this] { Print(); });
    auto *pdf = new QAction(QStringLiteral("Сохранить в PDF…"), this);
    connect(pdf, &QAction::triggered, this, [this] {
        const QString path = AskPdfFilePath()(this, QStringLiteral("Сравнение %1.pdf").arg(m_comparison.AfterLabel));
        if (!path.isEmpty())
            SavePdf(path);
    });
    auto *notice = new QAction(QStringLiteral("Извещение об изменении…"), this);
    notice->setToolTip(QStringLiteral("Составить извещение об изменении по найденным различиям"));
    connect(notice, &QAction::triggered, this, [this] {
        // No answers means no notice: an empty optional ends the command without a message.
        if (const auto answers = AskNotice()(this, m_comparison.AfterLabel))
            ShowNotice(*answers);
    });
    m_printActions = {print, pdf, notice};
    for (QAction *action : m_printActions) {
        AddTool(action);
        LockDuringWalk(action);
    }
    m_heading->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    Body()->addWidget(m_heading);
    m_tree->setRootIsDecorated(true);
    // A row that carries a unit but has no children has not been filled yet; the childCount test
    // keeps a second expansion from adding the same rows again. Passing kOpenedRows as the depth
    // (3000, well over the limit of 64 in fill) stops fill from going deeper, so a click adds
    // exactly one level.
    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) {
        if (item->childCount() == 0 && item->data(0, kUnitRole).isValid())
            fill(item, item->data(0, kUnitRole).toInt(), kOpenedRows); // on a click: one level
    });
    auto *split = new QSplitter(Qt::Vertical);
    split->addWidget(m_tree);
    auto *totals = new QWidget;
    auto *totalsLayout = new QVBoxLayout(totals);
    totalsLayout->setContentsMargins(0, 4, 0, 0);
    totalsLayout->addWidget(new QLabel(QStringLiteral("Сводная ведомость: итоги, которые изменились")));
    totalsLayout->addWidget(m_totals, 1);
    split->addWidget(totals);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    Body()->addWidget(split, 1);
    Body()->addWidget(ProgressRow());
    ProgressRow()->hide();
    resize(900, 620);
}

// Needs an owner that can have children and at least one of seq and version; otherwise the start
// action is disabled and no walk begins. PrepareWalk relies on this when it dereferences seq.
void TFCompare::Initialise()
{
    if (const TIzdNode *node = OpenedFor())
        if (const auto kind = Schema::ParentKindOf(node->TableName))
            m_owner = std::pair{*kind, node->Id};
    bool ok = false;
    // ok is set by each conversion before it is tested, so one variable serves both parameters.
    // Zero is accepted for seq, but a version id must be positive.
    if (const qint64 seq = StrParam(QStringLiteral("seq")).toLongLong(&ok); ok && seq >= 0)
        m_seq = seq;
    if (const int version = StrParam(QStringLiteral("version")).toInt(&ok); ok && version > 0)
        m_version = version;
    if (!m_owner || (!m_seq && !m_version)) {
        m_heading->setText(QStringLiteral("Не выбрано, что сравнивать."));
        StartAction()->setEnabled(false);
        return;
    }
    StartWalk();
}

// The owner, seq and version are copied into the walk, which therefore does not read these members
// while it works. The window is touched only by the returned apply step. When both seq and version
// are set, the version wins.
TReportWindow::TWalk TFCompare::PrepareWalk()
{
    if (!m_owner)
        return {};
    const auto [kind, id] = *m_owner;
    const std::optional<qint64> seq = m_seq;
    const std::optional<int> versionId = m_version;
    return [this, kind, id, seq, versionId](TODBCConnection &connection, const TWalkControl &) -> TApply {
        TPastStructure before;
        QString beforeText;
        if (versionId) {
            std::optional<TFixedVersion> version;
            // The id is looked up among the versions read for this owner; an id not in that list
            // ends the walk with an error instead of a comparison.
            for (const TFixedVersion &v : ReadFixedVersions(connection, kind, id))
                if (v.Id == *versionId)
                    version = v;
            if (!version)
                throw EWalkError(QStringLiteral("Версия не найдена."));
            before = ReadFixedVersion(connection, *version);
            beforeText = QStringLiteral("версия «%1»").arg(version->Name);
        } else {
            before = ReadStructureAt(connection, kind, id, *seq);
            // An empty Time means that there is no journal moment to name, so the heading says
            // "before the journal" instead of formatting a date. Otherwise the stored ISO time is
            // converted to local time for display.
            beforeText = before.Time.isEmpty()
                             ? QStringLiteral("до начала журнала")
                             : QDateTime::fromString(before.Time, Qt::ISODateWithMs)
                                   .toLocalTime()
                                   .toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        }
        // The shared pointer lets the apply step keep the comparison alive after the walk function
        // has returned, and copying the step does not copy all units and rows.
        auto comparison = std::make_shared<TStructureComparison>(
            CompareStructures(before, ReadStructureNow(connection, kind, id)));
        return [this, comparison, beforeText] { show(*comparison, beforeText); };
    };
}

// m_comparison must be replaced before fill is called, because fill takes its rows from the member
// and not from the argument. The row counter starts again with the cleared tree, so each new
// comparison gets the full allowance of opened rows.
void TFCompare::show(const TStructureComparison &comparison, const QString &beforeText)
{
    m_comparison = comparison;
    m_beforeText = beforeText;
    m_tree->clear();
    m_totals->clear();
    m_shown = 0;
    m_heading->setText(QStringLiteral("%1: было (%2) и стало (сейчас)%3")
                           .arg(comparison.AfterLabel, beforeText,
                                comparison.Same() ? QStringLiteral(" — различий нет") : QString()));
    // Units[0] compares the two owners, so its rows become the top level of the tree; the owner
    // itself is named only in the heading.
    if (!comparison.Units.empty())
        fill(m_tree->invisibleRootItem(), 0, 0);
    for (const TCompareTotal &total : comparison.Totals) {
        if (total.Difference() == 0)
            continue;
        auto *row = new QTreeWidgetItem(CompareTotalTexts(total));
        row->setIcon(0, QIcon(Icons::TreeImage(TreeImages::StateImage(total.Kind))));
        m_totals->addTopLevelItem(row);
    }
}

// The rows of a unit comparison under `item`; the changed units open at
// once (within kOpenedRows rows), the unchanged ones stay folded.
void TFCompare::fill(QTreeWidgetItem *item, int unit, int depth)
{
    for (const TCompareRow &row : m_comparison.Units[size_t(unit)].Rows) {
        // The row's own changes are shown without "inside" when there are any: Changes 36
        // (quantity and inside) gives 4, so only the quantity is named. With 32 own is 0 and
        // "inside" is shown; with 0 the column stays empty.
        const unsigned own = row.Changes & ~unsigned(ccInside);
        // Standartes and Materiales are identified by name: it goes into the first column and the
        // second stays empty.
        const bool byName = row.Kind == TItemKind::Standartes || row.Kind == TItemKind::Materiales;
        auto *node = new QTreeWidgetItem(item, {byName ? row.Named : row.Cipher, byName ? QString() : row.Named,
                                                own ? CompareChangeText(own)
                                                    : row.Changes ? CompareChangeText(row.Changes) : QString(),
                                                CompareBeforeText(row), CompareAfterText(row)});
        ++m_shown;
        node->setIcon(0, QIcon(Icons::TreeImage(TreeImages::StateImage(row.Kind))));
        for (int c = 0; c < 5; ++c)
            node->setForeground(c, changeColour(row.Changes));
        if (row.Unit < 0 || m_comparison.Units[size_t(row.Unit)].Rows.isEmpty())
            continue;
        node->setData(0, kUnitRole, row.Unit);
        // The row has no children yet, so without this policy the tree would draw no arrow and a
        // folded branch could not be opened by a click.
        node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
        // The limit is tested before a unit is entered, not for each row, so a unit once begun is
        // shown whole and the total can pass 3000: with 2999 rows made, a unit of 50 still brings
        // it to 3049 or more. The depth limit bounds the recursion.
        if (row.Changed() && depth < 64 && m_shown < kOpenedRows) {
            // The children must be added before the row is expanded. In the other order
            // itemExpanded would find an empty row and fill it, and this call would then add the
            // same rows a second time.
            fill(node, row.Unit, depth + 1);
            node->setExpanded(true);
        }
    }
}

QStringList TFCompare::NodeLines() const
{
    QStringList lines;
    // A std::function, because the lambda has to call itself by name. Children of a folded row are
    // skipped even when they were already made.
    std::function<void(const QTreeWidgetItem *, int)> walk = [&](const QTreeWidgetItem *item, int depth) {
        QStringList columns;
        for (int c = 0; c < item->columnCount(); ++c)
            columns.append(item->text(c));
        lines.append(QString(depth * 2, u' ') + columns.join(u'|'));
        if (item->isExpanded())
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        walk(m_tree->topLevelItem(i), 0);
    return lines;
}

// Writes the whole comparison, whatever is folded or not yet filled in the tree.
bool TFCompare::SaveCsv(const QString &path)
{
    QString text = CsvLine(CompareColumnTitles());
    for (const QStringList &line : CompareLines(m_comparison))
        text += CsvLine(line);
    return SaveCsvFile(this, path, text);
}

// Returns a reference to a static function, so assigning to it replaces the question for every
// window of this class until it is assigned again.
std::function<std::optional<TNoticeAnswers>(QWidget *, const QString &)> &TFCompare::AskNotice()
{
    static std::function<std::optional<TNoticeAnswers>(QWidget *, const QString &)> ask = AskChangeNotice;
    return ask;
}

std::function<QString(QWidget *, const QString &)> &TFCompare::AskPdfFilePath()
{
    static std::function<QString(QWidget *, const QString &)> ask = [](QWidget *parent, const QString &suggested) {
        return QFileDialog::getSaveFileName(parent, QStringLiteral("Сохранить сравнение в PDF"), suggested,
                                            QStringLiteral("Документ PDF (*.pdf)"));
    };
    return ask;
}

TComparePrint TFCompare::PrintData() const
{
    TComparePrint print;
    print.Comparison = m_comparison;
    print.BeforeText = m_comparison.BeforeLabel + QStringLiteral(", ") + m_beforeText;
    print.AfterText = m_comparison.AfterLabel + QStringLiteral(", сейчас");
    return print;
}

// Returns false without a message while a walk runs or before there is a comparison. The template
// is looked up first, so setup only gets a path that was found. An empty pdfPath selects
// HistoryDocumentRun, any other value writes straight to that file.
bool TFCompare::runDocument(const QString &templateName, const std::function<void(TDoc &, const QString &)> &setup,
                            const QString &pdfPath)
{
    if (Walking() || m_comparison.Units.empty())
        return false;
    const QString path = ComparePrintTemplatePath(templateName);
    if (path.isEmpty()) {
        ShowError(std::runtime_error(ComparePrintTemplateMissingText(templateName).toStdString()));
        return false;
    }
    TDoc doc;
    setup(doc, path);
    const TDocResult result = pdfPath.isEmpty() ? HistoryDocumentRun()(doc) : doc.ExecutePdf(pdfPath);
    // A run can fail with no message; then no error is shown and only the false result tells the
    // caller.
    if (!result && !result.message.isEmpty()) {
        ShowError(std::runtime_error(result.message.toStdString()));
        return false;
    }
    return bool(result);
}

// The data and title are captured by value, so the returned function does not depend on what the
// window shows later.
std::function<void(TDoc &, const QString &)> TFCompare::comparisonSetup() const
{
    const TComparePrint print = PrintData();
    const QString title = QStringLiteral("Сравнение %1").arg(m_comparison.AfterLabel);
    return [print, title](TDoc &doc, const QString &templatePath) {
        SetupCompareDoc(doc, templatePath, SessionConnectionString(), [print] { return print; });
        doc.setTitle(title);
    };
}

bool TFCompare::Print()
{
    return runDocument(kCompareTemplateName, comparisonSetup(), QString());
}

bool TFCompare::SavePdf(const QString &path)
{
    return runDocument(kCompareTemplateName, comparisonSetup(), path);
}

bool TFCompare::ShowNotice(const TNoticeAnswers &answers)
{
    TChangeNotice notice = ChangeNoticeFor(m_comparison, answers.Number, answers.Reason, answers.Signers);
    // The change given in the answers replaces the one from ChangeNoticeFor only when it was
    // filled in.
    if (!answers.Change.isEmpty())
        notice.Change = answers.Change;
    // Capturing by reference is enough here because runDocument calls the setup before it returns;
    // the inner query callback is handed to the document and so takes its own copy of the notice.
    return runDocument(
        kChangeNoticeTemplateName,
        [&](TDoc &doc, const QString &path) {
            SetupNoticeDoc(doc, path, SessionConnectionString(), [notice] { return notice; });
            doc.setTitle(QStringLiteral("Извещение %1").arg(notice.Number));
        },
        QString());
}
