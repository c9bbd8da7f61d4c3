// "Заменить везде…" and "Удалить везде…" on the demo structure, on both
// backends, opened through the window registry as a tree node opens them:
// the rows of the part all ticked, the new quantities shown as the factor
// changes, the preview, the write with the rows left unticked untouched and
// the windows told, the question where a parent holds the new part already,
// and a refusal that writes nothing.
//
// With TAVREL_SHOT_DIR set, the dialog and the preview are saved there as
// pictures.

#include "dbtest.h"
#include "modalwatcher.h"
#include "programsession.h"
#include "testsession.h"

#include "reports/formreplace.h"
#include "reports/formreplacepreview.h"
#include "reports/itemchooser.h"
#include "reports/reportregistration.h"
#include "reports/reportwindow.h"

#include "app/windowregistry.h"

#include "model/izd.h"
#include "model/windowmessages.h"

#include "db/connectionpool.h"
#include "db/sessionconnection.h"

#include <optional>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

// Stands in for the main window and logs the broadcasts: "0957 12", "0432 CE:5 Izdelie:1".
class TBroadcastLog : public QObject
{
public:
    // Registers the log as the main window, so the messages meant for it arrive in event() below.
    // The destructor takes the registration back, because a pointer left there would outlive the
    // object.
    TBroadcastLog() { SetMainWindow(this); }
    ~TBroadcastLog() override { SetMainWindow(nullptr); }
    QStringList entries;
    bool event(QEvent *event) override
    {
        // Only a message whose number is Msg::Broadcast is logged and swallowed. Anything else,
        // ordinary Qt events included, goes on to QObject::event.
        const TMessageEvent *message = AsMessage(event);
        if (!message || message->Msg() != Msg::Broadcast)
            return QObject::event(event);
        // WParam carries the number of the broadcast. It is logged as hexadecimal padded to four
        // digits, so 0x958 becomes "0958", which is the form the tests search for.
        const auto number = quint32(message->WParam());
        QString entry = QStringLiteral("%1").arg(number, 4, 16, QLatin1Char('0'));
        // For PathChanged a non-zero LParam is a pointer to a TPathList, and its steps are written
        // out here while the message is being handled. A zero LParam takes the other branch and is
        // logged as a plain 0, so a null pointer is never read.
        if (number == Msg::PathChanged && message->LParam() != 0)
            for (const TPathEntry &step : *ParamPointer<TPathList>(message->LParam()))
                entry += QStringLiteral(" %1:%2").arg(step.first).arg(step.second);
        else
            entry += u' ' + QString::number(message->LParam());
        entries.append(entry);
        return true;
    }
};

class ReplaceWindowTest : public DemoDbTest
{
protected:
    void SetUp() override
    {
        DemoDbTest::SetUp();
        // The base class may skip the test or fail in its own SetUp. Returning here leaves
        // m_program and m_db empty, and resetting them in TearDown then does nothing.
        if (IsSkipped() || HasFatalFailure())
            return;
        m_program.emplace(connectionString());
        // The registry is emptied before the report windows are registered, so each test starts
        // with the same set of forms whatever ran before it.
        ClearTavrelForms();
        RegisterReportWindows();
        m_db = std::make_unique<TTestSession>(connectionString());
        // ErrorBox() hands out a shared hook, and this lambda captures the fixture. TearDown has
        // to clear it, or a later error would write into a destroyed fixture. Errors are collected
        // in a list, so the tests can check that it stays empty.
        TReportWindow::ErrorBox() = [this](QWidget *, const std::exception &error) {
            errors.append(QString::fromUtf8(error.what()));
        };
        nut = m_db->intValue(QStringLiteral("SELECT id FROM Standartes WHERE named = '%1'").arg(kNut));
        // Adds the replacement part. No unit holds it yet, so the rows later found for it come
        // from the test itself or from the dialog's write.
        m_db->exec(QStringLiteral("INSERT INTO Standartes (cipher, named) VALUES ('', '%1')").arg(kNewNut));
        newNut = m_db->intValue(QStringLiteral("SELECT id FROM Standartes WHERE named = '%1'").arg(kNewNut));
    }
    void TearDown() override
    {
        TReportWindow::ErrorBox() = {};
        // Puts back a preview that runs modally. The first test installs a lambda that refers to
        // its own local variables, and those are gone by now.
        TFormReplace::ShowPreview() = [](TFormReplacePreview &preview) { return preview.exec(); };
        // The test's session and then the program session are dropped before the base class tears
        // down, the reverse of the order in which SetUp made them.
        m_db.reset();
        m_program.reset();
        ClearTavrelForms();
        DemoDbTest::TearDown();
    }

