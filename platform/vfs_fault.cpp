/*
 * Wraps another Vfs so that a test can count file-system operations and make a chosen one
 * misbehave. Each counted entry point first calls Take, which counts the operation under its own
 * kind and under the all-kinds slot, in one step under one mutex, and reports whether an armed
 * trigger matches. On a match the operation returns ErrorOf's code without reaching the inner Vfs.
 * A short read or write is the exception: it hands the inner file a smaller size instead. Fail
 * arms a trigger relative to the current count, so a Reset between arming and the operation aimed
 * at moves the target. Stat, Exists, folder calls and space queries go straight to the inner Vfs.
 */
#include "platform/vfs_fault.h"

namespace plat {

namespace {

// Bytes a short transfer of `size` moves: fewer than asked, whatever the
// test gave.
DWORD ShortPart(DWORD size, int bytes) {
  // A negative `bytes` means half, so a 10-byte request moves 5; anything at or above the size is
  // clipped to one less, so bytes 15 on a 10-byte request moves 9.
  DWORD n = bytes < 0 ? size / 2 : static_cast<DWORD>(bytes);
  // The size > 0 test keeps size - 1 from wrapping around on an empty request.
  if (size > 0 && n >= size) n = size - 1;
  return n;
}

}  // namespace

const char* VfsOpName(VfsOp op) {
  static const char* const kNames[] = {"open", "read",   "write",  "truncate", "sync",
                                       "lock", "rename", "delete", "map",      "any"};
  // Indexed by the enum's value, so the table's order must match VfsOp's declaration order, with
  // Any last.
  return kNames[static_cast<int>(op)];
}

// A null inner takes whatever Vfs is current at construction, so a layer made before it is
// installed wraps the one it replaces.
FaultVfs::FaultVfs(Vfs* inner) : Vfs(true), inner_(inner ? inner : &CurrentVfs()) {}

// Null, or this layer itself, falls back to the system Vfs, so the layer never forwards to itself.
void FaultVfs::SetInner(Vfs* inner) { inner_ = inner && inner != this ? inner : &SystemVfs(); }

void FaultVfs::Fail(VfsOp op, int n, const VfsFaultMode& mode) {
  std::lock_guard<std::mutex> guard(lock_);
  const int k = static_cast<int>(op);
  // The target is absolute: with 3 reads already counted, Fail(Read, 2) sets target 5, so the
  // second read from now fires; n <= 0 stores 0, which Take treats as disarmed.
  triggers_[k].target = n > 0 ? counts_[k] + n : 0;
  triggers_[k].mode = mode;
}

void FaultVfs::Disarm() {
  std::lock_guard<std::mutex> guard(lock_);
  // Counts, fired_ and last_ stay, so LastHit still reports the last hit.
  triggers_.fill(Trigger());
}

void FaultVfs::Reset() {
  std::lock_guard<std::mutex> guard(lock_);
  triggers_.fill(Trigger());
  counts_.fill(0);
  fired_ = 0;
  last_ = Hit();
}

int FaultVfs::Count(VfsOp op) const {
  std::lock_guard<std::mutex> guard(lock_);
  return counts_[static_cast<int>(op)];
}

int FaultVfs::Fired() const {
  std::lock_guard<std::mutex> guard(lock_);
  return fired_;
}

FaultVfs::Hit FaultVfs::LastHit() const {
  std::lock_guard<std::mutex> guard(lock_);
  return last_;
}

bool FaultVfs::Take(VfsOp op, VfsFaultMode* mode) {
  // The hook runs before the lock is taken, so it may call back into the layer, for example Count,
  // without deadlocking on the non-recursive mutex.
  if (before_) before_(op);
  std::lock_guard<std::mutex> guard(lock_);
  // Index kVfsOpKinds is the Any slot, so both the kind's trigger and the Any trigger see every
  // operation.
  const int kinds[2] = {static_cast<int>(op), kVfsOpKinds};
  for (int k : kinds) ++counts_[k];
  // The kind's own trigger is checked before the Any trigger; when both match, the first one's
  // mode is used and fired_ rises once.
  for (int k : kinds) {
    const Trigger& t = triggers_[k];
    if (t.target <= 0) continue;
    // A one-shot trigger fires only when the count equals the target; a persistent one fires then
    // and on every later operation, so target 5 fires at counts 5, 6, 7 and on.
    if (counts_[k] == t.target || (t.mode.persist && counts_[k] > t.target)) {
      *mode = t.mode;
      ++fired_;
      last_.kind = op;
      last_.number = counts_[kVfsOpKinds];
      last_.numberOfKind = counts_[static_cast<int>(op)];
      return true;
    }
  }
  return false;
}

DWORD FaultVfs::ErrorOf(VfsOp op, const VfsFaultMode& mode) {
  // Disk-full modes override any custom code; otherwise a non-zero error wins over the kind's
  // default.
  if (mode.how == VfsFault::DiskFull || mode.how == VfsFault::ShortDiskFull) return ERROR_DISK_FULL;
  if (mode.error != ERROR_SUCCESS) return mode.error;
  switch (op) {
    case VfsOp::Read:
      return ERROR_READ_FAULT;
    case VfsOp::Write:
    case VfsOp::Truncate:
    case VfsOp::Sync:
      return ERROR_WRITE_FAULT;
    case VfsOp::Lock:
      return ERROR_LOCK_VIOLATION;
    // Open, Rename, Delete and Map end here.
    default:
      return ERROR_ACCESS_DENIED;
  }
}

DWORD FaultVfs::Open(const std::string& path, const VfsOpenMode& mode,
                     std::unique_ptr<VfsFile>* file, bool* existed) {
  VfsFaultMode armed;
  if (Take(VfsOp::Open, &armed)) return ErrorOf(VfsOp::Open, armed);
  return inner_->Open(path, mode, file, existed);
}

DWORD FaultVfs::Delete(const std::string& path) {
  VfsFaultMode mode;
  if (Take(VfsOp::Delete, &mode)) return ErrorOf(VfsOp::Delete, mode);
  return inner_->Delete(path);
}

DWORD FaultVfs::Rename(const std::string& from, const std::string& to) {
  VfsFaultMode mode;
  if (Take(VfsOp::Rename, &mode)) return ErrorOf(VfsOp::Rename, mode);
  return inner_->Rename(from, to);
}

DWORD FaultVfs::Replace(const std::string& path, const std::string& replacement) {
  VfsFaultMode mode;
  // A replacement counts and fails as a Rename, so a Rename trigger also hits Replace.
  if (Take(VfsOp::Rename, &mode)) return ErrorOf(VfsOp::Rename, mode);
  return inner_->Replace(path, replacement);
}

// No Take call: neither counts nor triggers see this or the calls below it.
DWORD FaultVfs::Stat(const std::string& path, VfsInfo* info) { return inner_->Stat(path, info); }

bool FaultVfs::Exists(const std::string& path) { return inner_->Exists(path); }

DWORD FaultVfs::SetReadOnly(const std::string& path, bool readOnly) {
  return inner_->SetReadOnly(path, readOnly);
}

DWORD FaultVfs::CreateFolder(const std::string& path) { return inner_->CreateFolder(path); }

DWORD FaultVfs::RemoveFolder(const std::string& path) { return inner_->RemoveFolder(path); }

DWORD FaultVfs::FreeSpace(const std::string& path, VfsSpace* space) {
  return inner_->FreeSpace(path, space);
}

DWORD FaultVfs::Read(VfsFile& file, uint64_t offset, void* buffer, DWORD size, DWORD* done) {
  VfsFaultMode mode;
  if (!Take(VfsOp::Read, &mode)) return file.Read(offset, buffer, size, done);
  *done = 0;
  // A short read still reaches the file and returns its code, with done at most ShortPart's count;
  // other modes fail without touching the file.
  if (mode.how == VfsFault::Short)
    return file.Read(offset, buffer, ShortPart(size, mode.bytes), done);
  return ErrorOf(VfsOp::Read, mode);
}

DWORD FaultVfs::Write(VfsFile& file, uint64_t offset, const void* buffer, DWORD size, DWORD* done) {
  VfsFaultMode mode;
  if (!Take(VfsOp::Write, &mode)) return file.Write(offset, buffer, size, done);
  *done = 0;
  // ShortDiskFull first writes the short part as Short does. If that inner write fails, its code
  // is returned. Otherwise Short returns success here, and ShortDiskFull falls through to
  // ERROR_DISK_FULL with done keeping the bytes written.
  if (mode.how == VfsFault::Short || mode.how == VfsFault::ShortDiskFull) {
    DWORD e = file.Write(offset, buffer, ShortPart(size, mode.bytes), done);
    if (e != ERROR_SUCCESS || mode.how == VfsFault::Short) return e;
  }
  return ErrorOf(VfsOp::Write, mode);
}

DWORD FaultVfs::Truncate(VfsFile& file, uint64_t size) {
  VfsFaultMode mode;
  if (Take(VfsOp::Truncate, &mode)) return ErrorOf(VfsOp::Truncate, mode);
  return file.Truncate(size);
}

DWORD FaultVfs::Sync(VfsFile& file) {
  VfsFaultMode mode;
  if (Take(VfsOp::Sync, &mode)) return ErrorOf(VfsOp::Sync, mode);
  return file.Sync();
}

DWORD FaultVfs::Lock(VfsFile& file, uint64_t offset, uint64_t length, bool shared) {
  VfsFaultMode mode;
  if (Take(VfsOp::Lock, &mode)) return ErrorOf(VfsOp::Lock, mode);
  return file.Lock(offset, length, shared);
}

DWORD FaultVfs::Map(VfsFile& file, bool writable, std::shared_ptr<VfsMapping>* mapping) {
  // Without views no code maps a file to spare itself reads: what maps a
  // file then would have done so without the layer, uncounted as before.
  VfsFaultMode mode;
  if (allowViews_ && Take(VfsOp::Map, &mode)) return ErrorOf(VfsOp::Map, mode);
  return file.Map(writable, mapping);
}

}  // namespace plat
