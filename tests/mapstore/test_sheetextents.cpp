// What a map knows of the frame of its sheets' objects, and the stamps a
// closing writer leaves of it in the map file: a writer killed at any step
// of a change or of its close never leaves a stamp older than the sheet's
// objects; another process's change of one sheet costs the next question
// that sheet alone; a raise of a build that keeps no sheet versions ends
// the trust in every stamp. And what a sheet's opening found right of its
// files, which the next opening trusts on the same signal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "common/messages.h"
#include "mapstore/map.h"
#include "mapstore/sheetextents.h"
#include "platform/file.h"
#include "platform/fileio.h"
#include "platform/systemcalls.h"
#include "support/fault_sweep.h"
#include "support/objectbuilder.h"
#include "support/scratch_dir.h"
#include "support/writerprocess.h"

using namespace objtest;
using namespace writertest;

namespace {

class SheetStamps : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetWriteThroughEnabled(false);
    messages_ = MessageEnableSet(0);
    ASSERT_TRUE(CreateTestMap(dir.path()));
  }
  void TearDown() override { MessageEnableSet(messages_); }
  std::string Path() const { return dir / "map.map"; }
  bool Open(TMap& map, int edit = 0, int sheet = 1) {
    if (!map.OpenData(Path().c_str(), 0)) return false;
    if (edit) map.WorkMode(1);
    return map.OpenList(sheet) == 1;
  }
  // Sheets 1..count with `objects` objects each, closed by their writer.
  void MakeSheets(int count, int objects) {
    ASSERT_TRUE(AddTestSheets(dir.path(), count));
    TMap map;
    ASSERT_TRUE(map.OpenData(Path().c_str(), 0));
    for (int n = 1; n <= count; ++n) {
      ASSERT_EQ(1, map.OpenList(n));
      for (int i = 0; i < objects; ++i) ASSERT_LT(0, writertest::AppendObject(map, i + 1, LOCAL_LINE));
    }
  }
  // The descriptor files a question over every sheet reads.
  static LONG Learnt(TMap& map) {
    const LONG before = TSheetExtents::FilesLearnt();
    map.ChangeStamp();
    for (int n = 1; n <= map.Count(); ++n) map.SheetObjectsExtent(n);
    return TSheetExtents::FilesLearnt() - before;
  }
  // "" when what `map` takes for sheet n's objects holds each of them.
  static std::string Covers(TMap& map, int n) {
    map.ChangeStamp();
    const TSheetExtents::EXTENT e = map.SheetObjectsExtent(n);
    if (map.OpenList(n) != 1) return "the sheet does not open";
    for (int o = 1; o <= map.List.Count(); ++o) {
      const FVSPR* d = map.List.ObjectDesc(o);
      if (d == nullptr) return "object " + std::to_string(o) + " unread";
      if (e.State == TSheetExtents::EXTENT_ANY) continue;
      const FRAME& f = e.Frame;
      if (e.State != TSheetExtents::EXTENT_FRAME ||
          std::min(d->X1, d->X2) < f.X1 || std::min(d->Y1, d->Y2) < f.Y1 ||
          std::max(d->X1, d->X2) > f.X2 || std::max(d->Y1, d->Y2) > f.Y2)
        return "object " + std::to_string(o) + " lies outside";
    }
    return "";
  }

  mctest::ScratchDir dir{MC_TEST_TMP};
  int messages_ = 1;
};

// Far beyond the sheet's frame: an object no stamp of the sheet as it was
// can hold.
FVSPR FarDesc() { return Desc(LOCAL_LINE, 16); }
Bytes FarMetric() { return Metric(METRIC_I32, {{{20000, 20000}, {20100, 20050}}}); }

