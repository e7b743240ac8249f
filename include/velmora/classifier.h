/* Document classification: projects of classes trained on sample documents, and the classification of pages, image
   files and texts into those classes. */
#ifndef VELMORA_CLASSIFIER_H
#define VELMORA_CLASSIFIER_H

#include <velmora/types.h>

VELMORA_BEGIN_DECLS

/* The one handle type of classifier projects, classes and documents. */
typedef struct RECDCSTRUCT RECDCSTRUCT;
typedef RECDCSTRUCT* HDCPROJECT;
typedef RECDCSTRUCT* HDCCLASS;
typedef RECDCSTRUCT* HDCDOCUMENT;

/* Which classifier kinds a project uses: those that read the recognised text, those that look at the layout of the
   page image, or both. */
typedef enum DOCCLASSIFIER VELMORA_INT_ENUM { DC_ANY = -1, DC_TEXT = 1, DC_LAYOUT = 2, DC_COMBINED = 3 } DOCCLASSIFIER;

/* Whether a project answers only with its own classes (closed) or may find that a page belongs to none of them. */
typedef enum DCProjectType VELMORA_INT_ENUM { DCPT_ANY = -1, DCPT_OPEN = 0, DCPT_CLOSED = 1 } DCProjectType;

/* The number of per-kind details in one line of a classification. */
#define DC_KIND_DETAILS 8

/* One class's line of a classification. */
#pragma pack(push, 4)
typedef struct CLASSIFY_INFO {
  HDCCLASS hClass;
  uint32_t confidence; /* percentage, 0 to 100 */
  uint16_t kindValue[DC_KIND_DETAILS];
  uint16_t kindBest[DC_KIND_DETAILS];
} CLASSIFY_INFO;
#pragma pack(pop)

VELMORA_END_DECLS

#endif
