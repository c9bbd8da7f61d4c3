/*
 * Drives the error dialog as a user would, with clicks and key presses, and checks its layout,
 * texts and return codes. Tests of appearance call Setup() on a form, show it through settle() and
 * read its state; tests of return codes go through runModal(), which answers the blocking
 * ShowODBCInfo() call from a timer. Most of them share the two records and the query built by
 * twoRecords(). The hidden query display depends on a code kept in QSettings, so the QueryCode
 * fixture clears that key around each test. main() has to prepare the platform and the settings
 * folder before the application object exists.
 */
#include "db/odbcexptinfoform.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>

namespace {

// The Windows line breaks are deliberate input: the details box is expected to show the query with
// plain line feeds.
const QString kSource = QStringLiteral("SELECT id\r\nFROM Izdelie\r\n");

EODBCInfo twoRecords()
{
    return EODBCInfo({{QStringLiteral("HY000"), 1, QStringLiteral("нет такой таблицы")},
                      {QStringLiteral("01000"), -5, QStringLiteral("b")}},
                     kSource);
}

// A record is written as state, native code in brackets, colon, text and a line feed, with an
// empty line between records. Negative native codes keep their sign.
const QString kTwoRecordLines = QStringLiteral("HY000 (1) : нет такой таблицы\n\n01000 (-5) : b\n");

QStringList captions(const QList<QPushButton *> &buttons)
{
    QStringList result;
    for (const QPushButton *b : buttons)
        result << b->text();
    return result;
}

// Geometry and visibility can be relied on only after the window is exposed and pending events are
// handled. A failed ASSERT here leaves only this helper, and the calling test goes on.
void settle(QWidget &w)
{
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QCoreApplication::processEvents();
}

// Runs `answer` on the modal dialog once it is up; closes it in any case.
std::optional<int> runModal(const std::function<int()> &show, const std::function<void(TODBCExptInfoForm &)> &answer)
{
    bool answered = false;
    QTimer timer;
    // show() blocks in the dialog's own event loop, so the answer has to come from a timer that
    // fires inside that loop.
    timer.setInterval(10);
    int attempts = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *form = qobject_cast<TODBCExptInfoForm *>(w);
            if (form && form->isVisible()) {
                // Stopped before answering, because the answer may process events and another tick
                // would then answer a second time.
                timer.stop();
                answered = true;
                answer(*form);
                // An answer that did not close the dialog would leave show() blocked for good.
                // Closing it here makes the result irNone, which then fails the comparison in the
                // test.
                if (form->isVisible())
                    form->done(irNone);
                return;
            }
        }
        // Gives up after about three seconds, 301 ticks of 10 ms.
        if (++attempts > 300)
            timer.stop();
    });
    timer.start();
    const int result = show();
    // An empty result separates "no dialog was found" from any code the dialog may return.
    if (!answered)
        return std::nullopt;
    return result;
}

// ---- button sets -------------------------------------------------------------

struct ButtonCase
{
    // A bit set of ib values; 0 leaves the choice to the dialog.
    int buttons;
    bool withDiagnostics;
    QStringList expected; // left to right
};

// GoogleTest calls this to describe the parameter in its output instead of dumping its bytes.
void PrintTo(const ButtonCase &c, std::ostream *os)
{
    *os << "set " << c.buttons << (c.withDiagnostics ? " with" : " without") << " diagnostics";
}

class ButtonSets : public testing::TestWithParam<ButtonCase>
{
};

TEST_P(ButtonSets, ChosenButtonsSitFromTheRightEdge)
{
    const ButtonCase &c = GetParam();
    const EODBCInfo info = twoRecords();
    TODBCExptInfoForm form;
    form.Setup(QStringLiteral("t"), QStringLiteral("m"), c.withDiagnostics ? &info : nullptr, c.buttons, ikError);
    settle(form);

    const QList<QPushButton *> shown = form.VisibleButtons();
    EXPECT_EQ(captions(shown), c.expected);
    const int n = int(shown.size());
    // A button is 110 wide with gaps of 4 and a margin of 4 on either side. Two buttons need 2*110
    // + 4 + 8 = 232, so the minimum of 400 applies; six need 660 + 20 + 8 = 688 and widen the
    // window.
    EXPECT_EQ(form.width(), std::max(400, n * 110 + (n - 1) * 4 + 8));
    EXPECT_EQ(form.height(), 130);

    // Walks from the last button to the first. In a window 400 wide the last one starts at 396 -
    // 110 = 286, and the next one at 282 - 110 = 172.
    int right = form.width() - 4;
    for (int i = n - 1; i >= 0; --i) {
        const QRect g = shown.at(i)->geometry();
        EXPECT_EQ(g, QRect(right - 110, 2, 110, 28)) << shown.at(i)->text().toStdString();
        right -= 114;
    }
    // Looks at all buttons of the form, so one that was not chosen but is still visible is found
    // too.
    for (QPushButton *b : form.findChildren<QPushButton *>())
        EXPECT_EQ(b->isVisible(), shown.contains(b)) << b->text().toStdString();
}

