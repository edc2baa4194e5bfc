/*
 * Carries out the Windows-style file calls of file.h over the current Vfs. Each call checks its
 * arguments, turns names into system paths with OsPath, and hands the work either to CurrentVfs()
 * or to the VfsFile held by a registered FileObject. CreateFileA registers that object, FindFile
 * looks it up, and ReadFile and WriteFile go through ReadFrom and WriteTo at the handle's own
 * position, which then moves past what was transferred. Failing BOOL calls mostly return FALSE
 * with the last error set through Fail or Result.
 */
#include "platform/file.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/file_internal.h"

namespace plat {

using detail::FileObject;

namespace {

// Read only by CreateFileA, so a change affects handles opened after it and not those already
// open.
std::atomic<bool> g_writeThrough{true};

// Any one of the listed bits is enough. An access of 0 yields a handle that can neither read nor
// write, so ReadFile, WriteFile, SetEndOfFile and FlushFileBuffers on it fail with
// ERROR_ACCESS_DENIED.
bool WantsRead(DWORD access) { return access & (GENERIC_READ | 0x10000000u | 0x1u); }
bool WantsWrite(DWORD access) { return access & (GENERIC_WRITE | 0x10000000u | 0x2u | 0x4u); }

// Sets the last error to `code` (a failure) and returns FALSE; TRUE for
// ERROR_SUCCESS, leaving the last error alone.
BOOL Result(DWORD code) { return code == ERROR_SUCCESS ? TRUE : Fail(code); }

// A folder name without its trailing separators.
std::string FolderPath(const char* name) {
  // The loop below keeps at least one character: "logs//" becomes "logs", while "/" stays the
  // root.
  std::string path = OsPath(name);
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

namespace detail {

// Null for a handle not registered as a file, which includes mapping handles. The returned pointer
// shares ownership, so the object stays alive for the caller's whole call.
std::shared_ptr<FileObject> FindFile(HANDLE handle) {
  return Lookup<FileObject>(handle, HandleKind::File);
}

// *done is zeroed first so that every early failure reports 0 bytes. A null buffer is accepted
// only with size 0. The position moves by what IoRead delivered even when it also returns an
// error: a read of 64 at offset 100 that gets 40 leaves the position at 140.
BOOL ReadFrom(FileObject& file, uint64_t offset, void* buffer, DWORD size, DWORD* done) {
  *done = 0;
  if (!buffer && size) return Fail(ERROR_INVALID_PARAMETER);
  if (!file.canRead) return Fail(ERROR_ACCESS_DENIED);
  DWORD e = IoRead(*file.io, offset, buffer, size, done);
  file.position = offset + *done;
  return Result(e);
}

// The guard below keeps offset + size within INT64_MAX before any I/O. For example, an offset of
// INT64_MAX - 10 with a size of 20 is refused with ERROR_INVALID_PARAMETER. The position is set
// from *done, so a write cut short by a full disk leaves it just after the bytes that went out.
BOOL WriteTo(FileObject& file, uint64_t offset, const void* buffer, DWORD size, DWORD* done) {
  *done = 0;
  if (!buffer && size) return Fail(ERROR_INVALID_PARAMETER);
  if (!file.canWrite) return Fail(ERROR_ACCESS_DENIED);
  if (offset > uint64_t(INT64_MAX) - size) return Fail(ERROR_INVALID_PARAMETER);
  DWORD e = IoWrite(*file.io, offset, buffer, size, done);
  // The pages the process keeps of what the write reached go before it
  // returns, whatever went out.
  PagesWritten(file, offset, size);
  file.position = offset + *done;
  return Result(e);
}

}  // namespace detail

void SetWriteThroughEnabled(bool enabled) { g_writeThrough = enabled; }
bool IsWriteThroughEnabled() { return g_writeThrough; }

// The function-try-block turns a std::bad_alloc from make_shared, OsPath or registration into
// ERROR_NOT_ENOUGH_MEMORY. The checks run in order: null name, then empty name, then a disposition
// outside CREATE_NEW..TRUNCATE_EXISTING.
HANDLE CreateFileA(const char* name, DWORD access, DWORD share, void* /*security*/,
                   DWORD disposition, DWORD flags, HANDLE /*templateFile*/) try {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  if (!*name) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  VfsOpenMode mode;
  mode.read = WantsRead(access);
  mode.write = WantsWrite(access);
  // Truncating needs write access, so it is refused here before the Vfs is touched.
  if (disposition == TRUNCATE_EXISTING && !mode.write) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  mode.share = share;
  mode.disposition = disposition;
  mode.readOnly = (flags & FILE_ATTRIBUTE_READONLY) != 0;
  // Write-through is asked for only when the flag is given, the handle writes, and the process
  // switch is on.
  mode.writeThrough = (flags & FILE_FLAG_WRITE_THROUGH) && mode.write && g_writeThrough;

  auto file = std::make_shared<FileObject>();
  bool existed = false;
  // On failure the new FileObject is dropped with this function and no handle is registered.
  DWORD e = CurrentVfs().Open(OsPath(name), mode, &file->io, &existed);
  if (e != ERROR_SUCCESS) {
    SetLastError(e);
    return INVALID_HANDLE_VALUE;
  }
  file->canRead = mode.read;
  file->canWrite = mode.write;
  HANDLE handle = detail::RegisterHandle(std::move(file));
  // A found file gives ERROR_ALREADY_EXISTS only under OPEN_ALWAYS or CREATE_ALWAYS. OPEN_EXISTING
  // and TRUNCATE_EXISTING report ERROR_SUCCESS.
  SetLastError(existed && (disposition == OPEN_ALWAYS || disposition == CREATE_ALWAYS)
                   ? ERROR_ALREADY_EXISTS
                   : ERROR_SUCCESS);
  return handle;
} catch (const std::bad_alloc&) {
  // No memory for the call's own records: an error like any other.
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return INVALID_HANDLE_VALUE;
}

// The file kind is tried first and then the mapping kind, so a handle of neither kind gives
// ERROR_INVALID_HANDLE.
BOOL CloseHandle(HANDLE handle) {
  if (detail::UnregisterHandle(handle, detail::HandleKind::File)) return TRUE;
  if (detail::UnregisterHandle(handle, detail::HandleKind::Mapping)) return TRUE;
  return Fail(ERROR_INVALID_HANDLE);
}

// The count is cleared before the handle is looked up, so even an unknown handle leaves *read at
// 0. A bad handle is reported ahead of a non-null overlapped.
BOOL ReadFile(HANDLE handle, void* buffer, DWORD size, DWORD* read, void* overlapped) {
  if (read) *read = 0;
  auto file = detail::FindFile(handle);
  if (!file) return Fail(ERROR_INVALID_HANDLE);
  if (overlapped) return Fail(ERROR_INVALID_PARAMETER);
  DWORD done = 0;
  BOOL ok = detail::ReadFrom(*file, file->position, buffer, size, &done);
  if (read) *read = done;
  return ok;
}

BOOL WriteFile(HANDLE handle, const void* buffer, DWORD size, DWORD* written, void* overlapped) {
  if (written) *written = 0;
  auto file = detail::FindFile(handle);
  if (!file) return Fail(ERROR_INVALID_HANDLE);
  if (overlapped) return Fail(ERROR_INVALID_PARAMETER);
  DWORD done = 0;
  BOOL ok = detail::WriteTo(*file, file->position, buffer, size, &done);
  if (written) *written = done;
  return ok;
}

// The position is changed only when every check passes. With position 10, FILE_CURRENT and -20,
// the target is -10 and the call gives ERROR_NEGATIVE_SEEK. A sum that overflows int64 gives
// ERROR_INVALID_PARAMETER. A target past the end is allowed. FILE_END asks the file for its size
// on each call.
BOOL SetFilePointerEx(HANDLE handle, LARGE_INTEGER distance, LARGE_INTEGER* newPosition,
                      DWORD method) {
  auto file = detail::FindFile(handle);
  if (!file) return Fail(ERROR_INVALID_HANDLE);
  int64_t base;
  switch (method) {
    case FILE_BEGIN:
      base = 0;
      break;
    case FILE_CURRENT:
      base = static_cast<int64_t>(file->position);
      break;
    case FILE_END: {
      uint64_t size = 0;
      DWORD e = file->io->Size(&size);
      if (e != ERROR_SUCCESS) return Fail(e);
      base = static_cast<int64_t>(size);
      break;
    }
    default:
      return Fail(ERROR_INVALID_PARAMETER);
  }
  int64_t target;
  if (__builtin_add_overflow(base, distance.QuadPart, &target))
    return Fail(ERROR_INVALID_PARAMETER);
  if (target < 0) return Fail(ERROR_NEGATIVE_SEEK);
  file->position = static_cast<uint64_t>(target);
  if (newPosition) newPosition->QuadPart = target;
  return TRUE;
}

DWORD SetFilePointer(HANDLE handle, LONG distance, LONG* distanceHigh, DWORD method) {
  LARGE_INTEGER d;
  // With a high part, the two halves make one 64-bit distance: high 1 and low 0 give 0x100000000.
  // Without one, the LONG distance is sign-extended.
  d.QuadPart = distanceHigh
                   ? static_cast<int64_t>((uint64_t(uint32_t(*distanceHigh)) << 32) |
                                          uint32_t(distance))
                   : distance;
  auto file = detail::FindFile(handle);
  if (!file) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_SET_FILE_POINTER;
  }
  // SetFilePointerEx has already moved the position, so the old one is kept in order to undo it
  // when the result does not fit 32 bits.
  uint64_t old = file->position;
  LARGE_INTEGER pos;
  if (!SetFilePointerEx(handle, d, &pos, method)) return INVALID_SET_FILE_POINTER;
  if (!distanceHigh && pos.QuadPart > 0xFFFFFFFFll) {
    file->position = old;  // a 32-bit caller cannot see this position
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  if (distanceHigh) *distanceHigh = pos.u.HighPart;
  // 0xFFFFFFFF is also a valid low half, so the last error is cleared to tell this case from a
  // failure.
  if (pos.u.LowPart == INVALID_SET_FILE_POINTER) SetLastError(ERROR_SUCCESS);
  return pos.u.LowPart;
}

BOOL SetEndOfFile(HANDLE handle) {
  auto file = detail::FindFile(handle);
  if (!file) return Fail(ERROR_INVALID_HANDLE);
  if (!file->canWrite) return Fail(ERROR_ACCESS_DENIED);
  if (file->position > uint64_t(INT64_MAX)) return Fail(ERROR_INVALID_PARAMETER);
  // Cuts or extends the file to the handle's current position, through IoTruncate.
  return Result(detail::IoTruncate(*file, file->position));
}

BOOL GetFileSizeEx(HANDLE handle, LARGE_INTEGER* size) {
  auto file = detail::FindFile(handle);
  if (!file) return Fail(ERROR_INVALID_HANDLE);
  if (!size) return Fail(ERROR_INVALID_PARAMETER);
  uint64_t bytes = 0;
  DWORD e = file->io->Size(&bytes);
  if (e != ERROR_SUCCESS) return Fail(e);
  size->QuadPart = static_cast<LONGLONG>(bytes);
  return TRUE;
}

// *high is written only on success. A size of 0x1FFFFFFFF returns 0xFFFFFFFF with *high set to 1
// and the last error set to 0.
DWORD GetFileSize(HANDLE handle, DWORD* high) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(handle, &size)) return INVALID_FILE_SIZE;
  if (high) *high = static_cast<DWORD>(size.u.HighPart);
  if (size.u.LowPart == INVALID_FILE_SIZE) SetLastError(ERROR_SUCCESS);
  return size.u.LowPart;
}

BOOL FlushFileBuffers(HANDLE handle) {
  auto file = detail::FindFile(handle);
  if (!file) return Fail(ERROR_INVALID_HANDLE);
  if (!file->canWrite) return Fail(ERROR_ACCESS_DENIED);
  return Result(detail::IoSync(*file->io));
}

// One Stat provides all three times, so they come from a single look at the file.
BOOL GetFileTime(HANDLE handle, FILETIME* creation, FILETIME* access, FILETIME* write) {
  auto file = detail::FindFile(handle);
  if (!file) return Fail(ERROR_INVALID_HANDLE);
  VfsInfo info;
  DWORD e = file->io->Stat(&info);
  if (e != ERROR_SUCCESS) return Fail(e);
  if (write) *write = MakeFileTime(info.writeTime);
  if (access) *access = MakeFileTime(info.accessTime);
  if (creation) *creation = MakeFileTime(info.creationTime);
  return TRUE;
}

BOOL SetFileTime(HANDLE handle, const FILETIME* /*creation*/, const FILETIME* access,
                 const FILETIME* write) {
  auto file = detail::FindFile(handle);
  if (!file) return Fail(ERROR_INVALID_HANDLE);
  if (!file->canWrite) return Fail(ERROR_ACCESS_DENIED);
  // A null pointer reaches SetTimes as null, leaving that time unchanged. The creation time is
  // ignored.
  ULONGLONG a = access ? FileTimeValue(*access) : 0;
  ULONGLONG w = write ? FileTimeValue(*write) : 0;
  return Result(file->io->SetTimes(access ? &a : nullptr, write ? &w : nullptr));
}

BOOL DeleteFileA(const char* name) {
  if (!name) return Fail(ERROR_INVALID_PARAMETER);
  if (!*name) return Fail(ERROR_PATH_NOT_FOUND);
  return Result(CurrentVfs().Delete(OsPath(name)));
}

BOOL MoveFileA(const char* from, const char* to) {
  if (!from || !to) return Fail(ERROR_INVALID_PARAMETER);
  if (!*from || !*to) return Fail(ERROR_PATH_NOT_FOUND);
  return Result(CurrentVfs().Rename(OsPath(from), OsPath(to)));
}

BOOL MoveFileExA(const char* from, const char* to, DWORD flags) {
  if (!(flags & MOVEFILE_REPLACE_EXISTING)) return MoveFileA(from, to);
  if (!from || !to) return Fail(ERROR_INVALID_PARAMETER);
  if (!*from || !*to) return Fail(ERROR_PATH_NOT_FOUND);
  // Replace takes the target first and the source second, the reverse of this call's order.
  // Without the flag, MoveFileA does its own checks.
  return Result(CurrentVfs().Replace(OsPath(to), OsPath(from)));
}

// The source is stat-ed before the target is created, so a failed stat leaves no target behind.
// Blocks of 64 KiB are copied through IoRead and IoWrite at increasing offsets, leaving both
// handles' positions alone. A 150000-byte file takes reads of 65536, 65536 and 18928 bytes, then a
// read of 0 that ends the loop.
BOOL CopyFileA(const char* from, const char* to, BOOL failIfExists) {
  if (!from || !to) return Fail(ERROR_INVALID_PARAMETER);
  HANDLE in = CreateFileA(from, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                          OPEN_EXISTING, 0, nullptr);
  if (in == INVALID_HANDLE_VALUE) return FALSE;
  auto source = detail::FindFile(in);
  VfsInfo info;
  DWORD e = source->io->Stat(&info);
  if (e != ERROR_SUCCESS) {
    // This call's reference is dropped before CloseHandle so that it does not keep the object
    // alive past the close.
    source.reset();
    CloseHandle(in);
    return Fail(e);
  }
  HANDLE out = CreateFileA(to, GENERIC_WRITE, 0, nullptr, failIfExists ? CREATE_NEW : CREATE_ALWAYS,
                           0, nullptr);
  if (out == INVALID_HANDLE_VALUE) {
    e = GetLastError();
    source.reset();
    CloseHandle(in);
    return Fail(e);
  }
  auto target = detail::FindFile(out);
  const DWORD kBlock = 1 << 16;
  std::unique_ptr<char[]> block(new char[kBlock]);
  for (uint64_t offset = 0;;) {
    DWORD got = 0, put = 0;
    e = detail::IoRead(*source->io, offset, block.get(), kBlock, &got);
    if (e != ERROR_SUCCESS || got == 0) break;
    e = detail::IoWrite(*target->io, offset, block.get(), got, &put);
    if (e != ERROR_SUCCESS) break;
    offset += got;
  }
  // Times are copied only when the whole copy succeeded.
  if (e == ERROR_SUCCESS) target->io->SetTimes(&info.accessTime, &info.writeTime);
  source.reset();
  target.reset();
  CloseHandle(in);
  CloseHandle(out);
  // A failed copy removes the target after both handles are closed.
  if (e != ERROR_SUCCESS) {
    CurrentVfs().Delete(OsPath(to));
    return Fail(e);
  }
  // The read-only attribute is set only after the target is closed and fully written.
  if (info.attributes & FILE_ATTRIBUTE_READONLY) CurrentVfs().SetReadOnly(OsPath(to), true);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

bool GetFileIdentity(const char* name, FILEIDENTITY* identity) {
  if (name == nullptr || identity == nullptr) return false;
  VfsInfo info;
  if (CurrentVfs().Stat(OsPath(name), &info) != ERROR_SUCCESS) return false;
  *identity = FILEIDENTITY{info.volume, info.id};
  return true;
}

bool GetHandleIdentity(HANDLE handle, FILEIDENTITY* identity) {
  auto file = detail::FindFile(handle);
  if (!file || identity == nullptr) return false;
  uint64_t volume = 0, id = 0;
  // A file system that reports identity 0/0 is treated as telling none.
  if (file->io->Identity(&volume, &id) != ERROR_SUCCESS || (volume == 0 && id == 0)) return false;
  *identity = FILEIDENTITY{volume, id};
  return true;
}

bool OpenForWritingElsewhere(HANDLE handle) {
  auto file = detail::FindFile(handle);
  // An unknown handle counts as open for writing elsewhere.
  return !file || file->io->OthersOpenForWriting();
}

bool IsSameFile(const char* a, const char* b) {
  FILEIDENTITY ia, ib;
  return GetFileIdentity(a, &ia) && GetFileIdentity(b, &ib) && ia == ib;
}

DWORD GetFileAttributesA(const char* name) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_FILE_ATTRIBUTES;
  }
  VfsInfo info;
  DWORD e = CurrentVfs().Stat(OsPath(name), &info);
  if (e != ERROR_SUCCESS) {
    SetLastError(e);
    return INVALID_FILE_ATTRIBUTES;
  }
  return info.attributes;
}

