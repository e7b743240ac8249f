// Recognised pages written as a PDF document through the PDF module, and recognised text put on the pages of an
// existing PDF. The record behind a handle is the open document.
#pragma once

#include <velmora/output.h>

#include <array>
#include <vector>

#include "core/modules.h"
#include "core/tools/live_handles.h"
#include "imagefile/pdf/karvo_interface.h"
#include "imagefile/pdf/properties.h"
#include "output/writers.h"

namespace velmora {

// The PDF module's entry that writes a file with appended updates again as one piece; 0 when done or not needed.
using KarvoCompactPDFFile = int (*)(const char* path);

struct DTXT_PDF_FILE {
  Module module;
  Karvo::APDFDocument* document = nullptr;
  // Black-and-white, colour and other images.
  std::array<Karvo::CImageCompression, 3> compressions;
  Karvo::CProperties properties;
  KarvoCreatePDFCapiInstance create = nullptr;
  KarvoAddDefaultLanguageFonts add_language_fonts = nullptr;
  LiveHandle<DTXT_PDF_FILE> live{this};
};

// The property set from the settings; without compressions (making pages searchable) no image setting is made.
void DTXT_PDF_SetProperties(int format, Karvo::CProperties& properties, Karvo::CImageCompression* compressions);

// Writes the PDF document `path`, to which pages were appended as updates, again as one piece of the same pages.
// The file stays as it was when that fails.
RECERR DTXT_PDF_Compact(const char* path);

// The decimal places of coordinates for the largest resolution of the pages; 0 when no page has a resolution.
int PdfPrecisionOfPages(std::span<const HPAGE> pages);
// The document language, the reading direction and the text fonts from the languages of the pages.
void SetPdfLanguageAndFonts(DTXT_PDF_FILE& file, std::span<const HPAGE> pages);
// The document language of a set of languages, flag i set for LANGUAGES value i.
int PdfDocumentLanguage(const std::array<uint8_t, LANG_SIZE>& present);

}  // namespace velmora