    // Opens the alias for a standard part's node; `drive` gets the dialog
    // once it shows the rows, and message boxes are answered with `answer`.
    bool openFor(const QString &alias, int standard, const QString &named,
                 const std::function<void(TFormReplace &)> &drive, QMessageBox::StandardButton answer = QMessageBox::Ok)
    {
        TIzdNode node;
        node.Id = standard;
        node.TableName = QStringLiteral("Standartes");
        node.Named = named;
        // The watcher must exist before OpenTavrelForm is called, because the dialog is driven
        // from this callback while that call is still running. It also receives the message boxes
        // that Write() raises from inside `drive`, so the callback can be entered again before
        // `drive` returns.
        TModalWatcher watcher([&](QWidget *modal) {
            if (auto *form = qobject_cast<TFormReplace *>(modal)) {
                // The rows may come after the dialog is shown, so up to five seconds are allowed.
                // This is an EXPECT, so `drive` still runs after a timeout and has to check the
                // row count itself where it relies on it.
                EXPECT_TRUE(QTest::qWaitFor([&] { return form->Rows()->topLevelItemCount() > 0; }, 5000));
                drive(*form);
                // A dialog that `drive` left open is dismissed here, for instance after an ASSERT
                // ended the lambda early. Otherwise the modal loop would keep the test waiting.
                if (form->isVisible())
                    form->reject();
            } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                boxes.append(box->text());
                // The requested button is clicked if the box has it, and Ok otherwise. With Yes as
                // the answer, a question gets Yes and a plain notice still gets Ok.
                box->button(box->button(answer) ? answer : QMessageBox::Ok)->click();
            } else {
                modal->close();
            }
        });
        const TTreeNodeValue value{{}, node};
        return OpenTavrelForm(alias, nullptr, &value);
    }
    bool openForNut(const QString &alias, const std::function<void(TFormReplace &)> &drive,
                    QMessageBox::StandardButton answer = QMessageBox::Ok)
    {
        return openFor(alias, nut, kNut, drive, answer);
    }
    // "parent kind:id×num" of the rows that hold an item, by table and id.
    QStringList holders(int standard)
    {
        // The rows come table by table and by row id within a table, for example
        // "CE_Standartes_tree 7×4". The first test compares this order with the dialog's rows one
        // by one, so a change in the sorting would break it.
        QStringList out;
        for (const char *table : {"Izdelie_Standartes_tree", "CE_Standartes_tree"})
            for (const QStringList &row :
                 m_db->rows(QStringLiteral("SELECT id_parent, num FROM %1 WHERE id_child = %2 ORDER BY id")
                                .arg(QLatin1String(table))
                                .arg(standard)))
                out.append(QStringLiteral("%1 %2×%3").arg(QLatin1String(table), row[0], row[1]));
        return out;
    }
    static QStringList column(QTreeWidget *list, int column)
    {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out.append(list->topLevelItem(i)->text(column));
        return out;
    }
    static void shot(QWidget *window, const QString &name)
    {
        const QString folder = qEnvironmentVariable("TAVREL_SHOT_DIR");
        if (!folder.isEmpty())
            window->grab().save(folder + u'/' + name + QStringLiteral(".png"));
    }

    // Declared first, so it is registered as the main window before SetUp creates the program
    // session, and it is destroyed after the other members.
    TBroadcastLog log; // the main window while it lives
    QStringList errors;
    QStringList boxes;
    // A nut of the demo that three units hold, and a new one.
    const QString kNut = QStringLiteral("Гайка М12-6Н.5.019 ГОСТ 5915-70");
    // Differs from kNut only in "8.019" against "5.019", so the filter text "Н.8.019" matches this
    // nut and not the old one.
    const QString kNewNut = QStringLiteral("Гайка М12-6Н.8.019 ГОСТ 5915-70");
    int nut = 0;
    int newNut = 0;
    // Optional because the session needs the connection string and so can be created only after
    // the base SetUp has run.
    std::optional<TProgramSession> m_program;
    std::unique_ptr<TTestSession> m_db;
};

