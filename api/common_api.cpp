// Common services: time stamp, file kinds, libraries and fonts.
#include "api/common_api.h"

#include <cstring>

#include "common/door.h"
#include "common/filekind.h"
#include "common/libload.h"
#include "common/maperror.h"
#include "devices/fontreg.h"

MAPAPI int WINAPI mapGetTheTime(char* buffer, int size) MC_DOOR {
  // The time text is written into the caller's buffer of `size` bytes, and the int is
  // MapTimeText's own answer.
  return MapTimeText(buffer, size);
} MC_DOOR_FAILS(0)

MAPAPI LONG WINAPI mapCheckFile(const char* name) MC_DOOR {
  return CheckFileKind(name);
} MC_DOOR_FAILS(0)

MAPAPI FARPROC WINAPI mapLoadLibrary(const char* name, HMODULE* module,
                                     const char* procName) MC_DOOR {
  // The module handle comes back through `module` and the procedure through the return value. The
  // last argument, 1, is passed to LoadLibraryFunction as it stands.
  return LoadLibraryFunction(name, module, procName, 1);
} MC_DOOR_FAILS(0)

MAPAPI BOOL WINAPI mapFreeLibrary(HMODULE module) MC_DOOR {
  return FreeLibraryModule(module);
} MC_DOOR_FAILS(0)

MAPAPI FARPROC WINAPI mapGetProcAddress(HMODULE module, const char* procName) MC_DOOR {
  return GetLibraryProc(module, procName);
} MC_DOOR_FAILS(0)

MAPAPI const char* WINAPI mapGetMapFont(HMAP, int index) MC_DOOR {
  // The HMAP is ignored here. The font name is looked up by index alone in the library's own font
  // list, so every document sees the same fonts.
  return GetMapFontName(index);
} MC_DOOR_FAILS(0)

MAPAPI char* WINAPI mapGetMapFontName(HMAP, int index, char* buffer, int size) MC_DOOR {
  // A null buffer yields null. A size of 0 or below returns the buffer untouched, because there is
  // no room even for the terminator.
  if (buffer == nullptr) return nullptr;
  if (size <= 0) return buffer;
  // Zero-filled and always terminated, also when the name is cut.
  std::memset(buffer, 0, static_cast<size_t>(size));
  const char* name = GetMapFontName(index);
  size_t n = std::strlen(name);
  // The copy is cut to size-1 bytes so that the last byte keeps the zero written by memset. For
  // example, size 8 and a 12-character name copy 7 characters followed by a zero.
  if (n > static_cast<size_t>(size) - 1) n = static_cast<size_t>(size) - 1;
  std::memcpy(buffer, name, n);
  return buffer;
} MC_DOOR_FAILS(0)

MAPAPI int WINAPI mapGetMapFontCharSet(HMAP, int index) MC_DOOR {
  return GetMapFontCharSet(index);
} MC_DOOR_FAILS(0)

MAPAPI int WINAPI mapGetMapFontIndex(HMAP, const char* name) MC_DOOR {
  // mapGetMapFontIndex and GetMapFontIndex both search the shared list by name and ignore the
  // handle.
  return FindMapFontIndex(name);
} MC_DOOR_FAILS(0)

MAPAPI const char* WINAPI GetMapFont(HMAP, int index) MC_DOOR {
  return GetMapFontName(index);
} MC_DOOR_FAILS(0)

MAPAPI int WINAPI GetMapFontIndex(HMAP, const char* name) MC_DOOR {
  return FindMapFontIndex(name);
} MC_DOOR_FAILS(0)

// The map fonts are the library's own: they are not changed by name.
MAPAPI int WINAPI SetMapFont(HMAP, int, const char*) MC_DOOR { return 0; } MC_DOOR_FAILS(0)
MAPAPI int WINAPI mapSetMapFont(HMAP, int, const char*) MC_DOOR { return 0; } MC_DOOR_FAILS(0)
MAPAPI int WINAPI mapSetMapFontName(HMAP, int, const char*) MC_DOOR { return 0; } MC_DOOR_FAILS(0)
MAPAPI int WINAPI mapSetMapFontCharSet(HMAP, int, int) MC_DOOR { return 0; } MC_DOOR_FAILS(0)

MAPAPI const char* WINAPI mapGetDialogStringFont() MC_DOOR {
  // The dialog fonts are library-wide settings with no handle. The unprefixed names below are
  // aliases that call the same functions as the map-prefixed ones.
  return DialogStringFont();
} MC_DOOR_FAILS(0)
MAPAPI const char* WINAPI mapGetDialogTableFont() MC_DOOR {
  return DialogTableFont();
} MC_DOOR_FAILS(0)
MAPAPI void WINAPI mapSetDialogStringFont(const char* name) MC_DOOR {
  SetDialogStringFontName(name);
} MC_DOOR_FAILS()
MAPAPI void WINAPI mapSetDialogTableFont(const char* name) MC_DOOR {
  SetDialogTableFontName(name);
} MC_DOOR_FAILS()
MAPAPI const char* WINAPI GetDialogStringFont() MC_DOOR {
  return DialogStringFont();
} MC_DOOR_FAILS(0)
MAPAPI const char* WINAPI GetDialogTableFont() MC_DOOR {
  return DialogTableFont();
} MC_DOOR_FAILS(0)
MAPAPI void WINAPI SetDialogStringFont(const char* name) MC_DOOR {
  SetDialogStringFontName(name);
} MC_DOOR_FAILS()
MAPAPI void WINAPI SetDialogTableFont(const char* name) MC_DOOR {
  SetDialogTableFontName(name);
} MC_DOOR_FAILS()
MAPAPI int WINAPI mapGetDialogStringFontSize() MC_DOOR {
  return DialogStringFontSize();
} MC_DOOR_FAILS(0)
MAPAPI int WINAPI mapGetDialogTableFontSize() MC_DOOR {
  return DialogTableFontSize();
} MC_DOOR_FAILS(0)
MAPAPI int WINAPI mapSetDialogStringFontSize(int size) MC_DOOR {
  // The size setters return the int their setting function gives, while the name setters return
  // nothing.
  return SetDialogStringFontSize(size);
} MC_DOOR_FAILS(0)
MAPAPI int WINAPI mapSetDialogTableFontSize(int size) MC_DOOR {
  return SetDialogTableFontSize(size);
} MC_DOOR_FAILS(0)
