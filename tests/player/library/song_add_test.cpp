// The add's rules apart from the window: base name, split, questions and
// the three layers of defaults.
#include "player/library/song_add.h"

#include <gtest/gtest.h>

#include "player/library/browse.h"
#include "player/library/song_table.h"

namespace snv::songadd {
namespace {

// The optional result keeps "no usable name" apart from a name. The last two cases pin this:
// nothing follows the final backslash in one, and the other is only an extension, so both give
// nullopt and not an empty text.
TEST(SongAddTest, BaseNameIsTheNameWithoutFoldersAndExtension) {
    struct Case {
        const char* file;
        std::optional<QString> base;
    } cases[] = {
        {"c:\\music\\rock\\Title - Artist.mp3", QStringLiteral("Title - Artist")},
        {"c:\\a\\b\\c\\d\\e\\f\\Song - Band.mp3", QStringLiteral("Song - Band")},  // any depth
        {"\\\\server\\share\\Band.mp3", QStringLiteral("Band")},                   // network path
        {"c:\\music\\Clip.mpeg", QStringLiteral("Clip")},                          // four letters
        {"d:\\x\\A.B - C.wav", QStringLiteral("A.B - C")},                         // last dot only
        {"/home/jo/Show - Jo.asf", QStringLiteral("Show - Jo")},
        {"c:\\music\\NoExtension", QStringLiteral("NoExtension")},
        {"c:\\music\\", std::nullopt},
        {"c:\\music\\.wav", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(baseName(QString::fromLatin1(c.file)), c.base) << c.file;
}

// The cut is at the first " - ", blanks included: "A - B - C" gives "A" and "B - C", while
// "Song-Band" has no separator and gives neither part. The flag only decides which side is the
// title, and an empty side stays nullopt so that a later step can tell it is missing.
TEST(SongAddTest, SplitFollowsTheFormatAndWritesNoEmptyPart) {
    struct Case {
        const char* base;
        bool titleFirst;
        std::optional<QString> title, artist;
    } cases[] = {
        {"Title - Artist", true, QStringLiteral("Title"), QStringLiteral("Artist")},
        {"Title - Artist", false, QStringLiteral("Artist"), QStringLiteral("Title")},
        {"A - B - C", true, QStringLiteral("A"), QStringLiteral("B - C")},
        {"Song", true, std::nullopt, std::nullopt},
        {"Song", false, std::nullopt, std::nullopt},
        {" - Band", true, std::nullopt, QStringLiteral("Band")},
        {" - Band", false, QStringLiteral("Band"), std::nullopt},
        {"Song-Band", true, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const SongParts p = splitBaseName(QString::fromLatin1(c.base), c.titleFirst);
        EXPECT_EQ(p.title, c.title) << c.base << c.titleFirst;
        EXPECT_EQ(p.artist, c.artist) << c.base << c.titleFirst;
    }
}

TEST(SongAddTest, QuestionsOfferTheBaseNameAndFallbacksFillTheRest) {
    QStringList asked;
    // Builds the question callback: it logs caption and offered default in the order asked, then
    // picks the reply by caption. The replies are copied into the returned function, while the log
    // is shared by reference.
    auto answer = [&](const QString& a1, const QString& a2) {
        return [&, a1, a2](const QString& prompt, const QString& caption, const QString& def) {
            asked << caption + "|" + def;
            return caption == "Enter Title" ? a1 : a2;
        };
    };
    // Without a separator both parts are missing, so both questions come, title first, each
    // offering the whole base name.
    SongParts p = completeSongParts(splitBaseName("Song", true), "Song", answer("My Song", "My Band"));
    EXPECT_EQ(asked, (QStringList{"Enter Title|Song", "Enter Artist|Song"}));
    EXPECT_EQ(p.title, "My Song");
    EXPECT_EQ(p.artist, "My Band");

    // Cancelled questions give empty texts: the artist is stored as typed,
    // the title as "Unknown" (never a blank title); so is a blank answer.
    for (const char* title : {"", "   "}) {
        asked.clear();
        // Here the split did find the artist "Band", yet the missing title still brings both
        // questions, and the empty second answer replaces "Band".
        p = completeSongParts(splitBaseName(" - Band", true), " - Band", answer(title, ""));
        EXPECT_EQ(asked.size(), 2);
        EXPECT_EQ(p.title, "Unknown") << '"' << title << '"';
        EXPECT_EQ(p.artist, "");
    }

    // A title without an artist asks nothing; the artist is "Unknown".
    asked.clear();
    // The same base name in the other order puts "Band" in the title. The replies "x" and "y" must
    // not turn up anywhere.
    p = completeSongParts(splitBaseName(" - Band", false), " - Band", answer("x", "y"));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(p.title, "Band");
    EXPECT_EQ(p.artist, "Unknown");
}

// The value a list of writes leaves in a column (the last write wins).
std::optional<Value> written(const std::vector<ColumnWrite>& w, int column) {
    // Stays nullopt when the column was not written at all, which differs from a written Null.
    // Callers dereference the result unchecked, so ask only for columns the list must contain.
    std::optional<Value> v;
    for (const ColumnWrite& c : w)
        if (c.column == column) v = c.value;
    return v;
}

TEST(SongAddTest, DefaultsLayerEditorThenCloneThenWizard) {
    QString box = "kept";
    auto plain = newRowDefaults("6", " 8 ", nullptr, nullptr, &box);
    ASSERT_TRUE(plain);
    // With neither clone nor wizard only the two mix texts are written, the first to Size and the
    // second to MixOut; blanks around a number are accepted.
    EXPECT_EQ(plain->size(), 2u);
    EXPECT_EQ(written(*plain, song::Size)->toInt(), 6);
    EXPECT_EQ(written(*plain, song::MixOut)->toInt(), 8);
    EXPECT_EQ(box, "kept");
    // One text that is no number, or is empty, refuses the whole set of defaults.
    EXPECT_FALSE(newRowDefaults("six", "6", nullptr, nullptr, &box));
    EXPECT_FALSE(newRowDefaults("6", "", nullptr, nullptr, &box));

    // Runs parallel to cloneColumns(): the value at index i belongs to the column at index i.
    // Entries not set below stay Null.
    std::vector<Value> clone(browse::cloneColumns().size());
    auto at = [&](int column) -> Value& {
        // The column must be in cloneColumns(); otherwise the index would lie past the end of the
        // vector.
        const auto it = std::find(browse::cloneColumns().begin(), browse::cloneColumns().end(), column);
        return clone[static_cast<size_t>(it - browse::cloneColumns().begin())];
    };
    at(song::Type) = Value("Pop");
    at(song::Source) = Value("Timed Promo");
    // Times are fractions of a day: 3600 + 1800 + 45 = 5445 seconds of 86400, about 0.063. The
    // copy drops the seconds, leaving "01:30" in both the column and the box.
    at(song::MinTimeBetweenPlays) = Value::date(1.0 / 24 + 30.0 / 1440 + 45.0 / 86400);  // 01:30:45
    auto cloned = newRowDefaults("6", "6", &clone, nullptr, &box);
    ASSERT_TRUE(cloned);
    EXPECT_EQ(written(*cloned, song::MinTimeBetweenPlays)->toText(), "01:30");
    EXPECT_EQ(box, "01:30");
    EXPECT_TRUE(written(*cloned, song::Category)->isNull()) << "the master's Null is copied";

    WizardChoices wiz;
    wiz.category1 = "Always";
    wiz.minTime = "04:00";
    wiz.maxDay = "1";
    // Index 6 is Sunday, as the ValidSunday check below shows; Monday stays allowed.
    wiz.weekdays[6] = false;
    wiz.mixIn = "3";
    wiz.mixOut = "4";
    auto both = newRowDefaults("6", "6", &clone, &wiz, &box);
    ASSERT_TRUE(both);
    EXPECT_EQ(written(*both, song::Category)->toText(), "Always");
    EXPECT_EQ(written(*both, song::Type)->toText(), "Pop") << "an empty Category2 keeps the clone's";
    EXPECT_EQ(written(*both, song::Source)->toText(), "Timed Promo") << "Normal writes no role";
    EXPECT_EQ(written(*both, song::MinTimeBetweenPlays)->toText(), "04:00");
    EXPECT_EQ(box, "04:00");
    EXPECT_EQ(written(*both, song::ValidSunday)->toBool(), false);
    EXPECT_EQ(written(*both, song::ValidMonday)->toBool(), true);
    // Size has been written by the editor layer as 6 and again by the wizard as 3; the later write
    // counts.
    EXPECT_EQ(written(*both, song::Size)->toText(), "3");
    // Unlike Normal, this kind does write a role, and it replaces the clone's "Timed Promo".
    wiz.kind = kBatchSnipit;
    EXPECT_EQ(written(*newRowDefaults("6", "6", &clone, &wiz, &box), song::Source)->toText(), "Snipit");
}

}  // namespace
}  // namespace snv::songadd