// The cases show how the set is completed. An empty set gives OK, plus the details button if there
// are records. Cancel alone gets OK added, but Save or Retry with Ignore do not. A details button
// that was asked for is dropped when there are no records.
INSTANTIATE_TEST_SUITE_P(
    ODBCExptInfoForm, ButtonSets,
    testing::Values(ButtonCase{0, true, {"OK", "Подробно"}},
                    ButtonCase{ibCancel, true, {"OK", "Отменить"}},
                    ButtonCase{0, false, {"OK"}},
                    ButtonCase{ibCancel | ibDetails, false, {"OK", "Отменить"}},
                    ButtonCase{ibSave, true, {"Сохранить"}},
                    ButtonCase{ibRetry | ibIgnore, true, {"Повторить", "Игнорировать"}},
                    ButtonCase{ibOK | ibSave | ibRetry | ibIgnore | ibCancel | ibDetails, true,
                               {"OK", "Сохранить", "Повторить", "Игнорировать", "Отменить", "Подробно"}}));

TEST(ODBCExptInfoForm, ButtonsFollowTheRightEdgeWhenTheWindowWidens)
{
    TODBCExptInfoForm form;
    form.Setup(QString(), QString(), nullptr, ibCancel, ikError);
    settle(form);
    form.resize(700, form.height());
    // A resize may reach the window later, so the test waits for it before measuring.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.width() == 700; }, 2000));
    QCoreApplication::processEvents();
    // QRect::right() is left + width - 1, so one is added to get the real edge.
    EXPECT_EQ(form.VisibleButtons().last()->geometry().right() + 1, 700 - 4);
}

// ---- results -----------------------------------------------------------------

struct ResultCase
{
    const char *press; // a button caption, or "Esc"
    int result;
};

void PrintTo(const ResultCase &c, std::ostream *os) { *os << c.press; }

class Results : public testing::TestWithParam<ResultCase>
{
};

TEST_P(Results, ShowODBCInfoReturnsTheButtonsResult)
{
    const ResultCase &c = GetParam();
    const EODBCInfo info = twoRecords();
    const QString press = QString::fromUtf8(c.press);
    // The mask 63 sets the six lowest bits so that each caption in the table can be pressed. A
    // caption that matches no button leaves the dialog open, and runModal() closes it with irNone.
    const std::optional<int> result = runModal(
        [&] { return ShowODBCInfo(QStringLiteral("t"), QStringLiteral("m"), &info, 63, ikError); },
        [&](TODBCExptInfoForm &form) {
            if (press == QLatin1String("Esc")) {
                QTest::keyClick(&form, Qt::Key_Escape);
                return;
            }
            for (QPushButton *b : form.VisibleButtons())
                if (b->text() == press)
                    b->click();
        });
    ASSERT_TRUE(result.has_value()) << "the dialog never showed";
    EXPECT_EQ(*result, c.result);
}

// Save returns the same code as OK, so a caller cannot tell them apart by the result. Escape
// counts as Cancel.
INSTANTIATE_TEST_SUITE_P(ODBCExptInfoForm, Results,
                         testing::Values(ResultCase{"OK", irOK}, ResultCase{"Сохранить", irOK},
                                         ResultCase{"Повторить", irRetry}, ResultCase{"Игнорировать", irIgnore},
                                         ResultCase{"Отменить", irCancel}, ResultCase{"Esc", irCancel}));

TEST(ODBCExptInfoForm, DetailsToggleDoesNotCloseTheModalDialog)
{
    const EODBCInfo info = twoRecords();
    bool expandedWhileOpen = false;
    const std::optional<int> result = runModal(
        [&] { return ShowODBCInfo(QString(), QString(), &info, 0, ikError); },
        [&](TODBCExptInfoForm &form) {
            form.DetailsButton()->click();
            // Recorded while the dialog is still open, because the form is out of reach once
            // ShowODBCInfo() has returned.
            expandedWhileOpen = form.isVisible() && form.IsExpanded();
            QTest::keyClick(&form, Qt::Key_Escape);
        });
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(expandedWhileOpen);
    EXPECT_EQ(*result, irCancel);
}

// ---- captions, pictures, message -------------------------------------------------

struct CaptionCase
{
    const char *caption;
    int kind;
    const char *title;
    int picture;
};