// A reader that asks about a sheet while another writer's change of it is
// under way (its version odd) keeps nothing of what it read: the writer
// appends beyond the sheet's frame, makes the version even and is stopped
// before its raise reaches the file (the counter and its chain left as
// they were), and the reader's next question takes the object in; a
// reader that has the sheet open takes it in after AdjustData.
TEST_F(SheetStamps, WhatIsLearntWhileAChangeIsUnderWayIsNotKept) {
  ASSERT_NO_FATAL_FAILURE(MakeSheets(2, 3));
  for (const int open : {2, 1}) {
  TMap reader, writer;
  ASSERT_TRUE(Open(reader, 0, open));
  ASSERT_TRUE(Open(writer, 0, 1));
  const int before = writer.List.Count();
  HANDLE raw = plat::CreateFileA(Path().c_str(), GENERIC_READ | GENERIC_WRITE, 3, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, raw);
  // The change counter (offset 20) and the word naming its chain (28).
  char counter[12];
  ASSERT_TRUE(plat::ReadExactAt(raw, 20, counter, sizeof counter));
  writer.SheetChangeBegins(1);
  reader.ChangeStamp();
  reader.SheetObjectsExtent(1);
  FVSPR d = FarDesc();
  Bytes far = FarMetric();
  ASSERT_LT(0, writer.AppendObject(&d, As<LONGMETRIC>(far), nullptr, nullptr));
  ASSERT_TRUE(plat::WriteExactAt(raw, 20, counter, sizeof counter));
  plat::CloseHandle(raw);
  reader.AdjustData();
  EXPECT_EQ("", Covers(reader, 1)) << open;
  EXPECT_EQ(before + 1, reader.List.Count()) << open;
  }
}

// A writer that moves an object of a sheet and stops before its raise
// reaches the file leaves the map's change counter as it was: a reader
// that has the sheet open, the object read, reads it moved after
// AdjustData, as a fresh document does.
TEST_F(SheetStamps, AnOpenSheetChangedByAWriterThatNeverToldTheMapIsReadAgain) {
  ASSERT_NO_FATAL_FAILURE(MakeSheets(1, 3));
  TMap reader, writer;
  ASSERT_TRUE(Open(reader));
  ASSERT_TRUE(Open(writer));
  ASSERT_NE(nullptr, reader.List.ObjectDesc(2));
  const FVSPR before = *reader.List.ObjectDesc(2);
  ASSERT_NE(nullptr, reader.List.DataAddr(before.DataOffset));
  HANDLE raw = plat::CreateFileA(Path().c_str(), GENERIC_READ | GENERIC_WRITE, 3, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, raw);
  char counter[12];
  ASSERT_TRUE(plat::ReadExactAt(raw, 20, counter, sizeof counter));
  FVSPR d = *writer.List.ObjectDesc(2);
  Bytes far = FarMetric();
  ASSERT_EQ(2, writer.UpdateObject(2, &d, As<LONGMETRIC>(far), nullptr, nullptr));
  ASSERT_TRUE(plat::WriteExactAt(raw, 20, counter, sizeof counter));
  plat::CloseHandle(raw);
  const FVSPR moved = *writer.List.ObjectDesc(2);
  reader.AdjustData();
  ASSERT_EQ(1, reader.OpenList(1));
  ASSERT_NE(nullptr, reader.List.ObjectDesc(2));
  EXPECT_EQ(0, std::memcmp(&moved, reader.List.ObjectDesc(2), sizeof moved));
  EXPECT_EQ(0, std::memcmp(far.data(), reader.List.DataAddr(moved.DataOffset), far.size()));
}

