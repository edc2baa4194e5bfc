// The process's page cache: what it serves is what the file holds at every
// offset and length, within its bound; a page is served only under the
// signal it was read under and after no write or cut of this process, and
// the pages of a file go with the last handle that read it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/fileio.h"
#include "platform/pagecache.h"
#include "platform/systemcalls.h"
#include "support/scratch_dir.h"

namespace {

// The signal the test's handles name: whatever `signal` holds.
uint64_t SignalOf(void* context, int32_t) { return *static_cast<uint64_t*>(context); }

class PageCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetPageCacheBytes(kPages * 4096);
    std::mt19937 random(7);
    bytes_.resize(kFileBytes);
    for (char& c : bytes_) c = char(random());
    dir.Write("f", bytes_);
  }
  void TearDown() override {
    for (HANDLE h : open_) plat::CloseHandle(h);
    plat::SetPageCacheBytes(int64_t(64) << 20);
  }
  HANDLE Open(DWORD access = GENERIC_READ, const std::string& name = "f") {
    HANDLE h =
        plat::CreateFileA((dir / name).c_str(), access, 3, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(INVALID_HANDLE_VALUE, h);
    open_.push_back(h);
    return h;
  }
  HANDLE OpenSignalled(const std::string& name = "f") {
    HANDLE h = Open(GENERIC_READ, name);
    EXPECT_TRUE(plat::SetPageSignal(h, &SignalOf, &signal, 0));
    return h;
  }
  // Reads through the cache and checks the bytes against `expected`.
  void ExpectRead(HANDLE h, int64_t offset, int64_t size, const std::string& expected) {
    std::vector<char> got(size_t(size) + 1, 0);
    const int64_t want =
        std::max<int64_t>(0, std::min<int64_t>(size, int64_t(expected.size()) - offset));
    ASSERT_EQ(want, plat::ReadThroughPageCache(h, offset, got.data(), size)) << offset << " " << size;
    EXPECT_EQ(0, std::memcmp(got.data(), expected.data() + std::min<int64_t>(offset, expected.size()),
                             size_t(want)))
        << offset << " " << size;
  }

  static constexpr int64_t kPages = 16;
  static constexpr size_t kFileBytes = 40 * 4096 + 123;  // an end inside a page
  mctest::ScratchDir dir{MC_TEST_TMP};
  std::string bytes_;
  std::vector<HANDLE> open_;
  uint64_t signal = 5;
};

// Random reads of every size up to two pages, across page boundaries and
// past the end, deliver the file's bytes; the pool never holds more than
// its bound, and a page read again while held costs no call.
TEST_F(PageCacheTest, ServesTheFilesBytesWithinItsBound) {
  HANDLE h = OpenSignalled();
  std::mt19937 random(11);
  for (int k = 0; k < 3000; ++k) {
    const int64_t offset = int64_t(random() % (kFileBytes + 100));
    const int64_t size = int64_t(random() % 8300);
    ASSERT_NO_FATAL_FAILURE(ExpectRead(h, offset, size, bytes_));
    ASSERT_LE(plat::PageCacheCounts().Bytes, kPages * 4096);
  }
  ExpectRead(h, 4096 * 3 + 10, 100, bytes_);
  const uint64_t reads = plat::SystemCalls().read;
  const uint64_t hits = plat::PageCacheCounts().Hits;
  ExpectRead(h, 4096 * 3 + 200, 100, bytes_);
  EXPECT_EQ(reads, plat::SystemCalls().read);
  EXPECT_EQ(hits + 1, plat::PageCacheCounts().Hits);
  // So does a read past the end of the last page, held in part.
  ExpectRead(h, kFileBytes - 50, 200, bytes_);
  const uint64_t last = plat::SystemCalls().read;
  ExpectRead(h, kFileBytes - 20, 500, bytes_);
  EXPECT_EQ(last, plat::SystemCalls().read);
}

// A pool of more than one large page and a little (the last piece of its
// memory shorter) serves every page it keeps as the file holds it.
TEST_F(PageCacheTest, APoolOfSeveralPiecesServesEachPage) {
  constexpr int64_t kMost = (512 + 5) * 4096;
  plat::SetPageCacheBytes(kMost);
  std::string large(700 * 4096, '\0');
  std::mt19937 random(13);
  for (char& c : large) c = char(random());
  dir.Write("g", large);
  HANDLE h = OpenSignalled("g");
  for (int round = 0; round < 2; ++round)
    for (int64_t page = 0; page < 700; page += 1 + round) {
      ASSERT_NO_FATAL_FAILURE(ExpectRead(h, page * 4096 + 7, 4000, large));
      ASSERT_LE(plat::PageCacheCounts().Bytes, kMost);
    }
  EXPECT_GT(plat::PageCacheCounts().Hits, 0u);
}

