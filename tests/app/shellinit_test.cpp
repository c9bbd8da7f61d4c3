// What InitTavrelApplication does to the application object: Qt's own texts
// in Russian, captions without the application's name appended; and the
// standard dialogs' texts that the program sets itself.

#include "app/appconstants.h"
#include "app/formeditorpath.h"
#include "app/settings.h"
#include "app/shellinit.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Runs `inspect` on the next modal dialog, then rejects it.
void answerNextDialog(const std::function<void(QDialog *)> &inspect)
{
    QTimer::singleShot(0, [inspect] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            answerNextDialog(inspect);
            return;
        }
        inspect(dialog);
        dialog->reject();
    });
}

class ShellInitTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { InitTavrelApplication(*qApp); }
};

TEST_F(ShellInitTest, QtsStandardButtonsAreRussian)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Вопрос ребром"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove('&'), "Да");
    EXPECT_EQ(box.button(QMessageBox::No)->text().remove('&'), "Нет");
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text().remove('&'), "Отмена");
}

// A display name set on the application would be appended by the window
// system to every caption (" — Tavrel"); unset, it follows the name.
TEST_F(ShellInitTest, NoDisplayNameIsAppendedToCaptions)
{
    EXPECT_EQ(QApplication::applicationName(), App::kTitle);
    QApplication::setApplicationName(QStringLiteral("Другое имя"));
    EXPECT_EQ(QApplication::applicationDisplayName(), "Другое имя");
    QApplication::setApplicationName(App::kTitle);
}

TEST_F(ShellInitTest, TheEditorChooserOffersApplications)
{
    TTavrelSettings settings;
    TFormEditorPath form(settings);
    QString title;
    QStringList filters;
    answerNextDialog([&](QDialog *dialog) {
        title = dialog->windowTitle();
        if (auto *files = qobject_cast<QFileDialog *>(dialog))
            filters = files->nameFilters();
    });
    EXPECT_EQ(form.ChooseFile(QDir::homePath()), QString());
    EXPECT_EQ(title, kEditorChooserTitle);
    EXPECT_EQ(filters, QStringList{"Applications (*)"});
}

} // namespace