void PrintTo(const CaptionCase &c, std::ostream *os) { *os << '"' << c.caption << "\" kind " << c.kind; }

class Captions : public testing::TestWithParam<CaptionCase>
{
};

// A caption that is empty or only spaces is replaced by the title of the kind. A given caption
// wins, but the picture still follows the kind, as the last case shows.
TEST_P(Captions, TitleAndPicture)
{
    const CaptionCase &c = GetParam();
    TODBCExptInfoForm form;
    form.Setup(QString::fromUtf8(c.caption), QStringLiteral("m"), nullptr, 0, c.kind);
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8(c.title));
    EXPECT_EQ(form.PictureIndex(), c.picture);
    EXPECT_FALSE(form.Picture().isNull());
    // A pixmap's size is in device pixels, so 64 by 64 is multiplied by the ratio; at a ratio of 2
    // it is 128 by 128.
    EXPECT_EQ(form.Picture().size(), QSize(64, 64) * form.Picture().devicePixelRatio());
}

INSTANTIATE_TEST_SUITE_P(ODBCExptInfoForm, Captions,
                         testing::Values(CaptionCase{"", ikError, "Ошибка", 3},
                                         CaptionCase{"   ", ikWarning, "Предупреждение", 2},
                                         CaptionCase{"", ikConfirmation, "Подтверждение", 1},
                                         CaptionCase{"", ikInformation, "Информация", 0},
                                         CaptionCase{"Сохранение", ikWarning, "Сохранение", 2}));

TEST(ODBCExptInfoForm, MessageIsTrimmedAndNeverBlank)
{
    TODBCExptInfoForm form;
    form.Setup(QString(), QStringLiteral("  \t "), nullptr, 0, ikError);
    EXPECT_EQ(form.MessageText(), QStringLiteral("<Нет информации>"));
    // The same form is set up again, and the new message must replace the placeholder.
    form.Setup(QString(), QStringLiteral("  Нет связи\n"), nullptr, 0, ikError);
    EXPECT_EQ(form.MessageText(), QStringLiteral("Нет связи"));
}

// ---- details box -------------------------------------------------------------------

TEST(ODBCExptInfoForm, DetailsBoxWithoutRecords)
{
    const EODBCInfo empty(QList<TODBCDetail>(), kSource);
    // No info and an info without records must look the same. The cast gives both list elements
    // one pointer type, which the loop needs to deduce the list.
    for (const EODBCInfo *info : {static_cast<const EODBCInfo *>(nullptr), &empty}) {
        TODBCExptInfoForm form;
        form.Setup(QString(), QString(), info, ibDetails, ikError);
        EXPECT_EQ(form.DetailsText(), QStringLiteral("<Нет дополнительной информации>"));
    }
}

TEST(ODBCExptInfoForm, DetailsButtonExpandsAndCollapses)
{
    const EODBCInfo info = twoRecords();
    TODBCExptInfoForm form;
    form.Setup(QString(), QString(), &info, ibDetails, ikError);
    settle(form);
    // The text is already filled in while the box is still hidden.
    EXPECT_EQ(form.DetailsText(), kTwoRecordLines);
    EXPECT_FALSE(form.DetailsBox()->isVisible());

    form.DetailsButton()->click();
    // Expanding doubles the height from 130 to 260, and the details button gives its place to the
    // brief one.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.height() == 260; }, 2000));
    EXPECT_TRUE(form.DetailsBox()->isVisible());
    EXPECT_EQ(captions(form.VisibleButtons()), QStringList({"OK", "Сокращенно"}));

    form.BriefButton()->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.height() == 130; }, 2000));
    EXPECT_FALSE(form.DetailsBox()->isVisible());
    EXPECT_EQ(captions(form.VisibleButtons()), QStringList({"OK", "Подробно"}));
}

// ---- the typed code that shows the query ------------------------------------------

class QueryCode : public testing::Test
{
protected:
    // Cleared before and after, so a code left by one test cannot change which keys another has to
    // type.
    void SetUp() override { QSettings().remove(kQueryCodeSettingsKey); }
    void TearDown() override { QSettings().remove(kQueryCodeSettingsKey); }

    const EODBCInfo info = twoRecords();
    // The query stands between two marker lines, followed by an empty line and the usual record
    // lines.
    const QString queryLines = QStringLiteral("<Запрос>\nSELECT id\nFROM Izdelie\n<Конец запроса>\n\n") + kTwoRecordLines;
};