// A writer killed at each write (every write from the nth on fails, the
// map dropped) of an append beyond the sheet's frame, of a rewrite that
// moves an object there and of the close after such an append, in either
// mode, the views in use: a map opened afterwards takes a frame of the
// sheet that holds every object it reads by number.
TEST_F(SheetStamps, AKilledWriterLeavesNoStampOlderThanItsSheet) {
  ASSERT_NO_FATAL_FAILURE(MakeSheets(1, 3));
  {
    TMap fresh;
    ASSERT_TRUE(Open(fresh));
    ASSERT_EQ(0, Learnt(fresh)) << "the writer's close left a stamp";
  }
  const FolderFiles files = Snapshot(dir.path());
  const std::function<void(TMap&)> tasks[] = {
      [](TMap& map) {
        FVSPR d = FarDesc();
        Bytes far = FarMetric();
        map.AppendObject(&d, As<LONGMETRIC>(far), nullptr, nullptr);
      },
      [](TMap& map) {
        const FVSPR* stored = map.List.ObjectDesc(2);
        if (stored == nullptr) return;
        FVSPR d = *stored;
        Bytes far = FarMetric();
        map.UpdateObject(2, &d, As<LONGMETRIC>(far), nullptr, nullptr);
      },
  };
  for (int edit = 0; edit < 2; ++edit) {
    for (int task = 0; task < 3; ++task) {
      TMap map;
      mctest::FaultSweep sweep;
      sweep.kind = plat::VfsOp::Write;
      sweep.views = true;
      sweep.fault.persist = true;
      sweep.prepare = [&] {
        map.CloseData();
        Restore(dir.path(), files);
        ASSERT_TRUE(Open(map, edit));
        // The close is swept after an append that went out whole.
        if (task == 2) tasks[0](map);
      };
      const int runs = sweep.Run(
          [&] {
            if (task < 2) tasks[task](map);
            map.CloseData();
          },
          [&](const mctest::SweepRun& run) {
            TMap again;
            ASSERT_TRUE(Open(again)) << run;
            EXPECT_EQ("", Covers(again, 1)) << "edit " << edit << ", task " << task << ", " << run;
          });
      EXPECT_GT(runs, 2) << "edit " << edit << ", task " << task;
    }
  }
}

// Another process appends one object to one sheet of a hundred, and is
// killed: a document open before reads that sheet's descriptors alone and
// takes the new object in; one opened after takes what the first learnt
// (the same sheet version in the same chain) and reads nothing. A raise as an older
// build makes it (the counter alone) ends every chain: every sheet is read
// again, and what is read then holds on as before.
TEST_F(SheetStamps, AnotherProcessesChangeOfOneSheetCostsThatSheet) {
  constexpr int kSheets = 100, kChanged = 37;
  ASSERT_NO_FATAL_FAILURE(MakeSheets(kSheets, 2));
  TMap open;
  ASSERT_TRUE(Open(open));
  ASSERT_EQ(0, Learnt(open));

  const Child child = StartChild([&](int acks) {
    TMap writer;
    if (!Open(writer, 1, kChanged)) return 2;
    FVSPR d = FarDesc();
    Bytes far = FarMetric();
    Ack ack{writer.AppendObject(&d, As<LONGMETRIC>(far), nullptr, nullptr), 1, d.Key};
    if (ack.number == 0 || !SendAck(acks, ack)) return 3;
    for (;;) pause();
  });
  ASSERT_GT(child.pid, 0);
  ASSERT_EQ(1u, ReadAcks(child.acks, 1).size());
  kill(child.pid, SIGKILL);
  close(child.acks);
  ASSERT_EQ(-SIGKILL, WaitChild(child.pid));

  EXPECT_EQ(1, Learnt(open));
  EXPECT_EQ("", Covers(open, kChanged));
  TMap fresh;
  ASSERT_TRUE(Open(fresh));
  EXPECT_EQ(0, Learnt(fresh));
  EXPECT_EQ("", Covers(fresh, kChanged));

  // An older build's raise: the counter raised, the word beside it as it
  // leaves it (cleared).
  HANDLE raw = plat::CreateFileA(Path().c_str(), GENERIC_READ | GENERIC_WRITE, 3, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, raw);
  DWORD counter = 0;
  const DWORD cleared = 0;
  ASSERT_TRUE(plat::ReadExactAt(raw, 20, &counter, 4));
  ++counter;
  ASSERT_TRUE(plat::WriteExactAt(raw, 20, &counter, 4));
  ASSERT_TRUE(plat::WriteExactAt(raw, 28, &cleared, 4));
  plat::CloseHandle(raw);
  EXPECT_EQ(kSheets, Learnt(open));
  EXPECT_EQ(0, Learnt(open));
  // What the stamps said is not taken by a document opened now either.
  open.CloseData();
  fresh.CloseData();
  TMap late;
  ASSERT_TRUE(Open(late));
  EXPECT_EQ(kSheets, Learnt(late));
}

