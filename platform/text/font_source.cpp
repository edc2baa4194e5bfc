// Font file lookup: built-in face table, system folders, host folders and an
// index of the family names of installed files.
#include "platform/text/font_source.h"

#include FT_MODULE_H
#include <malloc.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <new>
#include <system_error>

#include "platform/fault.h"
#include "platform/text/text_engine.h"

namespace plat::text {
namespace {

namespace fs = std::filesystem;

// Styles in file-table order.
enum { kRegular = 0, kBold = 1, kItalic = 2, kBoldItalic = 3 };

struct TableFamily {
  const char* names[8];  // lower case, null-terminated list
  const char* files[4];  // regular, bold, italic, bold italic
};

const TableFamily kSans = {
    {"arial", "helvetica", "ms sans serif", "liberation sans", nullptr},
    {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf",
     "LiberationSans-BoldItalic.ttf"}};
const TableFamily kSerif = {
    {"times new roman", "times", "liberation serif", nullptr},
    {"LiberationSerif-Regular.ttf", "LiberationSerif-Bold.ttf", "LiberationSerif-Italic.ttf",
     "LiberationSerif-BoldItalic.ttf"}};
const TableFamily kMono = {
    {"courier new", "courier", "liberation mono", nullptr},
    {"LiberationMono-Regular.ttf", "LiberationMono-Bold.ttf", "LiberationMono-Italic.ttf",
     "LiberationMono-BoldItalic.ttf"}};
const TableFamily kDejaVu = {
    {"dejavu sans", nullptr},
    {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
     "DejaVuSans-BoldOblique.ttf"}};
const TableFamily* const kTable[] = {&kSans, &kSerif, &kMono, &kDejaVu};

// Script suffixes that name the same face with another character set.
const char* const kScriptSuffixes[] = {" cyr", " cyrillic", " ce", " greek", " tur",
                                       " baltic", " hebrew", " arabic"};

std::string Lower(const char* s, size_t n) {
  std::string r(s, n);
  for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return r;
}

// Face name of a request, trimmed and lower-cased (at most 31 bytes).
std::string NormalName(const char* face) {
  if (!face) return {};
  size_t n = strnlen(face, LF_FACESIZE - 1);
  size_t b = 0;
  while (b < n && std::isspace(static_cast<unsigned char>(face[b]))) ++b;
  while (n > b && std::isspace(static_cast<unsigned char>(face[n - 1]))) --n;
  return Lower(face + b, n - b);
}

bool EndsWith(const std::string& s, const char* suffix) {
  size_t n = std::strlen(suffix);
  return s.size() > n && s.compare(s.size() - n, n, suffix) == 0;
}

const TableFamily* TableLookup(const std::string& name) {
  std::string base = name;
  for (const char* suffix : kScriptSuffixes)
    if (EndsWith(base, suffix)) {
      base.resize(base.size() - std::strlen(suffix));
      break;
    }
  for (const TableFamily* fam : kTable)
    for (const char* const* n = fam->names; *n; ++n)
      if (base == *n) return fam;
  return nullptr;
}

bool IsFontFile(const fs::path& p) {
  std::string ext = p.extension().string();
  ext = Lower(ext.data(), ext.size());
  return ext == ".ttf" || ext == ".otf" || ext == ".ttc" || ext == ".otc";
}

// One face of an indexed folder.
struct IndexedFace {
  std::string family;  // lower case
  bool bold;
  bool italic;
  FaceFile file;
};

// A folder's font files by lower-case file name, and its faces by family.
struct FolderIndex {
  bool built = false;
  bool familiesBuilt = false;
  std::map<std::string, std::string> byFileName;
  std::vector<IndexedFace> faces;
};

struct Sources {
  std::mutex mu;
  std::vector<std::string> systemRoots{"/usr/share/fonts"};
  std::vector<std::string> hostFolders;
  std::map<std::string, FolderIndex> indexes;  // by folder
};

Sources& TheSources() {
  static Sources* s = new Sources;  // lives for the whole process
  return *s;
}

// An allocation the file system's walk could not make is no end of the
// folder: it fails the lookup as any failed allocation does.
void ThrowIfNoMemory(const std::error_code& ec) {
  if (ec == std::errc::not_enough_memory) throw std::bad_alloc();
}

// The index is marked built only once whole: a walk that a failed
// allocation ends leaves it to be built again by the next lookup.
void BuildFileIndex(const std::string& folder, bool recursive, FolderIndex& ix) {
  if (ix.built) return;
  std::map<std::string, std::string> byFileName;
  std::error_code ec;
  auto add = [&](const fs::directory_entry& e) {
    std::error_code ec2;
    if (!e.is_regular_file(ec2) || !IsFontFile(e.path())) return;
    std::string name = e.path().filename().string();
    byFileName.emplace(Lower(name.data(), name.size()), e.path().string());
  };
  if (recursive) {
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec)) add(*it);
  } else {
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec)) add(*it);
  }
  ThrowIfNoMemory(ec);
  ix.byFileName = std::move(byFileName);
  ix.built = true;
}

