// Saving a classifier back into its file.
#include "classifier/maprsc.h"
#include "classifier/rscdata.h"
#include "classifier/rscwrite.h"
#include "common/door.h"
#include "common/maperr.h"

// Returns 1 only after a write; 0 if the classifier is closed, read-only, unchanged without force,
// or the write fails.
int rscSaveRsc(TRSCDATA* d, int force) {
  if (!rscIsOpen(d)) {
    if (d) d->ErrorCode = MAPERR_DATA;
    return 0;
  }
  d->ErrorCode = 0;
  if (!(d->Access & RSC_ACCESS_WRITEBIT)) return 0;
  if (!force && !d->Modify) return 0;
  if (!rscWriteRsc(d)) return 0;
  // Cleared only after a successful write, so a failed save still counts as unsaved.
  d->Modify = 0;
  return 1;
}

// An exception becomes 0, and any memory code is kept through Error.
int TMapRsc::Save(int force) MC_DOOR {
  return rscSaveRsc(this, force);
} MC_DOOR_FAILS_KEEP(Error(doorCode), 0)