// A chain lasts a bounded number of raises. The map's own raise that goes
// straight on into a new chain leaves what it read of every sheet in step:
// a sheet left for another one is taken back as left, not read again. A
// change of that sheet by another map is still seen.
TEST_F(SheetStamps, ASheetLeftStaysInStepAcrossTheMapsOwnNewChain) {
  ASSERT_NO_FATAL_FAILURE(MakeSheets(2, 2));
  // The chain two raises short of its end.
  HANDLE raw = plat::CreateFileA(Path().c_str(), GENERIC_READ | GENERIC_WRITE, 3, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, raw);
  DWORD counter = 0;
  ASSERT_TRUE(plat::ReadExactAt(raw, 20, &counter, 4));
  const uint32_t word = chain::Word(counter - (chain::LENGTH - 3), counter);
  ASSERT_TRUE(plat::WriteExactAt(raw, 28, &word, 4));
  plat::CloseHandle(raw);

  TMap map;
  ASSERT_TRUE(Open(map, 0, 1));
  for (int round = 0; round < 4; ++round) {  // the third raise starts a new chain
    ASSERT_EQ(1, map.OpenList(2));
    ASSERT_LT(0, writertest::AppendObject(map, 10 + round, LOCAL_LINE));
    ASSERT_EQ(1, map.OpenList(1));
    EXPECT_TRUE(map.List.InStepWithMap()) << round;
    EXPECT_EQ(2, map.List.Count());
  }
  {
    TMap other;
    ASSERT_TRUE(Open(other, 0, 1));
    ASSERT_LT(0, writertest::AppendObject(other, 20, LOCAL_LINE));
  }
  ASSERT_EQ(1, map.OpenList(2));
  ASSERT_EQ(1, map.OpenList(1));
  EXPECT_FALSE(map.List.InStepWithMap());
  EXPECT_EQ(3, map.List.Count());
}

// A stamp an older build left in a sheet's record (its check odd, the
// sheet's version not there) is never taken; the first change of the sheet
// by this build takes the record over and starts a new chain, in which no
// stamp left before holds; the writer's close stamps every sheet again.
TEST_F(SheetStamps, ARecordAnOlderBuildStampedIsTakenOver) {
  ASSERT_NO_FATAL_FAILURE(MakeSheets(3, 2));
  const int64_t reserve = 848 + 1714;  // sheet 1's
  HANDLE raw = plat::CreateFileA(Path().c_str(), GENERIC_READ | GENERIC_WRITE, 3, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, raw);
  const uint8_t older[14] = {0x35, 0x91, 0, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0, 0};
  ASSERT_TRUE(plat::WriteExactAt(raw, reserve, older, sizeof older));
  {
    TMap fresh;
    ASSERT_TRUE(Open(fresh));
    EXPECT_EQ(1, Learnt(fresh));
  }
  TMap writer;
  ASSERT_TRUE(Open(writer, 1));
  FVSPR d = FarDesc();
  Bytes far = FarMetric();
  ASSERT_LT(0, writer.AppendObject(&d, As<LONGMETRIC>(far), nullptr, nullptr));
  uint16_t check = 1;
  ASSERT_TRUE(plat::ReadExactAt(raw, reserve, &check, sizeof check));
  EXPECT_EQ(0, check % 2) << "the record is this build's";
  {
    TMap fresh;
    ASSERT_TRUE(Open(fresh));
    EXPECT_EQ(3, Learnt(fresh));
    EXPECT_EQ("", Covers(fresh, 1));
  }
  writer.CloseData();
  TMap fresh;
  ASSERT_TRUE(Open(fresh));
  EXPECT_EQ(0, Learnt(fresh));
  EXPECT_EQ("", Covers(fresh, 1));
  plat::CloseHandle(raw);
}