TEST_P(ReplaceWindowTest, ReplacesInTheTickedRowsAfterAPreviewAndTellsTheWindows)
{
    const QStringList before = holders(nut);
    // With three rows or more, unticking one still leaves at least two to replace.
    ASSERT_GE(before.size(), 3) << "the demo's nut is used in several units";
    QStringList shownQuantities;
    QStringList previewLines;
    int previewTotals = 0;
    bool previewWritable = false;
    // Stands in for the modal preview. It records what the preview shows and returns Rejected at
    // once, so Preview() comes back without a user and the write is left to the explicit Write()
    // below.
    TFormReplace::ShowPreview() = [&](TFormReplacePreview &preview) {
        previewLines = column(preview.Lines(), 2);
        previewTotals = preview.Totals()->topLevelItemCount();
        previewWritable = preview.WriteButton()->isEnabled();
        preview.show();
        shot(&preview, QStringLiteral("replace-preview"));
        return int(QDialog::Rejected);
    };
    const bool written = openForNut(QStringLiteral("Заменить везде…"), [&](TFormReplace &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Заменить везде…"));
        EXPECT_FALSE(form.Removing());
        EXPECT_EQ(form.PartChooser()->CurrentId(), nut);
        QTreeWidget *rows = form.Rows();
        ASSERT_EQ(rows->topLevelItemCount(), before.size());
        for (int i = 0; i < rows->topLevelItemCount(); ++i)
            EXPECT_EQ(rows->topLevelItem(i)->checkState(0), Qt::Checked);
        EXPECT_EQ(form.NewPartChooser()->CurrentId(), 0) << "no new part until one is picked";
        form.NewPartChooser()->Filter()->setText(QStringLiteral("Н.8.019"));
        form.NewPartChooser()->Reload();
        // The later steps need this part to be chosen. A failed ASSERT leaves only the lambda, and
        // the test goes on with the checks after openForNut.
        ASSERT_EQ(form.NewPartChooser()->CurrentId(), newNut);
        form.Factor()->setText(QStringLiteral("2"));
        rows->topLevelItem(rows->topLevelItemCount() - 1)->setCheckState(0, Qt::Unchecked);
        // Read after both the factor and the tick have changed, so the column must show the effect
        // of the two together.
        shownQuantities = column(rows, 5);
        // Without a reason "Записать" refuses and says why.
        EXPECT_FALSE(form.Write());
        form.Reason()->setText(QStringLiteral("Извещение ВТР.45-2026"));
        form.show();
        shot(&form, QStringLiteral("replace-dialog"));
        form.Preview();
        EXPECT_TRUE(form.Write());
    });
    EXPECT_TRUE(written);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
    // The only box is the refusal of the first Write(). The second one, with a reason given, asks
    // nothing, since no parent holds the new nut yet.
    EXPECT_EQ(boxes, QStringList({QStringLiteral("Ничего не записано:\nНе указана причина изменения.")}));

    // Each ticked row's new quantity is twice the old; the unticked one shows none.
    const int last = int(before.size()) - 1;
    QStringList expectedQuantities;
    QStringList expectedAfter;
    for (int i = 0; i < before.size(); ++i) {
        // Takes the number after the sign: "CE_Standartes_tree 7×4" gives 4, so 8 is expected with
        // the factor 2. The last row was unticked and shows a dash instead.
        const int num = before[i].section(u'×', 1).toInt();
        expectedQuantities.append(i == last ? QStringLiteral("—") : QString::number(2 * num));
    }
    EXPECT_EQ(shownQuantities, expectedQuantities);
    EXPECT_EQ(previewLines.size(), before.size() - 1);
    EXPECT_TRUE(previewLines.first().startsWith(kNewNut + QStringLiteral(" × ")))
        << previewLines.first().toStdString();
    EXPECT_GE(previewTotals, 1);
    EXPECT_TRUE(previewWritable);

    // The nut stays only where its row was unticked.
    EXPECT_EQ(holders(nut).size(), 1);
    // No parent held the new nut before, so each ticked row becomes one row of it and none are
    // merged.
    EXPECT_EQ(holders(newNut).size(), before.size() - 1);
    EXPECT_TRUE(log.entries.contains(QStringLiteral("0958 %1").arg(newNut))) << log.entries.join(u',').toStdString();
    EXPECT_TRUE(std::any_of(log.entries.begin(), log.entries.end(),
                            [](const QString &e) { return e.startsWith(QStringLiteral("0432 CE:")); }));
}