TEST_F(QueryCode, TypingTheCodeTwiceShowsThenHidesTheQuery)
{
    TODBCExptInfoForm form;
    form.Setup(QString(), QString(), &info, 0, ikError);
    settle(form);
    EXPECT_EQ(form.QueryCode(), kDefaultQueryCode);

    QTest::keyClicks(&form, "sql");
    EXPECT_TRUE(form.QueryDisplay());
    EXPECT_EQ(form.DetailsText(), queryLines);

    // Upper case works as well as lower case, and the code acts as a switch: the second typing
    // hides the query again.
    QTest::keyClicks(&form, "SQL");
    EXPECT_FALSE(form.QueryDisplay());
    EXPECT_EQ(form.DetailsText(), kTwoRecordLines);
}

TEST_F(QueryCode, AWrongLetterRestartsTheTyping)
{
    TODBCExptInfoForm form;
    form.Setup(QString(), QString(), &info, 0, ikError);
    settle(form);

    // The x clears the "s" typed so far, and "ql" alone does not begin the code.
    QTest::keyClicks(&form, "sxql");
    EXPECT_FALSE(form.QueryDisplay());
    QTest::keyClicks(&form, "ssql"); // the second "s" clears the buffer, "q" and "l" find no start
    EXPECT_FALSE(form.QueryDisplay());
    QTest::keyClick(&form, Qt::Key_S);
    QTest::keyClick(&form, Qt::Key_Right); // keys outside the typing range leave the buffer alone
    QTest::keyClicks(&form, "ql");
    EXPECT_TRUE(form.QueryDisplay());
}

TEST_F(QueryCode, KeysTypedIntoAChildCountOnce)
{
    TODBCExptInfoForm form;
    form.Setup(QString(), QString(), &info, 0, ikError);
    settle(form);
    form.DetailsButton()->click();
    // A key that a child does not use is passed on to its parent, so the form could see it twice.
    // Counted that way, "sql" would become "ssqqll" and never match.
    QTest::keyClicks(form.DetailsBox(), "sql");
    EXPECT_TRUE(form.QueryDisplay());
    // After expanding, the details button is hidden, so the keys go to whichever of the two is
    // visible. This second typing switches the display off.
    QTest::keyClicks(form.DetailsButton()->isVisible() ? form.DetailsButton() : form.BriefButton(), "sql");
    EXPECT_FALSE(form.QueryDisplay());
}

TEST_F(QueryCode, QueryWithoutRecords)
{
    const EODBCInfo empty(QList<TODBCDetail>(), QStringLiteral("DELETE FROM CE"));
    TODBCExptInfoForm form;
    form.Setup(QString(), QString(), &empty, 0, ikError);
    settle(form);
    QTest::keyClicks(&form, "sql");
    // Without records the text ends after the closing marker, with no empty line and no
    // placeholder.
    EXPECT_EQ(form.DetailsText(), QStringLiteral("<Запрос>\nDELETE FROM CE\n<Конец запроса>\n"));
}

TEST_F(QueryCode, CodeComesFromTheSettings)
{
    // Written before the form is created, because QueryCode() is expected to have the value
    // straight after construction.
    QSettings().setValue(kQueryCodeSettingsKey, QStringLiteral("Жук"));
    {
        TODBCExptInfoForm form;
        EXPECT_EQ(form.QueryCode(), QStringLiteral("Жук"));
        form.Setup(QString(), QString(), &info, 0, ikError);
        settle(form);
        // A stored code replaces the default, which must no longer work.
        QTest::keyClicks(&form, "sql");
        EXPECT_FALSE(form.QueryDisplay());
    }
    // Too short, too long, containing a digit, and empty: a usable code has exactly three letters,
    // and anything else falls back to the default.
    for (const char *bad : {"sq", "sqls", "s1l", ""}) {
        QSettings().setValue(kQueryCodeSettingsKey, QString::fromLatin1(bad));
        EXPECT_EQ(TODBCExptInfoForm::StoredQueryCode(), kDefaultQueryCode) << bad;
    }
    QSettings().setValue(kQueryCodeSettingsKey, QStringLiteral("abc"));
    TODBCExptInfoForm form;
    form.Setup(QString(), QString(), &info, 0, ikError);
    settle(form);
    QTest::keyClicks(&form, "ABC");
    EXPECT_TRUE(form.QueryDisplay());
}

} // namespace

int main(int argc, char **argv)
{
    // Lets the tests run without a display, while a platform chosen from outside is respected. It
    // must be set before QApplication is created, which reads it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    // On Unix, QSettings keeps its files under this folder, so the tests do not touch the user's
    // own settings. It has to be set before the first QSettings is used.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    QApplication app(argc, argv);
    // A QSettings made without arguments finds its storage by these two names, so they must be set
    // before the tests run.
    QCoreApplication::setOrganizationName(QStringLiteral("TavrelTests"));
    QCoreApplication::setApplicationName(QStringLiteral("odbcexptinfoform_test"));
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
