/*
 * Keeps a whole file system in memory: a map from canonical path to a shared Node, guarded by one
 * mutex in the shared State. A byte budget is tracked in `used` against `capacity`. MemoryVfs's
 * name operations canonicalize each path, look it up and edit the map. Open hands out a MemoryFile
 * that holds both the State and the Node by shared pointer, so an open file keeps its data and its
 * accounting through deletion, renames and the MemoryVfs's own destruction. Share modes are
 * emulated by each Node's list of openers and byte-range locks by its list of locks, and a
 * MemoryFile removes its entries from both when destroyed.
 */
#include "platform/vfs_memory.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/clock.h"

namespace plat {

namespace {

class MemoryFile;

// A file or folder. Open files hold their node, so a file deleted while
// open keeps its data until the last of them closes.
struct Node {
  Node(MemoryVfs::State* s, bool isFolder, uint64_t number)
      : state(s), folder(isFolder), id(number) {}
  ~Node();

  // Used by the destructor to give this node's bytes back to `used`.
  MemoryVfs::State* state;
  const bool folder;
  // Taken from State::nextId, which only grows, so ids are distinct within a volume; Fill reports
  // it as the file id.
  const uint64_t id;
  // Its size is the file's size, and every change of it goes through Resize or Write so that
  // `used` stays in step.
  std::string bytes;
  bool readOnly = false;
  ULONGLONG creationTime = 0;
  ULONGLONG accessTime = 0;
  ULONGLONG writeTime = 0;
  ULONGLONG changeTime = 0;
  // Open files with some access, for the share rules.
  struct Opener {
    const MemoryFile* file;
    bool read;
    bool write;
    DWORD share;
  };
  // Only opens with read or write access are listed; an open with neither takes part in no share
  // check and never blocks a deletion.
  std::vector<Opener> opens;
  struct Lock {
    const MemoryFile* owner;
    uint64_t offset;
    uint64_t length;
    bool shared;
  };
  // Each lock taken is its own entry, even when it overlaps one of the same owner; Unlock removes
  // one exact offset-and-length match.
  std::vector<Lock> locks;
};

ULONGLONG Now() {
  int64_t utc = ReadClock().utc;
  // The node times are unsigned, so a negative clock reading is clamped to 0.
  return utc < 0 ? 0 : static_cast<ULONGLONG>(utc);
}

// Process-wide, so each State draws a different volume number.
std::atomic<uint64_t> g_volumes{0};

}  // namespace

struct MemoryVfs::State {
  std::mutex lock;
  // Declared before `nodes`, so it is still alive when the map's nodes are destroyed and their
  // destructors subtract from it.
  std::atomic<uint64_t> used{0};  // bytes of every live file
  // 1 GiB by default; SetCapacity may set it below `used`, which Resize and Write treat as no room
  // at all.
  uint64_t capacity = uint64_t(1) << 30;
  // The counter's next value makes each instance's volume id distinct.
  const uint64_t volume = 0x4D454D0000000000ull + g_volumes.fetch_add(1);
  uint64_t nextId = 1;
  // Ordered, so all names under a folder's prefix with a trailing slash form one contiguous run,
  // which HasChildren and Names scan.
  std::map<std::string, std::shared_ptr<Node>> nodes;  // by canonical path

  // "/a/b" for "a//b/./c/..": absolute, no empty, "." or ".." parts.
  static std::string Canonical(const std::string& path) {
    std::vector<std::string> parts;
    size_t i = 0;
    // The loop runs to i == size so the last part is handled. A ".." at the root is dropped, so
    // "/../x" gives "/x", and an empty path gives "/".
    while (i <= path.size()) {
      size_t j = path.find('/', i);
      if (j == std::string::npos) j = path.size();
      std::string part = path.substr(i, j - i);
      if (part == "..") {
        if (!parts.empty()) parts.pop_back();
      } else if (!part.empty() && part != ".") {
        parts.push_back(part);
      }
      i = j + 1;
    }
    std::string out;
    for (const std::string& p : parts) out += "/" + p;
    return out.empty() ? "/" : out;
  }

  static std::string Parent(const std::string& canonical) {
    size_t slash = canonical.find_last_of('/');
    // "/a" has its slash at 0 and gives "/"; "/a/b" gives "/a"; "/" gives itself.
    return slash == 0 ? "/" : canonical.substr(0, slash);
  }

