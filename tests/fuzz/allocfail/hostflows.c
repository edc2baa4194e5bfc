/* The host flows of the allocation sweep: plain C99 on the C interface. */
#include "hostflows.h"

#include <stdio.h>
#include <string.h>

#include "../../install/pkghost_maps.h"

/* Every point in these flows is an offset in metres added to this sheet corner, so the files the
   flows write and the checks read agree on positions such as X0 + 55. */
#define X0 6000000.0
#define Y0 7400000.0
/* Object codes of the three kinds the classifier declares and Append uses again; the two semantic
   codes below are bound to those kinds. */
#define ROAD 31120000L
#define LAKE 31410000L
#define WELL 31510000L
#define NAME_SEMANTIC 9L
#define DEPTH_SEMANTIC 20L

/* The caller's buffer must hold 512 bytes; snprintf truncates a longer join instead of writing
   past it. */
static char* Path(char* path, const char* folder, const char* name) {
  snprintf(path, 512, "%s%s", folder, name);
  return path;
}

/* A classifier with a layer, a road, a lake and a well painted by one
 * primitive each, and a depth semantic: 1 when it was saved. */
static int MakeClassifier(const char* path) {
  /* Each parameter array's length is the count passed with it to PkgHostAppendKindEx (2, 1 and 3). */
  static const DWORD road[] = {0x0000C0, 750};
  static const DWORD lake[] = {0xE0A040};
  static const DWORD well[] = {0x000000, 0, 1500};
  /* Each step runs only when the one before gave a nonzero result, so a failed allocation anywhere
     leaves 0 down the chain and no call gets a null handle. */
  const HRSC rsc = PkgHostCreateRsc(path, "NOMEM");
  const LONG layer = rsc ? PkgHostAppendLayer(rsc, "LAYER", "L", 5) : 0;
  const LONG roadKind = layer ? PkgHostAppendKindEx(rsc, layer, ROAD, LOCAL_LINE, "ROAD",
                                                    PRIM_LINE, road, 2) : 0;
  const LONG lakeKind = roadKind ? PkgHostAppendKindEx(rsc, layer, LAKE, LOCAL_SQUARE, "LAKE",
                                                       PRIM_SQUARE, lake, 1) : 0;
  const LONG wellKind = lakeKind ? PkgHostAppendKindEx(rsc, layer, WELL, LOCAL_POINT, "WELL",
                                                       PRIM_CIRCLE, well, 3) : 0;
  int ok = wellKind != 0 &&
           PkgHostAppendSemantic(rsc, DEPTH_SEMANTIC, RSCSEMTYPE_NUMBER, "DEPTH", "m") != 0 &&
           mapAppendRscSemanticObject(rsc, roadKind, NAME_SEMANTIC, RSCSEMUSE_POSSIBLE) != 0 &&
           mapAppendRscSemanticObject(rsc, lakeKind, DEPTH_SEMANTIC, RSCSEMUSE_POSSIBLE) != 0 &&
           mapAppendRscSemanticObject(rsc, wellKind, DEPTH_SEMANTIC, RSCSEMUSE_POSSIBLE) != 0;
  /* The classifier is committed only when every append succeeded, and it is closed either way. */
  ok = ok && mapCommitRsc(rsc) == 1;
  if (rsc) mapCloseRsc(rsc);
  return ok;
}

/* A new object of the kind through `count` points (metres from the
 * sheet's corner), with a semantic when `value` is given, committed: its
 * number, or 0. */
static LONG Append(HMAP map, LONG code, LONG local, const double (*xy)[2], int count,
                   LONG semantic, const char* value) {
  /* Here number starts as a 0/1 success flag and becomes the committed object's number; each later
     step runs only while it is nonzero. */
  const HOBJ object = mapCreateObject(map, 1, 0, 0);
  LONG number = object != 0 && mapRegisterObject(object, code, local) != 0;
  int i;
  for (i = 0; number && i < count; ++i)
    number = mapAppendPointPlane(object, X0 + xy[i][0], Y0 + xy[i][1], 0) != 0;
  if (number && value)
    number = mapAppendSemantic(object, semantic, value, (LONG)strlen(value) + 1) != 0;
  if (number) number = mapCommit(object);
  if (object) mapFreeObject(object);
  /* A commit result of zero or less becomes 0. */
  return number > 0 ? number : 0;
}

/* Bit n-1 records that object n was committed; for example, number 3 sets 0x4. Numbers outside 1
   to 32 go unrecorded, matching HostMapCheck's loop. */
static void Acknowledge(HOSTACKS* acks, LONG number) {
  if (number > 0 && number <= 32) acks->objects |= 1u << (number - 1);
}

/* Reads, selects, clicks and paints what the map holds; the answers are
 * not checked (a failed allocation may fail any of them). */
