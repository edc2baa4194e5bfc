// Sheets read through the process's page cache: documents of one process
// share the pages they read, another process's change of one sheet drops
// that sheet's pages and no other's (no page of it is served past the
// change), and going from sheet to sheet maps nothing.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <string>

#include "common/messages.h"
#include "mapstore/map.h"
#include "mapstore/sheetview.h"
#include "platform/file.h"
#include "platform/pagecache.h"
#include "platform/systemcalls.h"
#include "support/scratch_dir.h"
#include "support/writerprocess.h"

using namespace writertest;

namespace {

constexpr int kObjects = 300;  // a sheet's objects: pages enough of each file
const int kLocals[] = {LOCAL_LINE, LOCAL_POLYGON, LOCAL_POINT};

// The id of object n of sheet s as the map is made.
int IdOf(int s, int n) { return s * 1000 + n; }

class SheetPages : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetWriteThroughEnabled(false);
    messages_ = MessageEnableSet(0);
    // Sheet files read by call, through the page cache.
    TMapList::SetSheetFilesMapped(false);
    // The caches read by pieces, which the page cache serves.
    keptCaches_ = TMapList::KeptCacheBytes();
    TMapList::SetKeptCacheBytes(0);
    ASSERT_TRUE(CreateTestMap(dir.path()));
    ASSERT_TRUE(AddTestSheets(dir.path(), 2));
    TMap map;
    ASSERT_TRUE(map.OpenData(Path().c_str(), 0));
    for (int s = 1; s <= 2; ++s) {
      ASSERT_EQ(1, map.OpenList(s));
      for (int n = 1; n <= kObjects; ++n)
        ASSERT_EQ(n, AppendObject(map, IdOf(s, n), kLocals[n % 3]));
    }
    ASSERT_EQ(1, map.CloseData());
  }
  void TearDown() override {
    ChooseDefaultSheetViews();
    TMapList::SetKeptCacheBytes(keptCaches_);
    MessageEnableSet(messages_);
  }
  std::string Path() const { return dir / "map.map"; }
  // Every object of sheet s holds what the map was made with, but object
  // `changed`, which holds `id`.
  static void ExpectSheet(TMap& map, int s, int changed = 0, int id = 0) {
    ASSERT_EQ(1, map.OpenList(s));
    ASSERT_EQ(kObjects, map.List.Count());
    for (int n = 1; n <= kObjects; ++n)
      ASSERT_EQ("", CheckObject(map.List, n, n == changed ? id : IdOf(s, n))) << s << " " << n;
  }

  mctest::ScratchDir dir{MC_TEST_TMP};
  int messages_ = 1;
  size_t keptCaches_ = 0;
};

TEST_F(SheetPages, AnotherProcessChangingOneSheetDropsItsPagesAlone) {
  TMap reader;
  ASSERT_TRUE(reader.OpenData(Path().c_str(), 0));
  ASSERT_NO_FATAL_FAILURE(ExpectSheet(reader, 1));
  ASSERT_NO_FATAL_FAILURE(ExpectSheet(reader, 2));
  // A second document of the process reads from the pages the first read.
  plat::PAGECACHECOUNTS before = plat::PageCacheCounts();
  ASSERT_GT(before.Misses, 0u);
  {
    TMap second;
    ASSERT_TRUE(second.OpenData(Path().c_str(), 0));
    ASSERT_NO_FATAL_FAILURE(ExpectSheet(second, 2));
    ASSERT_NO_FATAL_FAILURE(ExpectSheet(second, 1));
  }
  EXPECT_LT(before.Hits, plat::PageCacheCounts().Hits);
  EXPECT_EQ(before.Dropped, plat::PageCacheCounts().Dropped);
  ASSERT_EQ(1, reader.OpenList(1));
  ASSERT_EQ(5, UpdateObject(reader, 5, 6999));  // the id the rounds start from

  // Another process, in edit mode and not, rewrites an object of sheet 1
  // and keeps the map open (a close that saves the sheet table would start
  // a new chain, which every sheet's pages follow).
  for (int edit = 0; edit < 2; ++edit) {
    const int id = 7000 + edit;
    // Both sheets read under the signals of now (the last round's close
    // started a new chain).
    reader.AdjustData();
    ASSERT_NO_FATAL_FAILURE(ExpectSheet(reader, 1, 5, id - 1));
    ASSERT_NO_FATAL_FAILURE(ExpectSheet(reader, 2));
    TMap writer;
    Stepper child = StartStepper([&](const Order& o) -> int32_t {
      if (o.what == 1) {
        if (!writer.OpenData(Path().c_str(), 0)) return 0;
        if (edit) writer.WorkMode(1);
        return writer.OpenList(1) == 1 && UpdateObject(writer, 5, id) == 5;
      }
      return writer.CloseData() == 1;
    });
    ASSERT_GT(child.pid, 0);
    ASSERT_EQ(1, Step(child, {1, 0})) << edit;
    // Sheet 2 comes from the pages kept, none dropped; sheet 1 shows the
    // change, to a document opened now and to the reader adjusted to it.
    before = plat::PageCacheCounts();
    TMap fresh;
    ASSERT_TRUE(fresh.OpenData(Path().c_str(), 0));
    ASSERT_NO_FATAL_FAILURE(ExpectSheet(fresh, 2));
    EXPECT_EQ(before.Dropped, plat::PageCacheCounts().Dropped) << edit;
    EXPECT_LT(before.Hits, plat::PageCacheCounts().Hits) << edit;
    ASSERT_NO_FATAL_FAILURE(ExpectSheet(fresh, 1, 5, id));
    EXPECT_LT(before.Dropped, plat::PageCacheCounts().Dropped) << edit;
    reader.AdjustData();
    ASSERT_NO_FATAL_FAILURE(ExpectSheet(reader, 1, 5, id));
    ASSERT_NO_FATAL_FAILURE(ExpectSheet(reader, 2));
    ASSERT_EQ(1, Step(child, {2, 0})) << edit;
    EXPECT_EQ(0, StopStepper(child)) << edit;
  }
}