  // The prefix of every name inside a folder.
  static std::string Inside(const std::string& canonical) {
    return canonical == "/" ? "/" : canonical + "/";
  }

  Node* Find(const std::string& canonical) const {
    auto it = nodes.find(canonical);
    return it == nodes.end() ? nullptr : it->second.get();
  }

  bool IsFolder(const std::string& canonical) const {
    Node* n = Find(canonical);
    return n && n->folder;
  }

  bool HasChildren(const std::string& canonical) const {
    const std::string prefix = Inside(canonical);
    // upper_bound skips the prefix itself, which for the root is the root's own key; the next name
    // is inside exactly when it starts with the prefix.
    auto it = nodes.upper_bound(prefix);
    return it != nodes.end() && it->first.compare(0, prefix.size(), prefix) == 0;
  }

  // The code of a name that is not there.
  DWORD Missing(const std::string& canonical) const {
    // A missing name in an existing folder is ERROR_FILE_NOT_FOUND; when the folder itself is
    // missing or is a file, it is ERROR_PATH_NOT_FOUND.
    return IsFolder(Parent(canonical)) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
  }

  std::shared_ptr<Node> Make(const std::string& canonical, bool folder) {
    // Inserts or replaces the map entry, so callers look for an existing node first.
    auto node = std::make_shared<Node>(this, folder, nextId++);
    node->creationTime = node->accessTime = node->writeTime = node->changeTime = Now();
    nodes[canonical] = node;
    return node;
  }

  static bool DeleteDenied(const Node& node) {
    // One opener that left out FILE_SHARE_DELETE blocks deletion, and for files also renaming.
    for (const Node::Opener& o : node.opens)
      if (!(o.share & FILE_SHARE_DELETE)) return true;
    return false;
  }

  static void Fill(const Node& node, uint64_t volumeId, VfsInfo* info) {
    // A folder reports only the directory attribute, never read-only.
    info->attributes = node.folder     ? FILE_ATTRIBUTE_DIRECTORY
                       : node.readOnly ? FILE_ATTRIBUTE_READONLY
                                       : FILE_ATTRIBUTE_NORMAL;
    info->size = node.bytes.size();
    info->creationTime = node.creationTime;
    info->accessTime = node.accessTime;
    info->writeTime = node.writeTime;
    info->changeTime = node.changeTime;
    info->volume = volumeId;
    info->id = node.id;
  }

  // Resizes a file's bytes within the capacity; false when it does not fit.
  bool Resize(Node& node, uint64_t size) {
    const uint64_t old = node.bytes.size();
    // Room is capacity minus used, floored at 0. Only growth is checked, so shrinking always
    // succeeds. With capacity 100 and used 90, growing a 5-byte file to 20 needs 15 > 10 and
    // fails.
    if (size > old && size - old > capacity - std::min(capacity, used.load())) return false;
    node.bytes.resize(size);
    // Adding the new size and subtracting the old nets the change whether the file grew or shrank.
    used += size;
    used -= old;
    return true;
  }
};

namespace {

// Runs when the last holder lets go, either the map entry or an open MemoryFile, so a deleted
// file's bytes count against capacity until its last open file closes.
Node::~Node() { state->used -= bytes.size(); }

class MemoryFile final : public VfsFile {
 public:
  MemoryFile(std::shared_ptr<MemoryVfs::State> state, std::shared_ptr<Node> node)
      : state_(std::move(state)), node_(std::move(node)) {}

  ~MemoryFile() override {
    // Removes this file's opener entry and every lock it holds, so later opens and locks on the
    // node no longer see them.
    std::lock_guard<std::mutex> guard(state_->lock);
    auto& opens = node_->opens;
    opens.erase(std::remove_if(opens.begin(), opens.end(),
                               [this](const Node::Opener& o) { return o.file == this; }),
                opens.end());
    auto& locks = node_->locks;
    locks.erase(std::remove_if(locks.begin(), locks.end(),
                               [this](const Node::Lock& l) { return l.owner == this; }),
                locks.end());
  }