// The same pages of many files (the first pages of a map's sheet files)
// are each served as their own file holds them, and a page held is found
// by looking at a few entries of the table, not at every file's.
TEST_F(PageCacheTest, TheSamePagesOfManyFilesAreFoundApart) {
  constexpr int kFiles = 300, kFilePages = 3;
  plat::SetPageCacheBytes(2048 * 4096);
  std::vector<std::string> contents;
  std::vector<HANDLE> handles;
  for (int f = 0; f < kFiles; ++f) {
    const std::string name = "m" + std::to_string(f);
    contents.emplace_back(kFilePages * 4096, char('a' + f % 26));
    std::memcpy(contents.back().data(), &f, sizeof(f));
    dir.Write(name, contents.back());
    handles.push_back(OpenSignalled(name));
  }
  for (int round = 0; round < 2; ++round)
    for (int page = 0; page < kFilePages; ++page)
      for (int f = 0; f < kFiles; ++f)
        ASSERT_NO_FATAL_FAILURE(
            ExpectRead(handles[size_t(f)], page * 4096, 64, contents[size_t(f)]));
  const plat::PAGECACHECOUNTS before = plat::PageCacheCounts();
  for (int f = 0; f < kFiles; ++f) ExpectRead(handles[size_t(f)], 0, 64, contents[size_t(f)]);
  const plat::PAGECACHECOUNTS after = plat::PageCacheCounts();
  EXPECT_EQ(before.Hits + kFiles, after.Hits);
  EXPECT_LT(after.Probes - before.Probes, uint64_t(4 * kFiles));
}

