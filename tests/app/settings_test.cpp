/*
 * Checks TTavrelSettings against the real user-scope INI store: what missing values read as, under
 * which keys values are written, and how a stored text becomes a number. The store is cleared
 * before and after each test, so values neither come in from an earlier run nor stay behind.
 */
#include "app/settings.h"

#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear()
    {
        // Format, scope and both names must match those the settings class uses, or another store
        // would be cleared.
        QSettings store(QSettings::IniFormat, QSettings::UserScope, TTavrelSettings::kOrganization,
                        TTavrelSettings::kApplication);
        store.clear();
    }
    static QString file()
    {
        return QSettings(QSettings::IniFormat, QSettings::UserScope, TTavrelSettings::kOrganization,
                         TTavrelSettings::kApplication)
            .fileName();
    }
};

TEST_F(SettingsTest, MissingValuesReadEmptyAndWritesGoUnderTheirKeys)
{
    TTavrelSettings settings;
    EXPECT_EQ(settings.LastUser(), "");
    EXPECT_EQ(settings.DSN(), "");
    EXPECT_EQ(settings.TavrelEditor(), "");

    settings.SetLastUser("Петров");
    settings.SetDSN("Tavrel Demo");
    settings.SetTavrelEditor("/usr/bin/librecad");
    // A second accessor sees them at once: nothing is cached.
    TTavrelSettings other;
    EXPECT_EQ(other.LastUser(), "Петров");
    EXPECT_EQ(other.DSN(), "Tavrel Demo");
    EXPECT_EQ(other.TavrelEditor(), "/usr/bin/librecad");

    // Reads the file by its path, past the accessors, so a renamed key fails here even if reading
    // and writing still agree with each other.
    QSettings raw(file(), QSettings::IniFormat);
    EXPECT_EQ(raw.value(".Default/SOFTWARE/Vestrun/DEMO/Tavrel/LastUser").toString(), "Петров");
    EXPECT_EQ(raw.value(".Default/SOFTWARE/Vestrun/DEMO/Tavrel/DSN").toString(), "Tavrel Demo");
    EXPECT_EQ(raw.value(".Default/SOFTWARE/Vestrun/DEMO/Tavrel/TavrelEditor").toString(), "/usr/bin/librecad");
}

// Reading can also write: a missing value comes back as 0 and is then stored as "0". A text that
// is no integer also reads as 0 but stays as it was, so "1.5" is still "1.5" afterwards.
TEST_F(SettingsTest, DeltaCountsAnythingButANumberAsZero)
{
    const struct
    {
        const char *stored; // null: no value
        int expected;
        const char *after;
    } cases[] = {
        {nullptr, 0, "0"}, {"12", 12, "12"}, {"-3", -3, "-3"}, {"abc", 0, "abc"}, {"", 0, ""}, {"1.5", 0, "1.5"},
    };
    for (const auto &c : cases) {
        clear();
        if (c.stored)
            TTavrelSettings::WriteValue(TTavrelSettings::kVestrunKey, TTavrelSettings::kDelta, c.stored);
        EXPECT_EQ(TTavrelSettings().Delta(), c.expected) << (c.stored ? c.stored : "(none)");
        EXPECT_EQ(TTavrelSettings::ReadValue(TTavrelSettings::kVestrunKey, TTavrelSettings::kDelta), c.after);
    }
}

} // namespace
