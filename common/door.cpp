#include "common/door.h"

#include <new>
#include <stdexcept>
#include <system_error>

#include "common/maperr.h"
#include "common/messages.h"

int DoorFailure() noexcept {
  int code = 0;
  try {
    throw;
  } catch (const std::bad_alloc&) {
    code = MAPERR_MEMORY;
  } catch (const std::length_error&) {
    code = MAPERR_MEMORY;
  } catch (const std::system_error&) {
    code = MAPERR_MEMORY;
  } catch (...) {
  }
  if (code != 0) {
    // The report composes into a buffer of its own and allocates nothing;
    // a host's window or message box that throws is not let through.
    try {
      ShowErrorMessage(code, nullptr);
    } catch (...) {
    }
  }
  return code;
}