TEST_P(ReplaceWindowTest, AParentHoldingTheNewPartAsksToAddTheQuantitiesAndARemovalNeedsAReason)
{
    // One of the nut's parents holds the new nut already.
    const QStringList nutRows = holders(nut);
    ASSERT_FALSE(nutRows.isEmpty());
    // Picks a unit from the CE table, because the extra row below is written to that same table.
    const int unit = m_db->intValue(
        QStringLiteral("SELECT id_parent FROM CE_Standartes_tree WHERE id_child = %1 ORDER BY id").arg(nut));
    m_db->exec(QStringLiteral("INSERT INTO CE_Standartes_tree (id_parent, id_child, num) VALUES (%1, %2, 5)")
                   .arg(unit)
                   .arg(newNut));
    const bool written = openForNut(
        QStringLiteral("Заменить везде…"),
        [&](TFormReplace &form) {
            form.NewPartChooser()->Filter()->setText(QStringLiteral("Н.8.019"));
            form.NewPartChooser()->Reload();
            form.Reason()->setText(QStringLiteral("Замена вала"));
            // The box for adding to held quantities starts unticked, so Write() has to ask. The
            // Yes passed to openForNut answers it.
            EXPECT_FALSE(form.AddToHeld()->isChecked());
            EXPECT_TRUE(form.Write());
        },
        QMessageBox::Yes);
    EXPECT_TRUE(written);
    // An ASSERT, because boxes[0] is read next.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("уже содержит «") + kNewNut + QStringLiteral("» (количество 5)")))
        << boxes[0].toStdString();
    EXPECT_TRUE(holders(nut).isEmpty());
    // The count shows that the quantities were merged. With three rows of the old nut and the one
    // inserted above there are four rows before the write. The shared parent ends with a single
    // row, so three remain, where a write without merging would leave four.
    EXPECT_EQ(holders(newNut).size(), nutRows.size());

    // Removing the new nut: refused without a reason, then written.
    boxes.clear();
    bool removedNothing = false;
    EXPECT_TRUE(openFor(QStringLiteral("Удалить везде…"), newNut, kNewNut, [&](TFormReplace &form) {
        EXPECT_TRUE(form.Removing());
        // isVisibleTo asks whether the field would show once the form does, so the check doesn't
        // depend on the form being visible at this moment.
        EXPECT_FALSE(form.Factor()->isVisibleTo(&form));
        // The first Write() has no reason and must refuse. The result of the second is not read
        // here, as openFor returns it to the EXPECT_TRUE around the call.
        removedNothing = !form.Write();
        form.Reason()->setText(QStringLiteral("Гайка больше не нужна"));
        form.show();
        shot(&form, QStringLiteral("remove-dialog"));
        form.Write();
    }));
    EXPECT_TRUE(removedNothing);
    EXPECT_EQ(boxes, QStringList({QStringLiteral("Ничего не записано:\nНе указана причина изменения.")}));
    EXPECT_TRUE(holders(newNut).isEmpty());
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

TAVREL_DB_TEST_SUITE(ReplaceWindowTest);

} // namespace