// A change the cache did not see (another program's) is served stale only
// while the signal stands; a new signal drops the file's pages. Signal 0
// keeps nothing: every read is a call.
TEST_F(PageCacheTest, APageIsServedOnlyUnderItsSignal) {
  HANDLE h = OpenSignalled();
  ExpectRead(h, 100, 50, bytes_);
  std::string changed = bytes_;
  std::memset(changed.data() + 100, 'x', 50);
  const int fd = ::open((dir / "f").c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(50, ::pwrite(fd, changed.data() + 100, 50, 100));
  ::close(fd);
  ExpectRead(h, 100, 50, bytes_);  // trusted on the signal that stands
  const uint64_t dropped = plat::PageCacheCounts().Dropped;
  ++signal;
  ExpectRead(h, 100, 50, changed);
  EXPECT_LT(dropped, plat::PageCacheCounts().Dropped);

  signal = 0;
  const uint64_t reads = plat::SystemCalls().read;
  const plat::PAGECACHECOUNTS before = plat::PageCacheCounts();
  ExpectRead(h, 100, 50, changed);
  ExpectRead(h, 100, 50, changed);
  EXPECT_EQ(reads + 2, plat::SystemCalls().read);
  EXPECT_EQ(before.Hits, plat::PageCacheCounts().Hits);
  EXPECT_EQ(before.Misses, plat::PageCacheCounts().Misses);
}

// Writes and cuts through any handle of the process reach the pages kept
// at once, under the same signal; two handles of the file share its pages.
TEST_F(PageCacheTest, WritesAndCutsOfThisProcessAreSeenAtOnce) {
  HANDLE reader = OpenSignalled();
  HANDLE other = OpenSignalled();
  HANDLE writer = Open(GENERIC_READ | GENERIC_WRITE);
  std::string now = bytes_;
  ExpectRead(reader, 0, 3 * 4096, now);
  const uint64_t misses = plat::PageCacheCounts().Misses;
  ExpectRead(other, 4096, 100, now);  // the other handle's read is a hit
  EXPECT_EQ(misses, plat::PageCacheCounts().Misses);

  std::memset(now.data() + 4000, 'w', 200);  // across the first two pages
  ASSERT_TRUE(plat::WriteExactAt(writer, 4000, now.data() + 4000, 200));
  ExpectRead(reader, 0, 3 * 4096, now);
  ExpectRead(other, 3900, 400, now);

  now.resize(4096 + 10);
  ASSERT_TRUE(plat::SetFileLength(writer, int64_t(now.size())));
  ExpectRead(reader, 0, 3 * 4096, now);
  now.append(std::string(5000, 'g'));
  ASSERT_TRUE(plat::WriteExactAt(writer, 4096 + 10, now.data() + 4096 + 10, 5000));
  ExpectRead(other, 4000, 6000, now);  // the short page read again past its end
}

// The pages of a file go when the last handle that read it closes; a file
// made anew under the name never meets them.
TEST_F(PageCacheTest, TheLastHandleClosedTakesTheFilesPages) {
  const int32_t files = plat::PageCacheCounts().Files;
  HANDLE a = OpenSignalled();
  HANDLE b = OpenSignalled();
  ExpectRead(a, 0, 100, bytes_);
  ExpectRead(b, 0, 100, bytes_);
  EXPECT_EQ(files + 1, plat::PageCacheCounts().Files);
  plat::CloseHandle(a);
  open_.erase(open_.begin());
  EXPECT_EQ(files + 1, plat::PageCacheCounts().Files);
  plat::CloseHandle(b);
  open_.clear();
  EXPECT_EQ(files, plat::PageCacheCounts().Files);

  const std::string fresh(6000, 'n');
  dir.Write("f", fresh);
  HANDLE c = OpenSignalled();
  ExpectRead(c, 0, 100, fresh);
}

// Pages read ahead together (the file's last, short page and pages past
// its end among them) are then served as the file holds them at no call,
// in this process and in a child made by fork (which must not share the
// parent's way of batching); under a moved signal they go, and signal 0
// reads nothing ahead.
TEST_F(PageCacheTest, PagesReadAheadAreServedAsTheFileHoldsThem) {
  plat::SetPageCacheBytes(64 * 4096);
  HANDLE h = OpenSignalled();
  auto check = [&](const std::string& expected) {
    const int64_t offsets[] = {3 * 4096 + 5, 7 * 4096, 7 * 4096 + 100, 12 * 4096, 40 * 4096 + 1,
                               45 * 4096, -1, 20 * 4096 + 4095};
    if (!plat::ReadPagesAhead(h, offsets, int32_t(std::size(offsets)))) return false;
    const uint64_t reads = plat::SystemCalls().read;
    for (const int64_t page : {3, 7, 12, 20}) ExpectRead(h, page * 4096, 4096, expected);
    ExpectRead(h, 40 * 4096, 123, expected);
    return plat::SystemCalls().read == reads;
  };
  EXPECT_TRUE(check(bytes_));

  const pid_t child = fork();
  if (child == 0) {
    ++signal;  // pages of its own, read ahead by the child
    _exit(check(bytes_) && !::testing::Test::HasFailure() ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(check(bytes_));  // and the parent's batches still serve

  std::string changed = bytes_;
  std::memset(changed.data() + 7 * 4096, 'x', 4096);
  const int fd = ::open((dir / "f").c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(4096, ::pwrite(fd, changed.data() + 7 * 4096, 4096, 7 * 4096));
  ::close(fd);
  ++signal;
  EXPECT_TRUE(check(changed));

  signal = 0;
  const plat::PAGECACHECOUNTS before = plat::PageCacheCounts();
  const int64_t one = 4096;
  EXPECT_FALSE(plat::ReadPagesAhead(h, &one, 1));
  EXPECT_FALSE(plat::ReadPagesAhead(Open(), &one, 1));  // no signal named
  EXPECT_EQ(before.Misses, plat::PageCacheCounts().Misses);
}

// A handle without a signal, a bound of 0 and a read past the largest
// piece all read by call; a foreign handle or a negative offset is refused.
TEST_F(PageCacheTest, WhatItDoesNotKeepIsReadByCall) {
  HANDLE plain = Open();
  const plat::PAGECACHECOUNTS before = plat::PageCacheCounts();
  ExpectRead(plain, 10, 100, bytes_);
  HANDLE h = OpenSignalled();
  ExpectRead(h, 0, 70000, bytes_);
  EXPECT_EQ(before.Misses, plat::PageCacheCounts().Misses);
  plat::SetPageCacheBytes(0);
  ExpectRead(h, 10, 100, bytes_);
  EXPECT_EQ(0, plat::PageCacheCounts().Bytes);
  char buffer[8];
  EXPECT_EQ(-1, plat::ReadThroughPageCache(h, -1, buffer, 8));
  EXPECT_EQ(-1, plat::ReadThroughPageCache(reinterpret_cast<HANDLE>(intptr_t(0x7777)), 0, buffer, 8));
  EXPECT_FALSE(plat::SetPageSignal(nullptr, &SignalOf, &signal, 0));
}

}  // namespace
