// Letter files by name: the current form "LCS3", and for reading also "LCS2" and the XML form of ground truth.
#pragma once

#include <string>

#include "page/letters/letter_store.h"

namespace velmora {

// An empty name writes nothing, a null store an empty file. A failure leaves no half-written file.
RECERR OcrWriteLcs(const CLetterCont* store, const std::string& name);

// Reads any of the three forms, told apart by their first bytes.
RECERR OcrReadLcs(CLetterCont& store, const std::string& name);
RECERR OcrReadLcs3(CLetterCont& store, const std::string& name);
RECERR OcrReadLcs2(CLetterCont& store, const std::string& name);
RECERR OcrReadLcs2(CLetterCont& store, File& file);
// Converts 36-byte "LCS2" records held in memory.
RECERR OcrReadLcs2R(CLetterCont& store, ByteSpan records);
// Reads the words of one page of an XML ground-truth file.
RECERR OcrReadXdoc(CLetterCont& store, const std::string& name);

// The same for the letters of a page.
RECERR OcrWriteLcsP(HPAGE page, const std::string& name);
RECERR OcrReadLcsP(HPAGE page, const std::string& name);

}  // namespace velmora
