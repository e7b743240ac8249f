/* The whole C interface of Velmora. */
#ifndef VELMORA_VELMORA_H
#define VELMORA_VELMORA_H

#include <velmora/barcodes.h>
#include <velmora/batch.h>
#include <velmora/books.h>
#include <velmora/characters.h>
#include <velmora/code_pages.h>
#include <velmora/codec.h>
#include <velmora/dictionaries.h>
#include <velmora/engines.h>
#include <velmora/errors.h>
#include <velmora/geometry.h>
#include <velmora/handwriting.h>
#include <velmora/image_compression.h>
#include <velmora/image_conversion.h>
#include <velmora/image_editing.h>
#include <velmora/image_files.h>
#include <velmora/image_pixels.h>
#include <velmora/image_types.h>
#include <velmora/imf.h>
#include <velmora/languages.h>
#include <velmora/letters.h>
#include <velmora/library.h>
#include <velmora/lines.h>
#include <velmora/output.h>
#include <velmora/page.h>
#include <velmora/page_content.h>
#include <velmora/page_files.h>
#include <velmora/page_images.h>
#include <velmora/page_source.h>
#include <velmora/pdf.h>
#include <velmora/preprocessing.h>
#include <velmora/progress.h>
#include <velmora/recognition.h>
#include <velmora/regex.h>
#include <velmora/settings.h>
#include <velmora/spell_check.h>
#include <velmora/spelling.h>
#include <velmora/streams.h>
#include <velmora/tables.h>
#include <velmora/types.h>
#include <velmora/zone_calls.h>
#include <velmora/zones.h>
#include <velmora/zoning.h>

#endif