  DWORD Read(uint64_t offset, void* buffer, DWORD size, DWORD* done) override {
    std::lock_guard<std::mutex> guard(state_->lock);
    const std::string& bytes = node_->bytes;
    *done = offset >= bytes.size() ? 0 : DWORD(std::min<uint64_t>(size, bytes.size() - offset));
    if (*done) std::memcpy(buffer, bytes.data() + offset, *done);
    return ERROR_SUCCESS;
  }

  DWORD Write(uint64_t offset, const void* buffer, DWORD size, DWORD* done) override {
    std::lock_guard<std::mutex> guard(state_->lock);
    *done = 0;
    if (size == 0) return ERROR_SUCCESS;
    std::string& bytes = node_->bytes;
    // What fits on the volume goes out, as on a disk that fills up.
    DWORD fits = size;
    // Only a write reaching past the current end needs room; overwriting inside the file always
    // fits.
    if (offset + size > bytes.size()) {
      const uint64_t room = state_->capacity - std::min(state_->capacity, state_->used.load());
      // How far the file could reach with all free room: a 10-byte file with 5 bytes free gives
      // end 15, so 20 bytes at offset 8 fit 7.
      const uint64_t end = bytes.size() + room;
      fits = offset >= end ? 0 : DWORD(std::min<uint64_t>(size, end - offset));
      // Growing fills any gap between the old end and the offset with zero bytes.
      if (offset + fits > bytes.size()) state_->Resize(*node_, offset + fits);
    }
    if (fits) std::memcpy(&bytes[offset], buffer, fits);
    *done = fits;
    node_->writeTime = node_->accessTime = node_->changeTime = Now();
    // A partial or empty fit still sets done and the times, then reports ERROR_DISK_FULL.
    return fits == size ? ERROR_SUCCESS : ERROR_DISK_FULL;
  }

  DWORD Size(uint64_t* size) override {
    std::lock_guard<std::mutex> guard(state_->lock);
    *size = node_->bytes.size();
    return ERROR_SUCCESS;
  }

  DWORD Truncate(uint64_t size) override {
    std::lock_guard<std::mutex> guard(state_->lock);
    // Growth beyond the free room leaves the length and the times unchanged.
    if (!state_->Resize(*node_, size)) return ERROR_DISK_FULL;
    node_->writeTime = node_->accessTime = node_->changeTime = Now();
    return ERROR_SUCCESS;
  }

  DWORD Sync() override { return ERROR_SUCCESS; }

  DWORD Lock(uint64_t offset, uint64_t length, bool shared) override {
    std::lock_guard<std::mutex> guard(state_->lock);
    // Two ranges conflict when another owner's range overlaps and not both are shared: [0,10) and
    // [5,15) overlap because 0 < 15 and 5 < 10. This file's own ranges never conflict.
    for (const Node::Lock& l : node_->locks)
      if (l.owner != this && offset < l.offset + l.length && l.offset < offset + length &&
          !(shared && l.shared))
        return ERROR_LOCK_VIOLATION;
    node_->locks.push_back({this, offset, length, shared});
    return ERROR_SUCCESS;
  }

  DWORD Unlock(uint64_t offset, uint64_t length) override {
    std::lock_guard<std::mutex> guard(state_->lock);
    auto& locks = node_->locks;
    // The first entry with exactly this offset and length is removed; a range that only covers
    // part of a lock matches nothing.
    for (auto it = locks.begin(); it != locks.end(); ++it) {
      if (it->owner == this && it->offset == offset && it->length == length) {
        locks.erase(it);
        return ERROR_SUCCESS;
      }
    }
    return ERROR_NOT_LOCKED;
  }

  DWORD Stat(VfsInfo* info) override {
    std::lock_guard<std::mutex> guard(state_->lock);
    MemoryVfs::State::Fill(*node_, state_->volume, info);
    return ERROR_SUCCESS;
  }

  DWORD SetTimes(const ULONGLONG* access, const ULONGLONG* write) override {
    std::lock_guard<std::mutex> guard(state_->lock);
    // A null pointer leaves that time as it was, but the change time moves either way.
    if (access) node_->accessTime = *access;
    if (write) node_->writeTime = *write;
    // Setting a time is a change of the file's attributes.
    node_->changeTime = Now();
    return ERROR_SUCCESS;
  }

  bool OthersOpenForWriting() override {
    std::lock_guard<std::mutex> guard(state_->lock);
    // Only openers with write access count, and this file's own entry is skipped.
    for (const Node::Opener& o : node_->opens)
      if (o.file != this && o.write) return true;
    return false;
  }