static int Walk(HMAP map) {
  /* Any of these may be null after a failed allocation, so each use below is guarded and the
     results are ignored. */
  const HOBJ object = mapCreateObject(map, 1, 0, 0);
  const HSELECT select = mapCreateMapSelectContext(map);
  const HDC dc = platCreateBitmapDC(200, 200, 1);
  DFRAME frame = {X0 + 90, Y0 + 90, X0 + 110, Y0 + 110};
  RECT rect = {0, 0, 200, 200};
  LONG n, found = 0;
  int painted = 0;
  for (n = 1; object && n <= mapGetObjectCount(map, 1); ++n)
    mapReadObjectByNumber(map, 0, object, 1, n);
  if (object && select) {
    mapSelectObject(select, 0, 1);
    /* The search stops after 63 further matches. */
    if (mapSeekSelectObject(map, object, select, SEEK_FIRST))
      for (found = 1; found < 64 && mapSeekSelectObject(map, object, select, SEEK_NEXT); ++found) {
      }
  }
  /* The frame is a 20 m square around (100, 100), the first lake's corner. */
  if (object) mapWhatObject(map, object, &frame, SEEK_FIRST, 3);
  if (dc) {
    painted = mapPaint(map, dc, 1, &rect) == 1;
    platDeleteBitmapDC(dc);
  }
  if (select) mapDeleteSelectContext(select);
  if (object) mapFreeObject(object);
  return painted;
}

void HostMapFlow(const char* folder, HOSTACKS* acks) {
  /* Each outline is closed by repeating its first point. The two lakes overlap between 150 and
     200, and the road crosses both at 175. */
  static const double square[5][2] = {{100, 100}, {100, 200}, {200, 200}, {200, 100}, {100, 100}};
  static const double other[5][2] = {{100, 150}, {100, 250}, {200, 250}, {200, 150}, {100, 150}};
  static const double road[2][2] = {{50, 175}, {250, 175}};
  static const double well[1][2] = {{300, 300}};
  char rsc[512], path[512];
  HMAP map;
  HOBJ a, b, line, piece, result;
  HANDLE cut;
  /* Flags are cleared first, so a return at any point leaves only the steps that succeeded marked. */
  memset(acks, 0, sizeof *acks);
  acks->classifier = MakeClassifier(Path(rsc, folder, "nomem.rsc"));
  if (!acks->classifier) return;
  map = PkgHostMakeMap(Path(path, folder, "nomem.map"), rsc, "NOMEM", X0, Y0, 2000);
  if (map == 0) return;
  acks->map = 1;
  /* On a new map the objects are numbered 1 to 4 in this order, and the masks below rely on that:
     bit 0 is the first lake, bit 1 the second, bit 2 the road. */
  Acknowledge(acks, Append(map, LAKE, LOCAL_SQUARE, square, 5, DEPTH_SEMANTIC, "12"));
  Acknowledge(acks, Append(map, LAKE, LOCAL_SQUARE, other, 5, 0, NULL));
  Acknowledge(acks, Append(map, ROAD, LOCAL_LINE, road, 2, NAME_SEMANTIC, "NORTH ROAD"));
  Acknowledge(acks, Append(map, WELL, LOCAL_POINT, well, 1, DEPTH_SEMANTIC, "40"));
  acks->painted = Walk(map);

  /* Object 1 edited: a sixth point, its depth changed. */
  a = mapCreateObject(map, 1, 0, 0);
  /* Inserting one point gives object 1 six points, the count HostMapCheck verifies. */
  if (a && (acks->objects & 1u) && mapReadObjectByNumber(map, 0, a, 1, 1) == a &&
      mapInsertPointPlane(a, X0 + 150, Y0 + 90, 1, 0) != 0 && mapSetSemanticValue(a, 1, "13", 3) &&
      mapCommit(a) == 1)
    acks->edited = 1;

  /* The second lake cut by the road, the pieces new objects; the lakes
   * united. */
  b = mapCreateObject(map, 1, 0, 0);
  line = mapCreateObject(map, 1, 0, 0);
  piece = mapCreateObject(map, 1, 0, 0);
  result = mapCreateObject(map, 1, 0, 0);
  /* Mask 7 requires both lakes and the road. */
  if (b && line && piece && result && (acks->objects & 7u) == 7u &&
      mapReadObjectByNumber(map, 0, b, 1, 2) == b &&
      mapReadObjectByNumber(map, 0, line, 1, 3) == line) {
    cut = mapCreateObjectCutByLine(line, b, 1, 0.001);
    /* At most three pieces are committed as new objects, each one acknowledged so the check
       reopens it. The loop stops at the first piece that fails to commit. */
    while (cut && acks->pieces < 3 && mapGetNextCut(cut, piece) == piece) {
      const LONG number = mapCommitObjectAsNew(piece);
      if (number <= 0) break;
      Acknowledge(acks, number);
      ++acks->pieces;
    }
    if (cut) mapFreeObjectsCut(cut);
    /* Object 1 is read into a again here, so the union does not depend on whether the edit step
       succeeded. */
    if (a && mapReadObjectByNumber(map, 0, a, 1, 1) == a)
      acks->united = mapGetObjectsUnion(a, b, result, 1, 0.001) == result;
  }
  if (result) mapFreeObject(result);
  if (piece) mapFreeObject(piece);
  if (line) mapFreeObject(line);
  if (b) mapFreeObject(b);
  if (a) mapFreeObject(a);
  /* Every handle is freed before the map is closed, whatever the outcome. */
  mapCloseData(map);
}