BOOL PathFileExistsA(const char* name) {
  // A null name gives FALSE, and the last error is not set here.
  return name != nullptr && CurrentVfs().Exists(OsPath(name)) ? TRUE : FALSE;
}

BOOL SetFileAttributesA(const char* name, DWORD attributes) {
  if (!name) return Fail(ERROR_INVALID_PARAMETER);
  // Only the read-only bit is used: passing FILE_ATTRIBUTE_NORMAL clears it.
  const bool readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  return Result(CurrentVfs().SetReadOnly(OsPath(name), readOnly));
}

BOOL CreateDirectoryA(const char* name, void* /*security*/) {
  if (!name) return Fail(ERROR_INVALID_PARAMETER);
  if (!*name) return Fail(ERROR_PATH_NOT_FOUND);
  return Result(CurrentVfs().CreateFolder(FolderPath(name)));
}

BOOL RemoveDirectoryA(const char* name) {
  if (!name) return Fail(ERROR_INVALID_PARAMETER);
  if (!*name) return Fail(ERROR_PATH_NOT_FOUND);
  return Result(CurrentVfs().RemoveFolder(FolderPath(name)));
}

DWORD GetTempPathA(DWORD size, char* buffer) {
  const char* env = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  std::string path = env && *env ? env : "/tmp";
  if (!IsPathSeparator(path.back())) path += '/';
  DWORD n = static_cast<DWORD>(path.size());
  // Too small a buffer returns the size needed with the zero, while success returns the length
  // without it. For "/var/tmp/" (n = 9), a size of 9 returns 10; a size of 10 copies ten bytes and
  // returns 9.
  if (!buffer || size < n + 1) return n + 1;
  std::memcpy(buffer, path.c_str(), n + 1);
  return n;
}