// A sheet the map made and has not saved has no record in the map file,
// whatever lies where its record will go (here bytes past the table, as a
// large key table lies): appends to it leave those bytes alone and ask
// the file's length not at all. A table another writer saves meanwhile,
// holding that record, is seen at the next append, whose change moves the
// record's version.
TEST_F(SheetStamps, AppendsToASheetNotSavedYetLeaveWhatFollowsTheTable) {
  TMap map;
  ASSERT_TRUE(map.OpenData(Path().c_str(), 0));
  LISTREGISTER r = SquareSheet("S2", 6010000, 7400000);
  ASSERT_EQ(1, map.CreateList(&r, 0));
  ASSERT_EQ(1, map.OpenList(2));
  ASSERT_LT(0, AppendObject(map, 1, LOCAL_POINT));
  const uint64_t stats = plat::SystemCalls().stat;
  for (int id = 2; id <= 20; ++id) ASSERT_LT(0, AppendObject(map, id, LOCAL_POINT));
  EXPECT_EQ(0u, plat::SystemCalls().stat - stats);

  const std::vector<char> after(4096, char(0xA5));
  HANDLE raw = plat::CreateFileA(Path().c_str(), GENERIC_READ | GENERIC_WRITE, 3, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(INVALID_HANDLE_VALUE, raw);
  const int64_t end = plat::FileLength(raw);
  ASSERT_TRUE(plat::WriteExactAt(raw, end, after.data(), DWORD(after.size())));
  for (int id = 21; id <= 25; ++id) ASSERT_LT(0, AppendObject(map, id, LOCAL_POINT));
  std::vector<char> now(after.size());
  ASSERT_TRUE(plat::ReadExactAt(raw, end, now.data(), DWORD(now.size())));
  EXPECT_TRUE(now == after) << "bytes past the table were written";
  plat::CloseHandle(raw);

  {
    TMap other;
    ASSERT_TRUE(other.OpenData(Path().c_str(), 0));
    LISTREGISTER own = SquareSheet("T2", 6020000, 7400000);
    ASSERT_EQ(1, other.CreateList(&own, 1));
  }
  TMap reader;
  ASSERT_TRUE(reader.OpenData(Path().c_str(), 0));
  uint32_t saved = 0, moved = 0;
  ASSERT_TRUE(reader.SheetVersion(2, &saved));
  ASSERT_LT(0, AppendObject(map, 26, LOCAL_POINT));
  ASSERT_TRUE(reader.SheetVersion(2, &moved));
  EXPECT_NE(saved, moved) << "the append did not see the record saved elsewhere";
}

}  // namespace