/* Returns 0 when no map was made and -1 when the file will not reopen. Otherwise it counts
   acknowledged objects that cannot be read, plus one when object 1 was edited but lacks six
   points. */
int HostMapCheck(const char* folder, const HOSTACKS* acks) {
  char path[512];
  HMAP map;
  HOBJ object;
  int missing = 0;
  LONG n;
  if (!acks->map) return 0;
  map = mapOpenData(Path(path, folder, "nomem.map"), 0);
  if (map == 0) return -1;
  object = mapCreateObject(map, 1, 0, 0);
  for (n = 1; n <= 32; ++n) {
    if (!(acks->objects & (1u << (n - 1)))) continue;
    if (object == 0 || mapReadObjectByNumber(map, 0, object, 1, n) != object) {
      ++missing;
      continue;
    }
    if (n == 1 && acks->edited && mapPointCount(object, 0) != 6) ++missing;
  }
  if (object) mapFreeObject(object);
  mapCloseData(map);
  return missing;
}

/* *written records how far the files got: 1 once the raster is saved, and 2 once the matrix height
   is also stored. The return value is 1 only if every read-back matched. */
int HostRasterFlow(const char* folder, int* written) {
  char rst[512], mtw[512];
  char bits[32 * 32], back[32 * 32];
  COLORREF palette[256];
  BUILDMTW build;
  HMAP raster, matrix;
  int i, ok;
  *written = 0;
  /* This builds a grey ramp, for example 2 gives 0x020202. The pixel bytes i*7 wrap when stored as
     char. */
  for (i = 0; i < 256; ++i) palette[i] = (COLORREF)(i * 0x010101);
  for (i = 0; i < 32 * 32; ++i) bits[i] = (char)(i * 7);
  raster = mapCreateRst(Path(rst, folder, "nomem.rsw"), 32, 32, 8, palette, 256, 10000, 11811);
  ok = raster != 0 && mapPutRstFrame(raster, 1, bits, 0, 0, 32, 32) != 0 &&
       mapSaveRst(raster, 1) != 0;
  if (ok) *written = 1;
  ok = ok && mapGetRstFrame(raster, 1, back, 0, 0, 32, 32) != 0 && memcmp(bits, back, 32 * 32) == 0;
  if (raster) mapCloseData(raster);
  PkgHostMtwRecord(&build, X0, Y0, 100, 100, 10);
  matrix = mapCreateMtw(Path(mtw, folder, "nomem.mtw"), &build, NULL);
  if (matrix != 0 && mapPutHeightValue(matrix, 1, X0 + 55, Y0 + 55, 123.0) != 0) {
    /* Any value above 122.0 is accepted, not exactly 123. */
    ok = ok && mapGetHeightValue(matrix, X0 + 55, Y0 + 55) > 122.0;
    mapCloseData(matrix);
    /* written reaches 2 only when the raster step already reached 1. */
    if (*written) *written = 2;
  } else {
    ok = 0;
    if (matrix) mapCloseData(matrix);
  }
  return ok;
}

int HostRasterCheck(const char* folder, int written) {
  char path[512];
  char bits[32 * 32], back[32 * 32];
  HMAP raster, matrix;
  int i, lost = 0;
  for (i = 0; i < 32 * 32; ++i) bits[i] = (char)(i * 7);
  /* Only files that written says were saved are checked, and each one that cannot be read back is
     counted as lost. */
  if (written >= 1) {
    raster = mapOpenRst(Path(path, folder, "nomem.rsw"), 0);
    if (raster == 0 || mapGetRstFrame(raster, 1, back, 0, 0, 32, 32) == 0 ||
        memcmp(bits, back, sizeof back) != 0)
      ++lost;
    if (raster) mapCloseData(raster);
  }
  if (written >= 2) {
    matrix = mapOpenMtr(Path(path, folder, "nomem.mtw"), 0);
    if (matrix == 0 || mapGetHeightValue(matrix, X0 + 55, Y0 + 55) < 122.0) ++lost;
    if (matrix) mapCloseData(matrix);
  }
  return lost;
}

/* Returns 0 when the map cannot be opened; otherwise it returns what Walk reports for painting. */
int HostOpenFlow(const char* folder) {
  char path[512];
  const HMAP map = mapOpenData(Path(path, folder, "nomem.map"), 0);
  int painted;
  if (map == 0) return 0;
  painted = Walk(map);
  mapCloseData(map);
  return painted;
}
