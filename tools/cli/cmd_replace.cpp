// tavrel-cli replace and remove: a part replaced by another, or removed, in
// every parent that holds it (or in the parents named), in one transaction.

#include "clicommand.h"
#include "cliitemref.h"
#include "clireports.h"

#include "reports/replaceeverywhere.h"

#include "db/sessionconnection.h"

#include <QCommandLineParser>
#include <QTextStream>

namespace {

// Replaces one part by another, or removes it, in the parents that hold it, through a plan that is
// made and shown before it is written. Both commands run runChange, which parses the references,
// reads the current links, builds a TReplacePlan from the user's choices and stops if the plan is
// refused. printPreview then shows each parent before and after. Only a run without --dry-run
// creates the writer and applies the same plan that was shown.
QString totalText(qint64 before, const std::optional<qint64> &after)
{
    // The test is on the optional, not on the number: 12 with an after value of 0 prints "12 → 0",
    // while 12 without an after value prints "12 → ?".
    return QString::number(before) + QStringLiteral(" → ") + (after ? QString::number(*after) : QStringLiteral("?"));
}

// The factor comes as ready text because the caller decides between its parsed form and the raw
// input; a removal does not print it.
void printPreview(QTextStream &out, const TReplacePlan &plan, const QString &factor)
{
    if (plan.Remove)
        out << QStringLiteral("Удаление «%1»").arg(plan.PartLabel) << '\n';
    else
        out << QStringLiteral("Замена «%1» на «%2», множитель %3").arg(plan.PartLabel, plan.NewLabel, factor) << '\n';
    for (const TReplaceLine &line : plan.Lines) {
        out << QStringLiteral("Узел: ") << line.Parent << '\n';
        out << QStringLiteral("  было:  ") << line.Before << '\n';
        out << QStringLiteral("  стало: ") << line.After << '\n';
    }
    // With no totals the heading is left out too, so it does not stand over an empty list.
    if (plan.Totals.isEmpty())
        return;
    out << QStringLiteral("Итоги сводной ведомости:") << '\n';
    for (const TReplaceTotal &total : plan.Totals) {
        out << QStringLiteral("  ") << total.Owner << QStringLiteral(": ") << plan.PartLabel << u' '
            << totalText(total.OldBefore, total.OldAfter);
        // A removal has no new item, so its line ends after the old part. A replacement of 4 by 8
        // in one owner reads: old part 4 → 0; new part 0 → 8.
        if (!plan.Remove)
            out << QStringLiteral("; ") << plan.NewLabel << u' ' << totalText(total.NewBefore, total.NewAfter);
        out << '\n';
    }
}

// The remove flag decides which options are asked for, and goes into the choice so that the plan
// and the preview follow the same branch.
int runChange(TCliRun &run, bool remove)
{
    const TCliItemRef part =
        ParseItemRef(QStringLiteral("part"), run.required(QStringLiteral("part")), Schema::ChildKinds());
    // Stays empty for a removal; the reading below relies on that to skip the replacement.
    std::optional<TCliItemRef> with;
    if (!remove)
        with = ParseItemRef(QStringLiteral("with"), run.required(QStringLiteral("with")), Schema::AllKinds());
    QList<std::pair<TItemKind, int>> parents;
    for (const QString &text : run.options().values(QStringLiteral("parent"))) {
        const TCliItemRef parent = ParseItemRef(QStringLiteral("parent"), text, Schema::ParentKinds());
        parents.append({parent.kind, parent.id});
    }
    TReplaceChoice choice;
    choice.Remove = remove;
    // The remove command declares no --factor, so the flag is tested first. When the option is
    // absent, Factor keeps the value that TReplaceChoice starts with.
    if (!remove && run.isSet(QStringLiteral("factor")))
        choice.Factor = run.value(QStringLiteral("factor"));
    // The option is worded the other way round from the field: zone and position are kept unless
    // --clear-zone-position is given.
    choice.KeepZoneAndPosition = !run.isSet(QStringLiteral("clear-zone-position"));
    choice.AddToHeld = run.isSet(QStringLiteral("add-quantities"));
    choice.Reason = run.value(QStringLiteral("reason"));
    const bool dryRun = run.isSet(QStringLiteral("dry-run"));

    TReplaceEverywhere replace;
    // Starts as true so that a removal, or a part that was not found, does not also raise the
    // message about the replacement.
    bool withFound = true;
    WithReportConnection([&](TODBCConnection &connection) {
        replace = TReplaceEverywhere::Read(connection, part.kind, part.id);
        // The replacement is looked up only for a part that exists. The checks after the callback
        // keep the same order, so a wrong --part is reported before a wrong --with.
        if (with && replace.PartFound())
            withFound = replace.ReadReplacement(connection, with->kind, with->id);
    });
    if (!replace.PartFound())
        throw ECliFailure(QStringLiteral("%1 не найдена в базе данных").arg(part.text()));
    if (!withFound)
        throw ECliFailure(QStringLiteral("%1 не найдена в базе данных").arg(with->text()));
    // Without --parent, Chosen is left untouched, which is how the plan is told that no parents
    // were picked out.
    if (!parents.isEmpty()) {
        QList<std::pair<TItemKind, int>> missing;
        choice.Chosen = replace.ChooseParents(parents, &missing);
        // One named parent that does not hold the part refuses the whole command: with three
        // parents and one of them wrong, the other two are not changed either. The message names
        // the first such parent.
        if (!missing.isEmpty())
            throw ECliFailure(QStringLiteral("%1 не содержит %2")
                                  .arg(TCliItemRef{missing.first().first, missing.first().second}.text(), part.text()));
    }

    TReplacePlan plan = replace.Plan(choice);
    if (dryRun) // the reason is for the record of a change; a preview writes none
        plan.Problems.removeIf([](const TReplaceProblem &p) { return p.Kind == TReplaceProblem::NoReason; });
    // The missing reason has to be dropped from a preview before this test. Line breaks become ";
    // " here because the failure is printed as one line, where plain joining by spaces would run
    // separate problems together.
    if (plan.Refused())
        throw ECliFailure(plan.ProblemText().replace(u'\n', QStringLiteral("; ")));
    // Parsed once more only for display: a factor that parses is shown in its normalized text,
    // otherwise as it was typed.
    const std::optional<TReplaceFactor> factor = TReplaceFactor::Parse(choice.Factor);
    printPreview(run.out(), plan, factor ? factor->Text() : choice.Factor);
    // The return comes before the writer is constructed, so a preview creates no object that could
    // write.
    if (dryRun) {
        run.out() << QStringLiteral("Ничего не записано (--dry-run).") << '\n';
        return 0;
    }
    TLinkRowWriter writer(SessionConnectionString());
    ApplyReplacePlan(writer, plan);
    run.out() << QStringLiteral("Записано строк связей: %1.").arg(plan.Writes.size()) << '\n';
    return 0;
}

// Holds the options common to both commands, so their names and behaviour cannot drift apart; the
// flag changes only the wording of --part.
void declareCommon(QCommandLineParser &parser, bool remove)
{
    parser.addOption({QStringLiteral("part"),
                      remove ? QStringLiteral("Удаляемая ДСЕ: CE:ID, Detailes:ID, Standartes:ID, Materiales:ID, "
                                              "Shoping:ID или Documents:ID.")
                             : QStringLiteral("Заменяемая ДСЕ: CE:ID, Detailes:ID, Standartes:ID, Materiales:ID, "
                                              "Shoping:ID или Documents:ID."),
                      QStringLiteral("ВИД:ID")});
    parser.addOption({QStringLiteral("parent"),
                      QStringLiteral("Только в этом изделии или сборочной единице (Izdelie:ID или CE:ID); "
                                     "можно указать несколько раз. Без него — во всех, где ДСЕ применяется."),
                      QStringLiteral("ВИД:ID")});
    parser.addOption({QStringLiteral("reason"), QStringLiteral("Причина изменения (обязательна, кроме --dry-run)."),
                      QStringLiteral("ТЕКСТ")});
    parser.addOption({QStringLiteral("dry-run"),
                      QStringLiteral("Только показать, что изменится (строки узлов и итоги), ничего не записывая.")});
}

// Must stay above both registrations: objects of one source file are initialized in the order they
// are defined, and both constructors copy this text before main() starts.
const QString kExitNote = QStringLiteral(
    "Все строки связей пишутся в одной транзакции: либо все, либо ни одной. При любом отказе (цикл, узел уже "
    "содержит новую ДСЕ, вид, который узел не может содержать, количество 0, связь изменена в другом сеансе) "
    "ничего не записывается и код выхода 1.");

const TCliCommandRegistration replaceRegistration({
    QStringLiteral("replace"),
    QStringLiteral("Заменяет ДСЕ другой во всех узлах, где она применяется, в один приём."),
    QStringLiteral("Новое количество — прежнее, умноженное на --factor и округлённое до целого. ") + kExitNote,
    [](QCommandLineParser &parser) {
        declareCommon(parser, false);
        parser.addOption({QStringLiteral("with"),
                          QStringLiteral("Новая ДСЕ, которая встанет на место прежней (ВИД:ID)."),
                          QStringLiteral("ВИД:ID")});
        parser.addOption({QStringLiteral("factor"),
                          QStringLiteral("Множитель количества, положительное число (по умолчанию 1; например 2 или "
                                         "1.5)."),
                          QStringLiteral("N")});
        parser.addOption({QStringLiteral("add-quantities"),
                          QStringLiteral("Где узел уже содержит новую ДСЕ, прибавить количество к её строке "
                                         "вместо отказа.")});
        parser.addOption({QStringLiteral("clear-zone-position"),
                          QStringLiteral("Не переносить зону и позицию в новые строки.")});
    },
    [](TCliRun &run) { return runChange(run, false); }});

// Declares only the common options, so --with, --factor and the other replacement keys are
// rejected by the parser as unknown.
const TCliCommandRegistration removeRegistration({
    QStringLiteral("remove"),
    QStringLiteral("Удаляет ДСЕ из всех узлов, где она применяется, в один приём."),
    kExitNote,
    [](QCommandLineParser &parser) { declareCommon(parser, true); },
    [](TCliRun &run) { return runChange(run, true); }});

} // namespace
