// Folder listings and the drive and folder lists, over a folder mapped as
// drive d:.
#include "platform/folders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/form.h"
#include "platform/paths.h"
#include "tests/support/env_guard.h"

namespace snv {
namespace {

class FolderPanel : public FormOf<FolderPanel> {
public:
    DriveListBox Drive1{this};
    DirListBox Dir1{this};
};

// Each test gets its own folder tree, mapped as d:, with names chosen to tell apart case, hidden
// files and folders that match a file pattern.
class FoldersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        for (const char* f : {"b.WAV", "a.wav", "c.mp3", ".hidden.wav", "music/deep.wav"}) {
            const QString path = root.filePath(f);
            // Opening a file does not create its folder, so music has to exist before deep.wav.
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        QDir().mkpath(root.filePath("Album.wav"));  // a folder named like a file
        QDir().mkpath(root.filePath("music/rock"));
    }
    // The panel is a single instance that would otherwise outlive the test and keep its path and
    // handlers.
    void TearDown() override { resetAllForms(); }
    QTemporaryDir root;
    // Must stay declared after root: its initialiser reads root's path, and members are built in
    // the order of declaration.
    EnvGuard drives{"SNV_DRIVES", ("d=" + root.path()).toUtf8()};
};

TEST_F(FoldersTest, ListingHoldsOrdinaryFilesInNameOrderWithoutRegardToCase) {
    // .hidden.wav and the folder Album.wav also fit the pattern but are left out.
    EXPECT_EQ(ListFiles("d:\\", "*.wav"), (QStringList{"a.wav", "b.WAV"}));
    EXPECT_EQ(ListFiles("D:\\MUSIC", "*.WAV"), (QStringList{"deep.wav"}));
    // A readable folder without matches gives an empty list, which differs from the false result
    // for a folder that cannot be read.
    EXPECT_EQ(ListFiles("d:\\", "*.mid"), QStringList{});
    EXPECT_FALSE(ListFiles("d:\\gone", "*.wav")) << "a folder that cannot be read";
    EXPECT_FALSE(ListFiles("q:\\", "*.wav")) << "a drive that is not there";
    EXPECT_EQ(SubFolders("d:\\"), (QStringList{"Album.wav", "music"}));
    // The root already ends in a backslash, so no second one is added.
    EXPECT_EQ(JoinFolder("d:\\", "a.wav"), "d:\\a.wav");
    EXPECT_EQ(JoinFolder("d:\\music", "a.wav"), "d:\\music\\a.wav");
}

TEST_F(FoldersTest, FolderListOpensFoldersAndGoesUpToTheRoot) {
    FolderPanel& panel = FolderPanel::instance();
    EXPECT_EQ(panel.Drive1.List(0), "c:");
    EXPECT_EQ(panel.Drive1.List(1), "d:");
    DirListBox& dirs = panel.Dir1;
    int changes = 0;
    dirs.Change = [&] { ++changes; };
    dirs.setPath("d:");
    EXPECT_EQ(dirs.Path(), "d:\\");
    EXPECT_EQ(dirs.List(0), "Album.wav");
    // The root has no ".." entry, so index 1 is music; one level down ".." takes index 0 and the
    // folders start at 1.
    dirs.setListIndex(1);
    dirs.DblClick();
    EXPECT_EQ(dirs.Path(), "d:\\music");
    EXPECT_EQ(dirs.List(0), "..");
    EXPECT_EQ(dirs.List(1), "rock");
    dirs.setListIndex(1);
    dirs.DblClick();
    EXPECT_EQ(dirs.Path(), "d:\\music\\rock");
    dirs.setListIndex(0);
    dirs.DblClick();
    dirs.setListIndex(0);
    dirs.DblClick();
    EXPECT_EQ(dirs.Path(), "d:\\");
    // One change for setPath and one for each of the four double clicks; moving the selection
    // alone counts for nothing.
    EXPECT_EQ(changes, 5);
    // A drive that cannot be read lists nothing and keeps working.
    dirs.setPath("q:");
    EXPECT_EQ(dirs.ListCount(), 0);
}

}  // namespace
}  // namespace snv
