/*
 * Positional reads and writes, file lengths and stamps for open handles, each looked up in the
 * handle layer and served through the file's Vfs or the installed filter. ReadAt and WriteAt place
 * the handle's position at the offset and let ReadFrom or WriteTo move it past the bytes moved.
 * The Exact forms turn a short transfer into failure, and OpenExisting tries read-write before
 * read-only.
 */
#include "platform/fileio.h"

#include <new>

#include "platform/file_internal.h"

// One handle lookup per call; the bytes move through the file's Vfs.
namespace plat {

BOOL ReadAt(HANDLE file, int64_t offset, void* buffer, DWORD size, DWORD* read) try {
  // The count is cleared first so that every failure path, including an out-of-memory exception,
  // reports zero bytes.
  if (read) *read = 0;
  auto f = detail::FindFile(file);
  if (!f) return Fail(ERROR_INVALID_HANDLE);
  // The handle is checked before the offset, so a bad handle reports ERROR_INVALID_HANDLE even
  // with a negative offset.
  if (offset < 0) return Fail(ERROR_NEGATIVE_SEEK);
  f->position = static_cast<uint64_t>(offset);
  DWORD got = 0;
  // ReadFrom leaves the position at offset plus the bytes read, so after a read of 100 bytes at
  // 4096 it is 4196.
  const BOOL ok = detail::ReadFrom(*f, f->position, buffer, size, &got);
  if (read) *read = got;
  return ok;
} catch (const std::bad_alloc&) {
  // No memory for the call's own records: an error like any other.
  return Fail(ERROR_NOT_ENOUGH_MEMORY);
}

BOOL WriteAt(HANDLE file, int64_t offset, const void* buffer, DWORD size, DWORD* written) try {
  if (written) *written = 0;
  auto f = detail::FindFile(file);
  if (!f) return Fail(ERROR_INVALID_HANDLE);
  if (offset < 0) return Fail(ERROR_NEGATIVE_SEEK);
  f->position = static_cast<uint64_t>(offset);
  DWORD done = 0;
  const BOOL ok = detail::WriteTo(*f, f->position, buffer, size, &done);
  if (written) *written = done;
  return ok;
} catch (const std::bad_alloc&) {
  // No memory for the call's own records: an error like any other.
  return Fail(ERROR_NOT_ENOUGH_MEMORY);
}

bool ReadExactAt(HANDLE file, int64_t offset, void* buffer, DWORD size) {
  DWORD got = 0;
  // A read that succeeds but stops short at the end of the file gives false here.
  return ReadAt(file, offset, buffer, size, &got) && got == size;
}

bool WriteExactAt(HANDLE file, int64_t offset, const void* buffer, DWORD size) {
  DWORD done = 0;
  return WriteAt(file, offset, buffer, size, &done) && done == size;
}

namespace {

// The length of `file` as asked afresh, or as last seen (`seen`).
int64_t LengthOf(HANDLE file, bool seen) {
  // A null handle gives -1 without touching the last error.
  if (file == nullptr) return -1;
  auto f = detail::FindFile(file);
  if (!f) {
    SetLastError(ERROR_INVALID_HANDLE);
    return -1;
  }
  uint64_t size = 0;
  // SizeSeen answers from the handle's record of the length, while Size asks the file system.
  const DWORD e = seen ? f->io->SizeSeen(&size) : f->io->Size(&size);
  if (e != ERROR_SUCCESS) {
    SetLastError(e);
    return -1;
  }
  return static_cast<int64_t>(size);
}

}  // namespace

int64_t FileLength(HANDLE file) { return LengthOf(file, false); }

int64_t FileLengthSeen(HANDLE file) { return LengthOf(file, true); }

bool GetFileStamp(HANDLE file, FileStamp* stamp) {
  auto f = detail::FindFile(file);
  if (!f) return Fail(ERROR_INVALID_HANDLE);
  VfsInfo info;
  const DWORD e = f->io->Stat(&info);
  if (e != ERROR_SUCCESS) return Fail(e);
  *stamp = FileStamp{info.size, info.writeTime, info.changeTime};
  return true;
}

bool SetFileLength(HANDLE file, int64_t length) {
  auto f = detail::FindFile(file);
  if (!f) return Fail(ERROR_INVALID_HANDLE);
  if (length < 0) return Fail(ERROR_NEGATIVE_SEEK);
  f->position = static_cast<uint64_t>(length);
  if (!f->canWrite) return Fail(ERROR_ACCESS_DENIED);
  // The page cache drops its pages before the Vfs cuts or grows the file, whether or not that
  // succeeds.
  DWORD e = detail::IoTruncate(*f, f->position);
  return e == ERROR_SUCCESS || Fail(e);
}

HANDLE OpenExisting(const char* name, bool write, DWORD share, DWORD flags, bool* writable) {
  if (writable) *writable = false;
  if (write) {
    // With both attempts failing, the error left is that of the read-only open.
    HANDLE h = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING,
                           flags, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      if (writable) *writable = true;
      return h;
    }
  }
  return CreateFileA(name, GENERIC_READ, share, nullptr, OPEN_EXISTING, flags, nullptr);
}

}  // namespace plat
