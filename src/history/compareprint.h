#pragma once

#include "structurecompare.h"

#include "docgen/doc.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// A comparison printed through the document generator: the comparison
// itself on "Сравнение структур.tpl", and the change notice "Извещение об
// изменении" made from it on "Извещение об изменении.tpl". Both templates
// ship with the program and are answered through their host queries, so a
// department can rearrange the sheets without touching the program.

inline const QString kCompareTemplateName = QStringLiteral("Сравнение структур.tpl");
inline const QString kChangeNoticeTemplateName = QStringLiteral("Извещение об изменении.tpl");

// The shipped template of that name, and the message when it is missing.
QString ComparePrintTemplatePath(const QString &name);
QString ComparePrintTemplateMissingText(const QString &name);

// What the printed comparison shows.
struct TComparePrint
{
    TStructureComparison Comparison;
    QString BeforeText; // "ИЗД.1 Насос, версия «Выпуск 1»"
    QString AfterText;  // "ИЗД.1 Насос, сейчас"
    QDate Date = QDate::currentDate();
};

// The host queries of the comparison: "Сравнение" (Было, Стало, Дата, Итог),
// "Различия" (the changed rows under CompareColumnTitles()), "Итоги" (the
// totals that differ: Обозначение, Наименование, Было всего, Стало всего,
// Разница).
void AnswerCompareQuery(const TComparePrint &print, const QString &name, TVarList &varsOut);

// A signature line of the notice: the role and the name typed.
struct TNoticeSigner
{
    QString Role;
    QString Name;
};

// The change notice: its number, the changed item, the reason and the
// change lines "было / стало" of every changed entry, signed.
struct TChangeNotice
{
    QString Number;
    QString Change = QStringLiteral("1"); // "Изм.": the change's number on the item's documents
    QString Reason;
    QString Cipher; // the changed item
    QString Named;
    QDate Date = QDate::currentDate();
    QList<QStringList> Lines; // №, where, cipher, name, before, after
    QList<TNoticeSigner> Signers;
};

// "Разработал", "Проверил", "Т. контр.", "Н. контр.", "Утв.": the rows of
// the signature table, in this order.
const QStringList &NoticeSignerRoles();

// The notice of a comparison: one line per changed entry, numbered, with
// what was before ("—" where the entry is new) and what is now
// ("исключено" where it was removed); the signers by role, in the order of
// NoticeSignerRoles (names missing left empty).
TChangeNotice ChangeNoticeFor(const TStructureComparison &comparison, const QString &number, const QString &reason,
                              const QStringList &signerNames = {});

// The host queries of the notice: "Извещение" (Номер, Дата, Обозначение,
// Наименование, Причина, Изм), "Изменения" (№, Где, Обозначение,
// Наименование, Было, Стало), "Подписи" (Роль, Фамилия).
void AnswerNoticeQuery(const TChangeNotice &notice, const QString &name, TVarList &varsOut);

// Sets a document component up as the summary statement's is: the printer
// asked for, one copy, a modal preview, the template and the connection
// string, the host queries answered from what the function returns when
// the run asks.
void SetupCompareDoc(TDoc &doc, const QString &templatePath, const QString &connectionString,
                     std::function<TComparePrint()> print);
void SetupNoticeDoc(TDoc &doc, const QString &templatePath, const QString &connectionString,
                    std::function<TChangeNotice()> notice);