// A face of the walk below, done however the walk ends.
struct WalkedFace {
  FT_Face face = nullptr;
  ~WalkedFace() {
    if (face) FT_Done_Face(face);
  }
  // Opens face `index` of the file in place of the one held: true when
  // it opened; FreeType's want of memory throws std::bad_alloc.
  bool Open(FT_Library lib, const std::string& path, FT_Long index) {
    if (face) FT_Done_Face(face);
    face = nullptr;
    const FT_Error error = FT_New_Face(lib, path.c_str(), index, &face);
    if (error == FT_Err_Out_Of_Memory) throw std::bad_alloc();
    if (error != 0) face = nullptr;
    return face != nullptr;
  }
};

// Marked built only once whole, as the file index is.
void BuildFamilyIndex(FolderIndex& ix) {
  if (ix.familiesBuilt) return;
  std::lock_guard<std::mutex> ft(FreeTypeMutex());
  FT_Library lib = FreeTypeLibrary();
  if (!lib) throw std::bad_alloc();
  std::vector<IndexedFace> faces;
  for (const auto& [lname, path] : ix.byFileName) {
    (void)lname;
    WalkedFace walked;
    if (!walked.Open(lib, path, 0)) continue;
    FT_Long count = std::min<FT_Long>(walked.face->num_faces, 64);
    for (FT_Long i = 0; i < count; ++i) {
      if (i > 0 && !walked.Open(lib, path, i)) break;
      const FT_Face face = walked.face;
      if (face->family_name && FT_IS_SCALABLE(face)) {
        IndexedFace f;
        f.family = Lower(face->family_name, std::strlen(face->family_name));
        f.bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
        f.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
        f.file.path = path;
        f.file.index = static_cast<int>(i);
        faces.push_back(std::move(f));
      }
    }
  }
  ix.faces = std::move(faces);
  ix.familiesBuilt = true;
}

// Looks a file name up in one folder.
std::string FileInFolder(Sources& src, const std::string& folder, bool recursive,
                         const char* fileName) {
  std::error_code ec;
  fs::path direct = fs::path(folder) / fileName;
  if (fs::is_regular_file(direct, ec)) return direct.string();
  FolderIndex& ix = src.indexes[folder];
  BuildFileIndex(folder, recursive, ix);
  auto it = ix.byFileName.find(Lower(fileName, std::strlen(fileName)));
  return it == ix.byFileName.end() ? std::string() : it->second;
}

// A file of the built-in table: system folders first, then host folders.
std::string FindTableFile(Sources& src, const char* fileName) {
  static const char* const kSubFolders[] = {"truetype/liberation2", "truetype/liberation",
                                            "truetype/dejavu"};
  std::error_code ec;
  for (const std::string& root : src.systemRoots)
    for (const char* sub : kSubFolders) {
      fs::path p = fs::path(root) / sub / fileName;
      if (fs::is_regular_file(p, ec)) return p.string();
    }
  for (const std::string& root : src.systemRoots) {
    std::string p = FileInFolder(src, root, true, fileName);
    if (!p.empty()) return p;
  }
  for (const std::string& folder : src.hostFolders) {
    std::string p = FileInFolder(src, folder, false, fileName);
    if (!p.empty()) return p;
  }
  return {};
}

// The table family's file in the wanted style, else the nearest style present.
FaceFile FindTableFace(Sources& src, const TableFamily& fam, bool bold, bool italic) {
  static const int kOrder[4][4] = {{kRegular, kBold, kItalic, kBoldItalic},
                                   {kBold, kRegular, kBoldItalic, kItalic},
                                   {kItalic, kRegular, kBoldItalic, kBold},
                                   {kBoldItalic, kBold, kItalic, kRegular}};
  int want = (bold ? kBold : 0) | (italic ? kItalic : 0);
  for (int style : kOrder[want]) {
    std::string p = FindTableFile(src, fam.files[style]);
    if (!p.empty()) return FaceFile{p, 0};
  }
  return {};
}

