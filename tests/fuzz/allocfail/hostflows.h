/* The flows of a host that the allocation sweep (test_allocfail.cpp) runs
 * with one allocation failing: plain C99 on the C interface alone, as a C
 * host is written. Each flow goes on past a step that fails, as far as
 * what it made lets it, and tells what the library acknowledged: a flow
 * that ends says nothing of itself, the checks come after. */
#ifndef MAPCORE_TESTS_ALLOCFAIL_HOSTFLOWS_H
#define MAPCORE_TESTS_ALLOCFAIL_HOSTFLOWS_H

#include "api/mapapi.h"

#ifdef __cplusplus
extern "C" {
#endif

/* What a flow's library acknowledged. */
typedef struct {
  int classifier;      /* the classifier was created and committed (saved) */
  int map;             /* the map was created */
  unsigned objects;    /* bit n-1: object n of sheet 1 committed (appended) */
  int edited;          /* object 1 got its sixth point, committed */
  int pieces;          /* pieces of the cut committed as new objects */
  int united;          /* the union answered */
  int painted;         /* mapPaint answered 1 */
} HOSTACKS;

/* Classifier, map, objects with semantics appended, read, selected,
 * clicked, painted, edited, cut and united, in `folder` (ending in '/'). */
void HostMapFlow(const char* folder, HOSTACKS* acks);
/* The same map opened afresh and every acknowledged object checked: the
 * number of acknowledged things not found as acknowledged (0: all found),
 * or -1 when the map does not open though it was acknowledged. */
int HostMapCheck(const char* folder, const HOSTACKS* acks);

/* A raster and an elevation matrix written, saved and read again: 1 when
 * every step answered as it should. `written` gets 1 once the raster's
 * block was acknowledged saved, 2 once the matrix's height was too. */
int HostRasterFlow(const char* folder, int* written);
/* The raster and the matrix opened afresh: the count of acknowledged
 * values not read back. */
int HostRasterCheck(const char* folder, int written);

/* The map of HostMapFlow opened, walked (read, selected, painted) and
 * closed: 1 when every step answered. */
int HostOpenFlow(const char* folder);

#ifdef __cplusplus
}
#endif

#endif