namespace {

DWORD SpaceOf(const char* path, VfsSpace* space) {
  // A null or empty path means the current folder.
  return CurrentVfs().FreeSpace(path && *path ? OsPath(path) : std::string("."), space);
}

}  // namespace

BOOL GetDiskFreeSpaceExA(const char* path, ULARGE_INTEGER* freeToCaller, ULARGE_INTEGER* total,
                         ULARGE_INTEGER* totalFree) {
  VfsSpace space;
  DWORD e = SpaceOf(path, &space);
  if (e != ERROR_SUCCESS) return Fail(e);
  // Byte counts are the unit times the count: a unit of 4096 with 1000 available gives 4096000.
  if (freeToCaller) freeToCaller->QuadPart = space.unit * space.available;
  if (total) total->QuadPart = space.unit * space.total;
  if (totalFree) totalFree->QuadPart = space.unit * space.free;
  return TRUE;
}

BOOL GetDiskFreeSpaceA(const char* path, DWORD* sectorsPerCluster, DWORD* bytesPerSector,
                       DWORD* freeClusters, DWORD* totalClusters) {
  VfsSpace space;
  DWORD e = SpaceOf(path, &space);
  if (e != ERROR_SUCCESS) return Fail(e);
  // Sectors of 512 bytes; the counts are cut to 32 bits as the old call did.
  auto cut = [](ULONGLONG v) { return v > 0xFFFFFFFFull ? 0xFFFFFFFFu : DWORD(v); };
  if (bytesPerSector) *bytesPerSector = 512;
  // A unit of 4096 gives 8 sectors per cluster, and a unit below 512 gives 1. The free cluster
  // count uses the space available to the caller, capped at 0xFFFFFFFF.
  if (sectorsPerCluster) *sectorsPerCluster = space.unit >= 512 ? DWORD(space.unit / 512) : 1;
  if (freeClusters) *freeClusters = cut(space.available);
  if (totalClusters) *totalClusters = cut(space.total);
  return TRUE;
}

}  // namespace plat
