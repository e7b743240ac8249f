/*
 * Passes a page on to the connected page recogniser, and answers with an error of its own when
 * none is connected.
 */
#include "forms/page_recognition.h"

#include "core/ports.h"
#include "page/page.h"
#include "support/error.h"

namespace velmora {

RECERR RecognizeInCollection(int sid, CPage& page) {
  const PageRecognitionPort* recognizer = PageRecognizer();
  if (!recognizer) return ServiceNotConnected("page recognition");
  return recognizer->Recognize(sid, page.Handle());
}

}  // namespace velmora
