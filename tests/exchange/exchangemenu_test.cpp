// "Экспорт структуры…" and "Собрать комплект…" from the tree's context menu
// and "Импорт структуры…" from "Сервис": all open for the selected assembly
// unit; the export and the drawing set only for a product or an assembly
// unit.

#include "mainwindowfixture.h"
#include "modalwatcher.h"

#include "exchange/exchangeregistration.h"
#include "exchange/formdrawingset.h"
#include "exchange/formexportstructure.h"
#include "exchange/formimportstructure.h"

#include "app/commands.h"
#include "app/structuremodel.h"
#include "app/structuretree.h"
#include "app/windowregistry.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// Works the exchange commands through the main window's own actions, so that enabling, titles and
// the node handed over are checked together. The test selects the pump body, triggers each action
// in turn, and a modal watcher reads the dialog's title and the field that names the node before
// closing it. Then it selects a detail under the same unit and checks which actions stay enabled.
// The window and the collected errors come from the base fixture.
class ExchangeMenuTest : public MainWindowTest
{
};

TEST_P(ExchangeMenuTest, ExportAndImportOpenForTheSelectedUnit)
{
    RegisterExchangeWindows();
    startSession();
    // Persistent, because the index is used again after three dialogs have run and must survive
    // changes to the model's rows.
    const QPersistentModelIndex body = openPumpBody();
    ASSERT_TRUE(body.isValid());
    const QString cipher = item(body).Cipher;
    select(body);
    EXPECT_TRUE(TreeMenuCommands().contains(TTavrelCommand::ExportStructure));
    EXPECT_TRUE(TreeMenuCommands().contains(TTavrelCommand::PackDrawingSet));
    for (TTavrelCommand command :
         {TTavrelCommand::ExportStructure, TTavrelCommand::ImportStructure, TTavrelCommand::PackDrawingSet}) {
        QAction *action = m_window->Action(command);
        ASSERT_TRUE(action->isEnabled());
        QString title;
        QString shown;
        // Created before trigger(): the callback fills title and shown while the dialog is open,
        // and both are compared once trigger() has returned.
        TModalWatcher watcher([&](QWidget *modal) {
            QTest::qWait(50); // the initialisation message
            title = modal->windowTitle();
            if (auto *form = qobject_cast<TFormExportStructure *>(modal))
                shown = form->FilePath()->text();
            // A disabled choice yields an empty string, so the cipher check below also proves that
            // loading into the node is offered.
            if (auto *form = qobject_cast<TFormImportStructure *>(modal))
                shown = form->IntoNode()->isEnabled() ? form->IntoNode()->text() : QString();
            if (auto *form = qobject_cast<TFormDrawingSet *>(modal))
                shown = form->Owner()->text();
            modal->close();
        });
        action->trigger();
        // Menu texts may carry a mnemonic ampersand; text() returns a copy, so stripping it leaves
        // the action as it was.
        EXPECT_EQ(title, action->text().remove(u'&'));
        EXPECT_TRUE(shown.contains(cipher)) << shown.toStdString();
    }
    EXPECT_EQ(m_window->Action(TTavrelCommand::ExportStructure)->text().remove(u'&'), QStringLiteral("Экспорт структуры…"));
    EXPECT_EQ(m_window->Action(TTavrelCommand::ImportStructure)->text().remove(u'&'), QStringLiteral("Импорт структуры…"));
    EXPECT_EQ(m_window->Action(TTavrelCommand::PackDrawingSet)->text().remove(u'&'), QStringLiteral("Собрать комплект…"));
    // A detail has no structure to export.
    for (int i = 0; i < childCount(body); ++i)
        if (const QModelIndex child = m_window->TreeModel()->index(i, 0, body);
            item(child).TableName == QLatin1String("Detailes")) {
            select(child);
            EXPECT_FALSE(m_window->Action(TTavrelCommand::ExportStructure)->isEnabled());
            EXPECT_FALSE(m_window->Action(TTavrelCommand::PackDrawingSet)->isEnabled());
            EXPECT_TRUE(m_window->Action(TTavrelCommand::ImportStructure)->isEnabled());
            break;
        }
    EXPECT_TRUE(m_errors.isEmpty()) << m_errors.join(u'\n').toStdString();
}

TAVREL_DB_TEST_SUITE(ExchangeMenuTest);

} // namespace