  // Memory has no descriptor to map: the mapping calls answer "not
  // supported" for files of this file system.
  DWORD Map(bool, std::shared_ptr<VfsMapping>*) override { return ERROR_NOT_SUPPORTED; }

 private:
  std::shared_ptr<MemoryVfs::State> state_;  // declared first: outlives the node
  std::shared_ptr<Node> node_;
};

}  // namespace

// The root is made first, so it takes id 1 and every path's parent lookup ends at an existing
// folder.
MemoryVfs::MemoryVfs() : state_(std::make_shared<State>()) { state_->Make("/", true); }

MemoryVfs::~MemoryVfs() = default;

bool MemoryVfs::AddFolders(const std::string& path) {
  std::lock_guard<std::mutex> guard(state_->lock);
  const std::string p = State::Canonical(path);
  // Visits each prefix that ends at a slash or at the end: for "/a/b", "/a" then "/a/b". A file on
  // the way returns false and keeps the folders already made.
  for (size_t at = 1; at <= p.size(); ++at) {
    if (at != p.size() && p[at] != '/') continue;
    const std::string part = p.substr(0, at);
    Node* n = state_->Find(part);
    if (n && !n->folder) return false;
    if (!n) state_->Make(part, true);
  }
  return true;
}

bool MemoryVfs::AddFile(const std::string& path, const std::string& bytes) {
  const std::string p = State::Canonical(path);
  // AddFolders takes the lock itself, so it runs before this function locks; holding the
  // std::mutex across it would deadlock.
  if (p == "/" || !AddFolders(State::Parent(p))) return false;
  std::lock_guard<std::mutex> guard(state_->lock);
  Node* n = state_->Find(p);
  if (n && n->folder) return false;
  if (!n) n = state_->Make(p, false).get();
  // Emptying first frees the old bytes, so content that does not fit leaves the file empty and
  // returns false.
  state_->Resize(*n, 0);
  if (!state_->Resize(*n, bytes.size())) return false;
  std::memcpy(n->bytes.data(), bytes.data(), bytes.size());
  n->writeTime = n->accessTime = n->changeTime = Now();
  return true;
}

std::string MemoryVfs::Contents(const std::string& path) const {
  std::lock_guard<std::mutex> guard(state_->lock);
  Node* n = state_->Find(State::Canonical(path));
  // A folder or a missing name gives the same empty string as an empty file.
  return n && !n->folder ? n->bytes : std::string();
}

bool MemoryVfs::Exists(const std::string& path) const {
  std::lock_guard<std::mutex> guard(state_->lock);
  return state_->Find(State::Canonical(path)) != nullptr;
}

std::vector<std::string> MemoryVfs::Names(const std::string& folder) const {
  std::lock_guard<std::mutex> guard(state_->lock);
  const std::string prefix = State::Inside(State::Canonical(folder));
  std::vector<std::string> names;
  for (auto it = state_->nodes.upper_bound(prefix);
       it != state_->nodes.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
    std::string rest = it->first.substr(prefix.size());
    // A rest holding another slash lies deeper and is skipped; folders get a trailing slash, and
    // names come in the map's sorted order.
    if (rest.find('/') != std::string::npos) continue;
    names.push_back(it->second->folder ? rest + "/" : rest);
  }
  return names;
}

void MemoryVfs::SetCapacity(uint64_t bytes) {
  std::lock_guard<std::mutex> guard(state_->lock);
  state_->capacity = bytes;
}

// Read without the lock, since `used` is atomic.
uint64_t MemoryVfs::Used() const { return state_->used; }

DWORD MemoryVfs::Open(const std::string& path, const VfsOpenMode& mode,
                      std::unique_ptr<VfsFile>* file, bool* existed) {
  std::lock_guard<std::mutex> guard(state_->lock);
  const std::string p = State::Canonical(path);
  std::shared_ptr<Node> node;
  if (auto it = state_->nodes.find(p); it != state_->nodes.end()) node = it->second;
  const DWORD how = mode.disposition;
  *existed = node != nullptr;
  // Refuses any existing name, folders included.
  if (node && how == CREATE_NEW) return ERROR_FILE_EXISTS;
  if (!node) {
    // Opening-only dispositions report Missing's code; creating ones need the parent to be an
    // existing folder.
    if (how == OPEN_EXISTING || how == TRUNCATE_EXISTING) return state_->Missing(p);
    if (!state_->IsFolder(State::Parent(p))) return ERROR_PATH_NOT_FOUND;
  } else {
    if (node->folder) return ERROR_ACCESS_DENIED;
    // Applies only to an existing file: a file created read-only may still be written through the
    // open that made it.
    if (mode.write && node->readOnly) return ERROR_ACCESS_DENIED;
  }
  if (node && (mode.read || mode.write)) {
    for (const Node::Opener& o : node->opens) {
      // Each opener is checked both ways: the new access must be shared by it, and its access must
      // be shared by the new mode. An open for write with share READ conflicts with any existing
      // writer. These checks run before creation or truncation, so a refused open changes nothing.
      if ((mode.read && !(o.share & FILE_SHARE_READ)) ||
          (mode.write && !(o.share & FILE_SHARE_WRITE)) ||
          (!(mode.share & FILE_SHARE_READ) && o.read) ||
          (!(mode.share & FILE_SHARE_WRITE) && o.write))
        return ERROR_SHARING_VIOLATION;
    }
  }
  if (!node) {
    node = state_->Make(p, false);
    node->readOnly = mode.readOnly;
  } else if (how == CREATE_ALWAYS || how == TRUNCATE_EXISTING) {
    // Shrinking to 0 cannot fail; OPEN_ALWAYS on an existing file keeps its content.
    state_->Resize(*node, 0);
    node->writeTime = node->accessTime = node->changeTime = Now();
  }
  auto opened = std::make_unique<MemoryFile>(state_, node);
  // An open with no access is not listed, so it blocks no share check and no deletion.
  if (mode.read || mode.write)
    node->opens.push_back({opened.get(), mode.read, mode.write, mode.share});
  *file = std::move(opened);
  return ERROR_SUCCESS;
}

DWORD MemoryVfs::Delete(const std::string& path) {
  std::lock_guard<std::mutex> guard(state_->lock);
  const std::string p = State::Canonical(path);
  Node* n = state_->Find(p);
  if (!n) return state_->Missing(p);
  if (n->folder || n->readOnly) return ERROR_ACCESS_DENIED;
  if (State::DeleteDenied(*n)) return ERROR_SHARING_VIOLATION;
  // Only the name goes; open files keep the node and its bytes.
  state_->nodes.erase(p);
  return ERROR_SUCCESS;
}

DWORD MemoryVfs::Rename(const std::string& from, const std::string& to) {
  std::lock_guard<std::mutex> guard(state_->lock);
  const std::string src = State::Canonical(from);
  const std::string dst = State::Canonical(to);
  Node* n = state_->Find(src);
  if (!n) return state_->Missing(src);
  // Only files are checked for read-only and share-delete, so a folder moves even while files
  // inside it are open, and they keep their nodes.
  if (!n->folder && n->readOnly) return ERROR_ACCESS_DENIED;
  if (!n->folder && State::DeleteDenied(*n)) return ERROR_SHARING_VIOLATION;
  // Any existing target refuses, so renaming a name onto itself gives ERROR_ALREADY_EXISTS.
  if (state_->Find(dst)) return ERROR_ALREADY_EXISTS;
  if (!state_->IsFolder(State::Parent(dst))) return ERROR_PATH_NOT_FOUND;
  // Folder "/a" with target "/a/b" starts with "/a/" and is refused, while "/ab" is not; the root
  // can never be renamed.
  if (src == "/" || dst.compare(0, State::Inside(src).size(), State::Inside(src)) == 0)
    return ERROR_INVALID_PARAMETER;  // a folder into itself
  // The name and, for a folder, every name inside it.
  std::vector<std::pair<std::string, std::shared_ptr<Node>>> moved;
  const std::string prefix = State::Inside(src);
  // Entries are erased as they are collected and reinserted only after the scan, so new names
  // never fall into the range being scanned.
  for (auto it = state_->nodes.lower_bound(src); it != state_->nodes.end();) {
    const bool inside = it->first.compare(0, prefix.size(), prefix) == 0;
    if (it->first != src && !inside) break;
    // The rest of the key follows the new name: "/a/x" moved from "/a" to "/b" becomes "/b/x".
    moved.emplace_back(dst + it->first.substr(src.size()), std::move(it->second));
    it = state_->nodes.erase(it);
  }
  for (auto& m : moved) state_->nodes[m.first] = std::move(m.second);
  return ERROR_SUCCESS;
}

DWORD MemoryVfs::Replace(const std::string& path, const std::string& replacement) {
  std::lock_guard<std::mutex> guard(state_->lock);
  const std::string dst = State::Canonical(path);
  const std::string src = State::Canonical(replacement);
  auto it = state_->nodes.find(src);
  if (it == state_->nodes.end()) return state_->Missing(src);
  if (it->second->folder) return ERROR_ACCESS_DENIED;
  if (!state_->IsFolder(State::Parent(dst))) return ERROR_PATH_NOT_FOUND;
  std::shared_ptr<Node> node = std::move(it->second);
  state_->nodes.erase(it);
  // operator[] makes an empty slot when the target is missing, so Replace also moves a file to a
  // new name.
  auto& slot = state_->nodes[dst];
  if (slot && slot->folder) {
    // The replacement goes back under its own name, and the map is as it was.
    state_->nodes[src] = std::move(node);  // a folder is not replaced
    return ERROR_ACCESS_DENIED;
  }
  // The replaced file's read-only flag carries over; its old node is freed unless an open file
  // still holds it.
  if (slot) node->readOnly = slot->readOnly;
  slot = std::move(node);
  return ERROR_SUCCESS;
}

DWORD MemoryVfs::Stat(const std::string& path, VfsInfo* info) {
  std::lock_guard<std::mutex> guard(state_->lock);
  const std::string p = State::Canonical(path);
  Node* n = state_->Find(p);
  if (!n) return state_->Missing(p);
  State::Fill(*n, state_->volume, info);
  return ERROR_SUCCESS;
}

DWORD MemoryVfs::SetReadOnly(const std::string& path, bool readOnly) {
  std::lock_guard<std::mutex> guard(state_->lock);
  const std::string p = State::Canonical(path);
  Node* n = state_->Find(p);
  if (!n) return state_->Missing(p);
  // Folders never take the flag, but their change time still moves.
  if (!n->folder) n->readOnly = readOnly;
  n->changeTime = Now();
  return ERROR_SUCCESS;
}

DWORD MemoryVfs::CreateFolder(const std::string& path) {
  std::lock_guard<std::mutex> guard(state_->lock);
  const std::string p = State::Canonical(path);
  if (state_->Find(p)) return ERROR_ALREADY_EXISTS;
  // One level only: a missing parent gives ERROR_PATH_NOT_FOUND, while AddFolders makes whole
  // chains.
  if (!state_->IsFolder(State::Parent(p))) return ERROR_PATH_NOT_FOUND;
  state_->Make(p, true);
  return ERROR_SUCCESS;
}

DWORD MemoryVfs::RemoveFolder(const std::string& path) {
  std::lock_guard<std::mutex> guard(state_->lock);
  const std::string p = State::Canonical(path);
  Node* n = state_->Find(p);
  if (!n) return state_->Missing(p);
  // A file gives ERROR_DIRECTORY before the root's ERROR_ACCESS_DENIED and before the emptiness
  // check.
  if (!n->folder) return ERROR_DIRECTORY;
  if (p == "/") return ERROR_ACCESS_DENIED;
  if (state_->HasChildren(p)) return ERROR_DIR_NOT_EMPTY;
  state_->nodes.erase(p);
  return ERROR_SUCCESS;
}

DWORD MemoryVfs::FreeSpace(const std::string& path, VfsSpace* space) {
  std::lock_guard<std::mutex> guard(state_->lock);
  const std::string p = State::Canonical(path);
  if (!state_->Find(p)) return state_->Missing(p);
  // Used is clamped to capacity, so free space is 0 rather than wrapping when a lowered capacity
  // sits below `used`.
  const uint64_t used = std::min(state_->capacity, state_->used.load());
  space->unit = 4096;
  // Whole 4096-byte units, rounded down: capacity 10000 with 5000 used gives total 2 and free 1.
  space->total = state_->capacity / space->unit;
  space->available = space->free = (state_->capacity - used) / space->unit;
  return ERROR_SUCCESS;
}

}  // namespace plat
