// Sign images of the classifier.
#include "api/rscimage_api.h"

#include "classifier/imageedit.h"
#include "common/door.h"

// Hands the sign image, its size and its semantics unchanged to rscGetVectorSize and returns
// whatever that returns.
MAPAPI int WINAPI mapGetVectorSize(IMGVECTOREX* image, IMAGESIZE* size, char* semantics) MC_DOOR {
  return rscGetVectorSize(image, size, semantics);
} MC_DOOR_FAILS(0)
