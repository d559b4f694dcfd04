/*
 * Tests name lookup in the embedded media. A name matches its stored item ignoring case, and the
 * item's bytes are the Qt resource's own bytes, at the same address and size. An unknown name
 * throws NotFound with a message built from the name exactly as asked. Matching must also work
 * under a Turkish locale.
 */
#include <gtest/gtest.h>

#include <QResource>
#include <clocale>
#include <cstdlib>
#include <string>

#include "media/embedded.h"
#include "media/items.h"

namespace {

struct Lookup {
    const char* asked;
    const char* stored;
};

// Prints a case as its quoted name in test output.
void PrintTo(const Lookup& c, std::ostream* os) { *os << '"' << c.asked << '"'; }

// The names as the game asks for them, then other spellings of a few.
const Lookup lookups[] = {
    {"START", "START"},
    {"RED", "RED"},
    {"BLUE", "BLUE"},
    {"YELLOW", "YELLOW"},
    {"GREEN", "GREEN"},
    {"atari", "ATARI"},
    {"hazure", "HAZURE"},
    {"smile", "SMILE"},
    {"bad", "BAD"},
    {"quauter1", "QUAUTER1"},
    {"quauter11", "QUAUTER11"},
    {"quauter2", "QUAUTER2"},
    {"quauter22", "QUAUTER22"},
    {"quauter3", "QUAUTER3"},
    {"quauter33", "QUAUTER33"},
    {"quauter4", "QUAUTER4"},
    {"quauter44", "QUAUTER44"},
    {"start", "START"},
    {"Red", "RED"},
    {"ATARI", "ATARI"},
    {"qUaUtEr44", "QUAUTER44"},
};

class Find : public testing::TestWithParam<Lookup> {};

TEST_P(Find, IgnoresCaseAndGivesTheStoredBytesInPlace) {
    auto [asked, stored] = GetParam();
    media::Item item = media::embedded().find(asked);
    EXPECT_EQ(item.name, stored);
    QResource resource(QString(":/media/") + stored);
    ASSERT_TRUE(resource.isValid());
    // Equal addresses show the item refers to the resource's data in place, without a copy.
    EXPECT_EQ(static_cast<const void*>(item.bytes.data()),
              static_cast<const void*>(resource.data()));
    EXPECT_EQ(item.bytes.size(), std::size_t(resource.size()));
}

// Each case is named by its asked name, which contains only letters and digits and so is a valid
// test name.
INSTANTIATE_TEST_SUITE_P(All, Find, testing::ValuesIn(lookups),
                         [](const auto& p) { return std::string(p.param.asked); });

struct Missing {
    const char* asked;
    const char* message;
};

// Near misses: a missing or extra digit, a trailing space, a file extension, a resource outside
// the media, and the empty name. Each message repeats the asked name verbatim, so the trailing
// space gives two spaces.
const Missing missing[] = {
    {"quauter9", "quauter9 リソースが見つかりません"},
    {"QUAUTER", "QUAUTER リソースが見つかりません"},
    {"quauter111", "quauter111 リソースが見つかりません"},
    {"start ", "start  リソースが見つかりません"},
    {"quauter11.bmp", "quauter11.bmp リソースが見つかりません"},
    {"MAINICON", "MAINICON リソースが見つかりません"},
    {"", " リソースが見つかりません"},
};

TEST(Find, UnknownNameRaisesNotFoundWithTheAskedName) {
    for (auto [asked, message] : missing) {
        try {
            media::embedded().find(asked);
            // Reached only if find returns; any exception other than NotFound escapes and fails
            // the test.
            ADD_FAILURE() << "found " << asked;
        } catch (const media::NotFound& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
}

// The window's toolkit takes the player's locale at start-up; the names must still match in one
// where the small 'i' does not have 'I' as its capital.
TEST(Find, IgnoresCaseTheSameInATurkishLocale) {
    // LOCPATH makes the C library look for locales in the test's own directory, so setlocale fails
    // if that locale was not built there.
    setenv("LOCPATH", TEST_LOCALES, 1);
    ASSERT_NE(std::setlocale(LC_ALL, "tr_TR.UTF-8"), nullptr) << "no locale in " TEST_LOCALES;
    for (const Lookup& lookup : lookups) {
        try {
            EXPECT_EQ(media::embedded().find(lookup.asked).name, lookup.stored);
        } catch (const media::NotFound& e) {
            ADD_FAILURE() << e.what();
        }
    }
    // Under a Turkish locale, locale-dependent lowering would turn 'I' into a dotless i, so this
    // checks lowerCase maps ASCII letters the same in every locale.
    EXPECT_EQ(media::lowerCase("QUAUTER1 I"), "quauter1 i");
    EXPECT_EQ(media::formPath("QUAUTER11"), "/form/quauter11.bmp");
    // Restores the C locale and the environment so later tests in the same process are unaffected.
    std::setlocale(LC_ALL, "C");
    unsetenv("LOCPATH");
}

}  // namespace