// A face of the given family among the folders' indexed faces, nearest style.
FaceFile FindFamily(Sources& src, const std::vector<std::string>& folders, bool recursive,
                    const std::string& family, bool bold, bool italic) {
  const IndexedFace* best = nullptr;
  int bestCost = 100;
  for (const std::string& folder : folders) {
    FolderIndex& ix = src.indexes[folder];
    BuildFileIndex(folder, recursive, ix);
    BuildFamilyIndex(ix);
    for (const IndexedFace& f : ix.faces) {
      if (f.family != family) continue;
      int cost = (f.bold != bold ? 2 : 0) + (f.italic != italic ? 1 : 0);
      if (cost < bestCost) {
        best = &f;
        bestCost = cost;
      }
    }
    if (best) return best->file;
  }
  return {};
}

}  // namespace

namespace {

// What FreeType cannot be refused. FreeType 2.12 does not survive every
// allocation failing: the TrueType interpreter's context, made at the
// first glyph a size loads, is used unchecked when it could not be made (a
// crash inside FT_Load_Glyph). An allocation that the heap refuses is
// therefore served from this reserve while it has room, and FreeType sees
// a failure only once it is spent. A first fit over one block of static
// storage, under a lock of its own: it allocates nothing itself.
class Reserve {
 public:
  Reserve() {
    Head* whole = At(0);
    whole->size = kBytes - sizeof(Head);
    whole->free = true;
  }
  bool Holds(const void* p) const { return p >= bytes_ && p < bytes_ + kBytes; }
  size_t SizeOf(const void* p) const { return HeadOf(p)->size; }

  void* Take(size_t size) {
    size = (size + kAlign - 1) & ~(kAlign - 1);
    std::lock_guard<std::mutex> lock(mu_);
    for (size_t at = 0; at < kBytes; at += sizeof(Head) + At(at)->size) {
      Head* h = At(at);
      if (!h->free) continue;
      // Free neighbours are joined as the walk meets them.
      while (at + sizeof(Head) + h->size < kBytes && Next(at)->free)
        h->size += sizeof(Head) + Next(at)->size;
      if (h->size < size) continue;
      if (h->size >= size + sizeof(Head) + kAlign) {
        Head* rest = At(at + sizeof(Head) + size);
        rest->size = h->size - size - sizeof(Head);
        rest->free = true;
        h->size = size;
      }
      h->free = false;
      return h + 1;
    }
    return nullptr;
  }

  void Give(void* p) {
    std::lock_guard<std::mutex> lock(mu_);
    HeadOf(p)->free = true;
  }

 private:
  struct alignas(16) Head {
    size_t size;  // bytes after the head
    bool free;
  };
  static constexpr size_t kBytes = size_t(256) << 10;
  static constexpr size_t kAlign = alignof(Head);
  Head* At(size_t at) { return reinterpret_cast<Head*>(bytes_ + at); }
  Head* Next(size_t at) { return At(at + sizeof(Head) + At(at)->size); }
  static Head* HeadOf(const void* p) {
    return const_cast<Head*>(static_cast<const Head*>(p)) - 1;
  }
  std::mutex mu_;
  alignas(16) unsigned char bytes_[kBytes];
};

Reserve& FreeTypeReserve() {
  alignas(Reserve) static unsigned char storage[sizeof(Reserve)];
  static Reserve* reserve = new (storage) Reserve;  // outlives static destructors
  return *reserve;
}

// FreeType's memory is the heap's, through the hook that tests arm to fail
// an allocation (platform/fault.h), then the reserve's.
void* FreeTypeAlloc(FT_Memory, FT_Long size) {
  void* p = fault::TakeHeap() ? nullptr : std::malloc(static_cast<size_t>(size));
  return p != nullptr ? p : FreeTypeReserve().Take(static_cast<size_t>(size));
}
void FreeTypeFree(FT_Memory, void* block) {
  if (FreeTypeReserve().Holds(block))
    FreeTypeReserve().Give(block);
  else
    std::free(block);
}
void* FreeTypeRealloc(FT_Memory memory, FT_Long, FT_Long size, void* block) {
  Reserve& reserve = FreeTypeReserve();
  if (!reserve.Holds(block)) {
    void* p = fault::TakeHeap() ? nullptr : std::realloc(block, static_cast<size_t>(size));
    if (p != nullptr) return p;
  }
  // Moved: into a new block, the old one let go (a refused realloc keeps
  // its block).
  void* p = FreeTypeAlloc(memory, size);
  if (p == nullptr) return nullptr;
  if (block == nullptr) return p;
  const size_t old = reserve.Holds(block) ? reserve.SizeOf(block) : malloc_usable_size(block);
  std::memcpy(p, block, std::min(old, static_cast<size_t>(size)));
  FreeTypeFree(memory, block);
  return p;
}
FT_MemoryRec_ g_freeTypeMemory = {nullptr, FreeTypeAlloc, FreeTypeFree, FreeTypeRealloc};

// The modules the engine cannot do without: TrueType faces and their
// tables, and the monochrome rasteriser.
const char* const kNeededModules[] = {"sfnt", "truetype", "raster1"};

}  // namespace

