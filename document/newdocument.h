// A new document's hold while it is opened: the openers take a document
// from NewDocument (document/mapaccess.h) and free it themselves when the
// open fails; an exception that leaves the opener (a failed allocation, on
// its way to the door of common/door.h) frees it here, so that nothing is
// left behind either way.
#pragma once

#include <exception>

#include "document/mapaccess.h"

class TNewDocumentHold {
 public:
  explicit TNewDocumentHold(TMapAccess* doc) : doc_(doc) {}
  ~TNewDocumentHold() {
    if (doc_ != nullptr && std::uncaught_exceptions() > exceptions_) FreeDocument(doc_);
  }
  TNewDocumentHold(const TNewDocumentHold&) = delete;
  TNewDocumentHold& operator=(const TNewDocumentHold&) = delete;

 private:
  TMapAccess* doc_;
  int exceptions_ = std::uncaught_exceptions();
};
