// The library's doors: no exception leaves a function a host calls.
//
// A C host cannot catch a C++ exception, and a C++ host is promised codes:
// every exported C function (api/*.cpp) and every method of an exported
// class that answers by a code and may allocate runs its body as a
// function-try-block through these macros, so that an exception from
// anywhere below (std::bad_alloc of an allocation that failed, above all)
// ends at the door as the function's failure value:
//
//   MAPAPI LONG WINAPI mapSomething(HMAP hMap) MC_DOOR {
//     ...
//   } MC_DOOR_FAILS(0)
//
//   int TSomeClass::Open(const char* name) MC_DOOR {
//     ...
//   } MC_DOOR_FAILS_KEEP(Error = doorCode, 0)
//
// The door reports what it caught as any failure is reported:
// an allocation that failed (std::bad_alloc and its kin, a length past
// what can be allocated, a thread or lock that could not be had) as
// MAPERR_MEMORY, its code sent to the host message window as WM_MAP_ERROR
// and its text shown while messages are on; the _KEEP form also keeps the
// code where the object keeps its last error (`doorCode` names it there),
// so that the host can ask for it. Anything else is a failure without a
// code. Function-try-blocks cost nothing on the path that throws nothing.
#pragma once

// The code of the exception being handled (MAPERR_MEMORY, or 0 for one
// that names no failure of memory), reported as above. Called only inside
// a handler; throws nothing.
int DoorFailure() noexcept;

#define MC_DOOR try
#define MC_DOOR_FAILS(...) \
  catch (...) {            \
    ::DoorFailure();       \
    return __VA_ARGS__;    \
  }
#define MC_DOOR_FAILS_KEEP(keep, ...)                             \
  catch (...) {                                                   \
    if (const int doorCode = ::DoorFailure(); doorCode != 0) keep; \
    return __VA_ARGS__;                                           \
  }
