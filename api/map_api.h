/* The map object's library settings, as a host program sees them. */
#ifndef MAPCORE_API_MAP_API_H
#define MAPCORE_API_MAP_API_H

#include "types/maptypes.h"

/* Group files of maps: 1 on, 0 off (the initial state). Any non-zero value
 * stores 1; both return the value stored. */
MAPAPI int WINAPI SetGroupObjectsAccess(int access);
MAPAPI int WINAPI GetGroupObjectsAccess(void);

/* Edit mode of a map (several users editing): the mode as last set; set it
 * and close the kept sheet files so that they reopen in the new mode. */
MAPAPI int WINAPI mapGetLogAccess(HMAP map, HSITE site);
MAPAPI int WINAPI mapLogAccess(HMAP map, HSITE site, int mode);

/* Memory the maps of the process keep for the sheets they read, each a
 * bound for the whole process, in megabytes; a negative size changes
 * nothing; each returns the size in force before.
 * - mapSetSheetPageCacheSize: the pages of sheet files read by call where
 *   views do not serve them (8 at start; 0 keeps none).
 * - mapSetSheetKeptCacheSize: the read caches of the sheets a map left for
 *   another one (128 at start).
 * - mapSetSheetIndexSize: the indexes of the sheets' object frames, about
 *   13 bytes an object (a sixteenth of the machine's memory, at least
 *   128, at start; 0 counts as 1 byte: every index but the open sheet's
 *   is let go). */
MAPAPI LONG WINAPI mapSetSheetPageCacheSize(LONG megabytes);
MAPAPI LONG WINAPI mapSetSheetKeptCacheSize(LONG megabytes);
MAPAPI LONG WINAPI mapSetSheetIndexSize(LONG megabytes);

#endif