// Made by the first call that can make it whole (FreeTypeMutex held): a
// library that an allocation left without one of its needed modules is
// done and made again by the next call, never kept.
FT_Library FreeTypeLibrary() {
  static FT_Library lib = nullptr;
  if (lib) return lib;
  FT_Library l = nullptr;
  if (FT_New_Library(&g_freeTypeMemory, &l) != 0) return nullptr;
  FT_Add_Default_Modules(l);
  FT_Set_Default_Properties(l);
  for (const char* name : kNeededModules) {
    if (FT_Get_Module(l, name) == nullptr) {
      FT_Done_Library(l);
      return nullptr;
    }
  }
  lib = l;
  return lib;
}

std::mutex& FreeTypeMutex() {
  static std::mutex* mu = new std::mutex;
  return *mu;
}

FaceFile FindDefaultFaceFile(bool bold, bool italic) {
  Sources& src = TheSources();
  std::lock_guard<std::mutex> lock(src.mu);
  FaceFile f = FindTableFace(src, kDejaVu, bold, italic);
  if (f.path.empty()) f = FindTableFace(src, kSans, bold, italic);
  if (!f.path.empty()) return f;
  // Any installed file at all, the first by name for a stable choice.
  for (const std::string& root : src.systemRoots) {
    FolderIndex& ix = src.indexes[root];
    BuildFileIndex(root, true, ix);
    if (!ix.byFileName.empty()) return FaceFile{ix.byFileName.begin()->second, 0};
  }
  for (const std::string& folder : src.hostFolders) {
    FolderIndex& ix = src.indexes[folder];
    BuildFileIndex(folder, false, ix);
    if (!ix.byFileName.empty()) return FaceFile{ix.byFileName.begin()->second, 0};
  }
  return {};
}

FaceFile FindFaceFile(const char* faceName, bool bold, bool italic) {
  std::string name = NormalName(faceName);
  {
    Sources& src = TheSources();
    std::lock_guard<std::mutex> lock(src.mu);
    if (const TableFamily* fam = TableLookup(name)) {
      FaceFile f = FindTableFace(src, *fam, bold, italic);
      if (!f.path.empty()) return f;
    } else if (!name.empty()) {
      FaceFile f = FindFamily(src, src.hostFolders, false, name, bold, italic);
      if (f.path.empty()) f = FindFamily(src, src.systemRoots, true, name, bold, italic);
      if (!f.path.empty()) return f;
    }
  }
  return FindDefaultFaceFile(bold, italic);
}

void AddFontSourceFolder(const char* folder) {
  if (!folder || !*folder) return;
  Sources& src = TheSources();
  {
    std::lock_guard<std::mutex> lock(src.mu);
    std::string f(folder);
    if (std::find(src.hostFolders.begin(), src.hostFolders.end(), f) != src.hostFolders.end())
      return;
    src.hostFolders.push_back(f);
    src.indexes.erase(f);
  }
  ClearFontCache();
}

void SetSystemFontRoots(const std::vector<std::string>& roots) {
  Sources& src = TheSources();
  {
    std::lock_guard<std::mutex> lock(src.mu);
    src.systemRoots = roots.empty() ? std::vector<std::string>{"/usr/share/fonts"} : roots;
    src.hostFolders.clear();
    src.indexes.clear();
  }
  ClearFontCache();
}

void AddFontFolder(const char* folder) { AddFontSourceFolder(folder); }

}  // namespace plat::text