// A document that opens a sheet again while another writer's change of it
// is under way (its version odd) never keeps what it reads then: the
// writer goes on to write the object's new records and dies before it
// tells anyone (the change counter not raised, the version left odd), and
// the document, going back to the sheet and adjusting its data, reads the
// new records, as a fresh document does. In edit mode and not, through
// the page cache and without it.
TEST_F(SheetPages, ASheetReadDuringAnotherWritersChangeIsReadAgain) {
  // The sheets left keep their caches.
  TMapList::SetKeptCacheBytes(keptCaches_);
  int held = IdOf(1, 5);
  for (int edit = 0; edit < 2; ++edit) {
    for (const int64_t pool : {plat::PageCacheBytes(), int64_t(0)}) {
      const int64_t kept = plat::PageCacheBytes();
      plat::SetPageCacheBytes(pool);
      const int id = 8000 + edit * 2 + (pool == 0);
      TMap reader;
      ASSERT_TRUE(reader.OpenData(Path().c_str(), 0));
      ASSERT_NO_FATAL_FAILURE(ExpectSheet(reader, 1, 5, held));
      ASSERT_NO_FATAL_FAILURE(ExpectSheet(reader, 2));
      TMap writer;
      Stepper child = StartStepper([&](const Order& o) -> int32_t {
        if (o.what == 1) {
          if (!writer.OpenData(Path().c_str(), 0)) return 0;
          if (edit) writer.WorkMode(1);
          if (writer.OpenList(1) != 1) return 0;
          writer.SheetChangeBegins(1);
          return 1;
        }
        return RewriteUntold(writer, 5, id) == 5;
      });
      ASSERT_GT(child.pid, 0);
      ASSERT_EQ(1, Step(child, {1, 0}));
      for (int round = 0; round < 2; ++round) {
        ASSERT_NO_FATAL_FAILURE(ExpectSheet(reader, 1, 5, held));
        ASSERT_NO_FATAL_FAILURE(ExpectSheet(reader, 2));
      }
      ASSERT_EQ(1, Step(child, {2, 0}));
      kill(child.pid, SIGKILL);
      StopStepper(child);
      ASSERT_NO_FATAL_FAILURE(ExpectSheet(reader, 1, 5, id)) << edit << " " << pool;
      reader.AdjustData();
      ASSERT_NO_FATAL_FAILURE(ExpectSheet(reader, 1, 5, id)) << edit << " " << pool;
      held = id;
      plat::SetPageCacheBytes(kept);
    }
  }
}

// Two map files naming the same sheet files (a byte copy of the map file
// beside it): a change made through the copy, whose sheet versions are its
// own, is seen by a document opened afresh through the first, though this
// process keeps the first's pages and another document of it stays open.
TEST_F(SheetPages, AChangeThroughAnotherMapFileOfTheSameSheetsIsSeen) {
  const std::string twin = dir / "twin.map";
  std::filesystem::copy_file(Path(), twin);
  TMap reader;
  ASSERT_TRUE(reader.OpenData(Path().c_str(), 0));
  ASSERT_NO_FATAL_FAILURE(ExpectSheet(reader, 2));
  ASSERT_NO_FATAL_FAILURE(ExpectSheet(reader, 1));
  TMap writer;
  Stepper child = StartStepper([&](const Order&) -> int32_t {
    return writer.OpenData(twin.c_str(), 0) && writer.OpenList(2) == 1 &&
           UpdateObject(writer, 5, 9000) == 5 && writer.CloseData() == 1;
  });
  ASSERT_GT(child.pid, 0);
  ASSERT_EQ(1, Step(child, {1, 0}));
  EXPECT_EQ(0, StopStepper(child));
  TMap fresh;
  ASSERT_TRUE(fresh.OpenData(Path().c_str(), 0));
  ASSERT_NO_FATAL_FAILURE(ExpectSheet(fresh, 2, 5, 9000));
}

// A document going back and forth between sheets it has read maps and
// reads nothing: the map file's counter and sheet table are mapped once, at
// the first look, and the sheets' pages are trusted by the signal read from
// that view and a look at the file's length and change time once a switch
// (which a change made through another map file moves), not by a call a
// read.
TEST_F(SheetPages, GoingFromSheetToSheetReadsNothingAgain) {
  TMap map;
  ASSERT_TRUE(map.OpenData(Path().c_str(), 0));
  ASSERT_NO_FATAL_FAILURE(ExpectSheet(map, 1));
  ASSERT_NO_FATAL_FAILURE(ExpectSheet(map, 2));
  const plat::SystemCallCounts before = plat::SystemCalls();
  for (int round = 0; round < 3; ++round)
    for (int s = 1; s <= 2; ++s) ASSERT_NO_FATAL_FAILURE(ExpectSheet(map, s));
  const plat::SystemCallCounts after = plat::SystemCalls();
  EXPECT_EQ(before.map, after.map);
  EXPECT_EQ(before.open, after.open);
  EXPECT_EQ(before.read, after.read);
  EXPECT_LE(after.stat - before.stat, 6u);
}

}  // namespace