namespace {

// A sheet opened again after it was let go reads its header alone while
// nobody changed the map: the signatures its last opening found right,
// and the graphics file it found missing, hold on the map's change stamp
// and the files' identities. A file made anew under its name, or a change
// of the map by another writer, has its signature read again, and a bad
// one reported.
TEST_F(SheetStamps, ASheetOpenedAgainReadsNoSignatureItFoundRight) {
  constexpr int kSheets = TMapList::FILESET_COUNT + 2;
  ASSERT_TRUE(AddTestSheets(dir.path(), kSheets));
  for (int n : {1, 2}) {  // a metric and semantics file each, no graphics
    TMap writer;
    ASSERT_TRUE(Open(writer, 0, n));
    ASSERT_LT(0, writertest::AppendObject(writer, n, LOCAL_POINT));
  }
  struct FewKept {  // sheets are kept but a few
    FewKept() { plat::SetDescriptorLimit(1); }
    ~FewKept() { plat::SetDescriptorLimit(0); }
  } fewKept;
  TMap map;
  ASSERT_TRUE(map.OpenData(Path().c_str(), 0));
  // Sheet 1 opened after every other one: its kernel entries, its error.
  const auto reopen = [&](plat::SystemCallCounts* calls) {
    for (int n = 2; n <= kSheets; ++n) ASSERT_EQ(1, map.OpenList(n)) << n;
    ASSERT_EQ(0, map.List.IsFileSetKept(1));
    const plat::SystemCallCounts before = plat::SystemCalls();
    ASSERT_EQ(1, map.OpenList(1));
    const plat::SystemCallCounts after = plat::SystemCalls();
    *calls = {after.open - before.open, 0, after.stat - before.stat, 0, 0,
              after.read - before.read, 0};
  };
  plat::SystemCallCounts first, again;
  ASSERT_NO_FATAL_FAILURE(reopen(&first));
  ASSERT_NO_FATAL_FAILURE(reopen(&again));
  EXPECT_EQ(3u, again.open);
  EXPECT_EQ(first.read - 2, again.read);
  EXPECT_EQ(first.stat - 1, again.stat);
  EXPECT_EQ(0, map.List.GetError());

  // A metric file made anew with a bad signature, the map unchanged.
  std::string bytes = dir.Read("S1.DAT");
  bytes[0] = 'X';
  dir.Write("made.DAT", bytes);
  ASSERT_TRUE(plat::MoveFileExA((dir / "made.DAT").c_str(), (dir / "S1.DAT").c_str(),
                                MOVEFILE_REPLACE_EXISTING));
  ASSERT_NO_FATAL_FAILURE(reopen(&again));
  EXPECT_EQ(first.read - 1, again.read);  // the semantics file's still holds
  EXPECT_EQ(MAPERR_DATA, map.List.GetError());

  // The semantics file damaged in place, then a change of sheet 2 by
  // another map.
  bytes[0] = 'D';
  dir.Write("S1.DAT", bytes);
  ASSERT_NO_FATAL_FAILURE(reopen(&again));
  EXPECT_EQ(0, map.List.GetError());
  std::string semBytes = dir.Read("S1.SEM");
  semBytes[0] = 'X';
  dir.Write("S1.SEM", semBytes);
  {
    TMap other;
    ASSERT_TRUE(Open(other, 0, 2));
    ASSERT_LT(0, writertest::AppendObject(other, 3, LOCAL_POINT));
  }
  ASSERT_NO_FATAL_FAILURE(reopen(&again));
  EXPECT_EQ(MAPERR_DATA, map.List.GetError());
}

// The frame of a sheet's objects as walks meet them and selects learn
// their points, one object at a time: always the frame of them all, also
// where an object that set one of its sides shrinks or moves away.
TEST(SheetPoints, WholeIsTheFrameOfEveryObjectAsTheyChange) {
  std::mt19937 rng(5);
  std::uniform_int_distribution<LONG> at(0, 1000), size(0, 60);
  for (int round = 0; round < 40; ++round) {
    SHEETPOINTS points;
    const LONG count = 1 + LONG(rng() % 12);
    points.Objects.resize(size_t(count));
    std::vector<FRAME> frames(static_cast<size_t>(count));
    FRAME whole;
    EXPECT_FALSE(points.Whole(&whole));
    for (int step = 0; step < 300; ++step) {
      const LONG n = 1 + LONG(rng() % uint32_t(count));
      const LONG x = at(rng), y = at(rng);
      const FRAME f{x, y, x + size(rng), y + size(rng)};
      const DWORD offset = DWORD(rng() % 3 + 1);
      SHEETPOINTS::OBJECT& o = points.Objects[size_t(n) - 1];
      if (rng() % 2 == 0 || o.State == SHEETPOINTS::UNSEEN) {
        points.Meet(n, FRAME{f.X2, f.Y2, f.X1, f.Y1}, offset);
      } else {
        points.Learn(n, o.DataOffset, f);
      }
      if (o.State != SHEETPOINTS::UNSEEN) frames[size_t(n) - 1] = o.Reach;
      if (points.Met != count || rng() % 3 != 0) continue;
      FRAME expected = frames[0];
      for (const FRAME& e : frames) expected = FrameUnion(expected, e);
      ASSERT_TRUE(points.Whole(&whole));
      ASSERT_EQ(std::vector<LONG>({expected.X1, expected.Y1, expected.X2, expected.Y2}),
                std::vector<LONG>({whole.X1, whole.Y1, whole.X2, whole.Y2}))
          << round << " " << step;
    }
  }
}

}  // namespace
