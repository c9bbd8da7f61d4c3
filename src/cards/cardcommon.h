#pragma once

#include "app/formparams.h"
#include "model/kvotype.h"
#include "model/schemanames.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <initializer_list>
#include <optional>
#include <stdexcept>

// What the item cards and the link card share: their commands, the four
// signers, the people chooser's parameters and results, the drawing file.
// Plain data and logic; the windows make their actions and dialogs from it.

// A value the card refuses before anything is written.
class EValueRefused : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// "Листов": a whole number from 0 to kPagesMax. An emptied box is refused
// (EValueRefused, naming the field) before anything is written.
inline constexpr int kPagesMax = 99999;
void CheckPagesText(const QString &text);

// "Дата выпуска": a date (dd.MM.yyyy) or an empty box; another text is
// refused (EValueRefused, naming the field and the text) before anything
// is written. `valid` says whether the box's text is a date or empty.
void CheckDateText(const QString &text, bool valid);

enum class TCardCommand { AddNew, Update, Delete, LookPicture, Exit, ChoosePeople, ChooseFileName, ChangeBloom };

struct TCardCommandInfo
{
    TCardCommand Command;
    const char *Name; // "cardAddNew"
    QString Hint;     // tool tip and button text
};
// The action name and hint of a command, the same on every card.
const TCardCommandInfo &CardCommand(TCardCommand command);
// The commands in the order given.
QList<TCardCommandInfo> CardCommands(std::initializer_list<TCardCommand> commands);

// The four signers, by the tag of their label: 0 author (developer),
// 1 auditor (reviewer), 2 checker (standards controller), 3 supervisor
// (approver).
inline constexpr int kSignerCount = 4;
// "Разработчик", "Проверил", "Н. контроль", "Утвердил".
QString SignerCaption(int tag);
// The name of the read-only box of a signer: "edAuthor", ...
QString SignerBoxName(int tag);
inline const QString kPersonLabelHint = QStringLiteral("Щелкни левой клавиши мышки");

// The aliases of the dialogs the cards open.
inline const QString kChoosePeopleAlias = QStringLiteral("Выбрать из списка людей");
inline const QString kReferenceAlias = QStringLiteral("Справочник однострочный");

// "Id=" + the signer's current id, "TableName=Peoples".
TFormParams PeopleChooserParams(int currentId);
// The Type_blank dictionary of the detail card.
TFormParams BlankTypeParams();

// What the people chooser handed back: the full name (result 0) and the id
// (result 1; a value that is not a number counts as 1). Nothing when the
// results hold no id: the card's field stays as it was.
struct TPersonChoice
{
    QString Name;
    int Id = 1;
};
std::optional<TPersonChoice> PersonFromResults(const QStringList &results);
// The chooser's results into a signer's field and shown name; false (and
// both unchanged) when they hold no id.
bool ApplyPersonChoice(const QStringList &results, TKVOInteger &field, QString &name);

// The signer field of a record by the label's tag.
template <class Record>
TKVOInteger &SignerField(Record &record, int tag)
{
    switch (tag) {
    case 1: return record.auditor;
    case 2: return record.checker;
    case 3: return record.supervisor;
    default: return record.author;
    }
}
// Result 0 of a dictionary, nothing when there is none.
std::optional<QString> FirstResult(const QStringList &results);

// Where the drawing file dialog starts and what it preselects.
struct TFileDialogStart
{
    QString Folder;
    QString Selected; // a file name to preselect; empty for none
};
// The folder of the box's path when the box is not empty (that path
// preselected), else the folder of the drawing-editor setting when it is
// set, else the home folder.
TFileDialogStart DrawingDialogStart(const QString &boxPath, const QString &editorSetting);
// A viewer starts only for a path that is not blank.
bool CanViewDrawing(const QString &boxPath);

// The four signers of a card's record and the names it shows for them.
class TCardSigners
{
public:
    virtual ~TCardSigners() = default;
    virtual TKVOInteger &Signer(int tag) = 0;
    // Cards of the short kinds have none.
    virtual bool HasSigners() const { return true; }
    const std::array<QString, kSignerCount> &SignerNames() const { return m_names; }
    // The people chooser's results for a signer: its name and id go into
    // the card (not yet saved). False when the results hold no id.
    bool ApplyPerson(int tag, const QStringList &results);

protected:
    // The names the record looked up when it was loaded.
    template <class Record>
    void TakeSignerNames(const Record &record)
    {
        m_names = {record.AuthorName(), record.AuditorName(), record.CheckerName(), record.SupervisorName()};
    }

private:
    std::array<QString, kSignerCount> m_names;
};

// "Добавить": id := 0 and insert, so that a shown item is stored again as a
// new one; when the insert fails the record keeps the id it showed.
template <class Record>
void InsertAsNew(Record &record)
{
    const int shown = record.id.Value();
    record.id.SetValue(0);
    try {
        record.Insert();
    } catch (...) {
        record.id.SetValue(shown);
        throw;
    }
}

// ---- what a card asks and says around its writes ----

// A card saves no item without a cipher and a name: EValueRefused naming
// the fields, before anything is written. For standard parts and materials
// (no cipher box) pass an empty cipher caption: then the name is needed.
void CheckItemNamed(const QString &cipher, const QString &named, const QString &cipherCaption,
                    const QString &namedCaption);
// The number of link rows that put the item into a product or assembly
// unit (where it is used); 0 for a product.
int ItemUseCount(TItemKind kind, int id);
// "Удалить ВТР.111.003 Кольцо ?" and, on the next line, where it is used:
// "Применяется в 2 местах; эти связи тоже будут удалены." or "Нигде не применяется."
QString ItemDeleteQuestion(const QString &cipher, const QString &named, int uses);
// "Удаление детали", ... ("Удаление изделия" for a product).
QString ItemDeleteCaption(TItemKind kind);
// An item of the kind with the same cipher (the same marking for standard
// parts and materials) exists already: the question to ask before a
// second one is added, and its caption; nothing when there is none.
struct TCardQuestionText
{
    QString Text;
    QString Caption;
};
std::optional<TCardQuestionText> SameCipherQuestion(TItemKind kind, const QString &cipher, const QString &named);
// What the main window's status bar says after a card's write.
QString ItemSavedStatus(TItemKind kind, TCardCommand command, const QString &cipher, const QString &named);
// The question before "Удалить" for the item a record shows; nothing when
// it shows none (its id is 0 or below).
template <class Record>
std::optional<TCardQuestionText> ItemDeleteQuestionFor(TItemKind kind, Record &record)
{
    const int id = record.id.Value();
    if (id <= 0)
        return std::nullopt;
    return TCardQuestionText{ItemDeleteQuestion(record.cipher.Value(), record.named.Value(), ItemUseCount(kind, id)),
                             ItemDeleteCaption(kind)};
}

// The message for an error of a card's write or read, for the user.
QString CardErrorText(const std::exception &error);

// The item a card shows stored (its kind's table, an id above 0) hears that
// another program deleted it: the kind's deletion notice with wParam
// Msg::FromOtherSession and the item's id.
bool DeletedInOtherSession(quint32 number, quintptr wParam, qintptr lParam, const QString &table, qint64 shownId);
// The question then put to the user; "Да" closes the card.
TCardQuestionText DeletedInOtherSessionQuestion(const QString &caption);
