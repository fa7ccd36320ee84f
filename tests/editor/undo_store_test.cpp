// The undo history on real files in a private folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "editor/size_page.h"
#include "editor/undo_store.h"
#include "helpers.h"
#include "platform/file_io.h"

namespace quorlen {
namespace {

namespace fs = std::filesystem;

// Each test gets a folder named by the random seed and the test name, so separate runs never share
// undo files. The store adds "_tempxor_N" and "_tempand_N" to prefix_, and TearDown deletes the
// whole folder.
class UndoStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("quorlen_undo_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    prefix_ = (dir_ / "zqtemp.bmp").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A picture identified by the grey level of its pixels.
  static Bitmap Picture(int level) {
    return test::Solid(3, 2, PixelFormat::Pf32, std::uint8_t(level), std::uint8_t(level),
                       std::uint8_t(level), 255);
  }
  // Picture sets all three channels to the level, so the red channel alone identifies it.
  static int Level(const Bitmap& b) { return redOf(b.pixel(0, 0)); }

  fs::path dir_;
  std::string prefix_;
};

TEST_F(UndoStoreTest, UndoTwiceFindsNoFileAndLeavesThePicture) {
  UndoStore u;
  u.SetPrefix(prefix_);
  Bitmap x = Picture(10), m = MakeMask(3, 2, 0);
  EXPECT_FALSE(u.UndoEnabled());
  // The state before a change is saved as slot 0.
  u.PushUndo(x, m);  // before change 1
  EXPECT_TRUE(fileExists(prefix_ + "_tempxor_0"));
  EXPECT_TRUE(fileExists(prefix_ + "_tempand_0"));
  EXPECT_TRUE(u.UndoEnabled());
  EXPECT_FALSE(u.RedoEnabled());
  x = Picture(20);

  EXPECT_TRUE(u.UndoStep(x, m));
  EXPECT_EQ(Level(x), 10);
  EXPECT_EQ(m.bits(), 8);
  EXPECT_TRUE(u.RedoEnabled());

  // Nothing is older than slot 0: the call returns false, the picture stays and the position
  // remains 0.
  EXPECT_FALSE(u.UndoStep(x, m));
  EXPECT_EQ(Level(x), 10);
  EXPECT_EQ(u.UndoPos(), 0);
  EXPECT_FALSE(u.UndoEnabled());
}

TEST_F(UndoStoreTest, RedoReturnsToTheUndoneChangesIncludingTheLatest) {
  UndoStore u;
  u.SetPrefix(prefix_);
  Bitmap x = Picture(0), m = MakeMask(3, 2, 0);
  for (int level : {1, 2, 3}) {
    u.PushUndo(x, m);
    x = Picture(level);
  }
  ASSERT_TRUE(u.UndoStep(x, m));
  ASSERT_TRUE(u.UndoStep(x, m));
  EXPECT_EQ(Level(x), 1);
  ASSERT_TRUE(u.RedoStep(x, m));
  EXPECT_EQ(Level(x), 2);
  ASSERT_TRUE(u.RedoStep(x, m));
  // Level 3 was never pushed, yet Redo restores it.
  EXPECT_EQ(Level(x), 3);  // the latest change comes back
  EXPECT_FALSE(u.RedoStep(x, m));
  EXPECT_FALSE(u.RedoEnabled());
  EXPECT_EQ(Level(x), 3);
  // The failed Redo left the position unchanged, so this Undo goes straight to level 2.
  ASSERT_TRUE(u.UndoStep(x, m));  // one Undo after a failed Redo steps back at once
  EXPECT_EQ(Level(x), 2);
}

TEST_F(UndoStoreTest, NewChangeDropsTheRedoBranch) {
  UndoStore u;
  u.SetPrefix(prefix_);
  Bitmap x = Picture(0), m = MakeMask(3, 2, 0);
  for (int level : {1, 2, 3}) {
    u.PushUndo(x, m);
    x = Picture(level);
  }
  u.UndoStep(x, m);
  u.UndoStep(x, m);  // showing 1, UndoPos 1
  // The push happens at position 1 while showing level 1. The redo states in slots 2 and 3 are
  // deleted, so the top becomes 2.
  u.PushUndo(x, m);
  x = Picture(7);
  EXPECT_EQ(u.UndoTop(), 2);
  EXPECT_FALSE(fileExists(prefix_ + "_tempxor_2"));
  EXPECT_FALSE(fileExists(prefix_ + "_tempxor_3"));
  EXPECT_FALSE(u.RedoStep(x, m));
  EXPECT_EQ(Level(x), 7);
  ASSERT_TRUE(u.UndoStep(x, m));
  EXPECT_EQ(Level(x), 1);
  ASSERT_TRUE(u.UndoStep(x, m));
  EXPECT_EQ(Level(x), 0);
}

TEST_F(UndoStoreTest, AssigningThePrefixDeletesAnEarlierEditsFiles) {
  {
    UndoStore first;
    first.SetPrefix(prefix_);
    Bitmap x = Picture(5), m = MakeMask(3, 2, 0);
    first.PushUndo(x, m);
    first.PushUndo(x, m);
  }
  ASSERT_TRUE(fileExists(prefix_ + "_tempand_1"));
  // A slot written by hand far beyond any push.
  writeFileAtomic(prefix_ + "_tempxor_1023", std::vector<std::uint8_t>{1});
  UndoStore second;
  // Setting the prefix deletes the earlier store's files. This includes slot 1023, so the cleanup
  // does not depend on which slots the store itself created.
  second.SetPrefix(prefix_);
  for (int n : {0, 1, 1023}) {
    EXPECT_FALSE(fileExists(prefix_ + "_tempxor_" + std::to_string(n)));
    EXPECT_FALSE(fileExists(prefix_ + "_tempand_" + std::to_string(n)));
  }
  Bitmap x = Picture(9), m = MakeMask(3, 2, 0);
  // A fresh store has nothing to undo and leaves the picture as it is.
  EXPECT_FALSE(second.UndoStep(x, m));
  EXPECT_EQ(Level(x), 9);
}

}  // namespace
}  // namespace quorlen
