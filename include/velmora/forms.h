/* Form templates: pages whose user zones carry anchors and form fields. A filled form is matched to its template,
   registered onto it, and its fields are then read each in its own zone.

   A template is saved and loaded as an XML zone file; a library of templates is a folder or a zip archive of ".zon"
   files. Coordinates of a loaded template are at 1440 dpi. Handles of templates, collections and match ids are
   checked before use and refused with PAGE_HANDLE_ERR when they are not live. Texts that a call hands out are
   released with kRecFree, template arrays with kRecFreeFormTemplateArray. */
#ifndef VELMORA_FORMS_H
#define VELMORA_FORMS_H

#include <velmora/barcodes.h>
#include <velmora/image_types.h>

VELMORA_BEGIN_DECLS

typedef struct FORMTEMPLATESTRUCT* HFORMTEMPLATE;
typedef struct FORMTMPLCOLLECTIONSTRUCT* HFORMTMPLCOLLECTION;
typedef struct MATCHINGIDSTRUCT* HMATCHINGID;

/* What an anchor consists of (aContent) and its role in the search (aType). */
enum {
  ANCHOR_CONTENT_TEXT = 0,
  ANCHOR_CONTENT_BITMAP = 1,
  ANCHOR_CONTENT_BARCODE = 2,
  ANCHOR_CONTENT_LINE = 3,
  ANCHOR_CONTENT_LETTERS = 4,
  ANCHOR_CONTENT_NONE = 5
};
enum { ANCHOR_TYPE_POSITIONAL = 0, ANCHOR_TYPE_SELECTOR = 1, ANCHOR_TYPE_REFERENCE = 2, ANCHOR_TYPE_CHECK = 3 };
/* The one anchor flag that a host sets: the zone is read like any other when the template is applied. */
enum { ANCHOR_FLAG_RECOGNIZE = 1 };

/* The verdict on one anchor of a template after a search. */
typedef struct {
  int zoneIndex;
  RECERR status;
} ANCHORINFORMATION;

/* ---- Template files and libraries ---- */

/* When no ignore zone carries an anchor, each ignore zone but the drop-out colour zone becomes a bitmap anchor. */
RECERR kRecSaveFormTemplateU8(int sid, HPAGE hPage, const char* pTemplateFilename);
RECERR kRecSaveFormTemplateA(int sid, HPAGE hPage, const char* pTemplateFilename);
RECERR kRecSaveFormTemplateW(int sid, HPAGE hPage, const WCHAR* pTemplateFilename);
/* The template is named after the file, without its extension. */
RECERR kRecLoadFormTemplateU8(int sid, HFORMTEMPLATE* phFormTemplatePage, const char* pTemplateFilename);
RECERR kRecLoadFormTemplateA(int sid, HFORMTEMPLATE* phFormTemplatePage, const char* pTemplateFilename);
RECERR kRecLoadFormTemplateW(int sid, HFORMTEMPLATE* phFormTemplatePage, const WCHAR* pTemplateFilename);
/* Every ".zon" file of a folder tree or a zip archive, each named by its path inside the library; a linked folder
   that leads back to one already walked is not walked again. "Settings.sts" is loaded into sid when bLoadSTS is set,
   and "DataRules.ud" becomes the collection's data rules. Nothing is left loaded when the call fails. */
RECERR kRecLoadFormTemplateLibraryU8(int sid, const char* pTmplLib, INTBOOL bLoadSTS, HFORMTEMPLATE** pphFormTmplArray,
                                     int* pLength);
RECERR kRecLoadFormTemplateLibraryA(int sid, const char* pTmplLib, INTBOOL bLoadSTS, HFORMTEMPLATE** pphFormTmplArray,
                                    int* pLength);
RECERR kRecLoadFormTemplateLibraryW(int sid, const WCHAR* pTmplLib, INTBOOL bLoadSTS, HFORMTEMPLATE** pphFormTmplArray,
                                    int* pLength);
RECERR kRecFreeFormTemplate(HFORMTEMPLATE hFormTemplatePage);
RECERR kRecFreeFormTemplateArray(HFORMTEMPLATE* phFormTmplArray, int Length, INTBOOL bFreeArray);
/* A name whose extension is a number, as in Invoice/Invoice.2, names page 2 of the form Invoice; another name is page
   0 of the form that its file-name part names. */
RECERR kRecGetFormTemplateInfoW(HFORMTEMPLATE hFormTemplatePage, WCHAR** pFullName, WCHAR** pFormPath, int* pFormPage);
RECERR kRecGetFormTemplateInfoA(HFORMTEMPLATE hFormTemplatePage, char** pFullName, char** pFormPath, int* pFormPage);
RECERR kRecGetFormTemplateInfoU8(HFORMTEMPLATE hFormTemplatePage, char** pFullName, char** pFormPath, int* pFormPage);
/* The name of the template applied to a page; empty when there is none. */
RECERR kRecGetFormTemplateNameW(HPAGE hPage, WCHAR** pTemplateName);
RECERR kRecGetFormTemplateNameA(HPAGE hPage, char** pTemplateName);
RECERR kRecGetFormTemplateNameU8(HPAGE hPage, char** pTemplateName);
RECERR kRecSetFormTemplateNameW(HPAGE hPage, const WCHAR* pTemplateName);
RECERR kRecSetFormTemplateNameA(HPAGE hPage, const char* pTemplateName);
RECERR kRecSetFormTemplateNameU8(HPAGE hPage, const char* pTemplateName);

/* ---- Search and adaptation ---- */

/* Matches the page against the templates of the array whose name begins with FormPath (all for null) and whose page
   lies in FirstPage to LastPage (all for negative values). The collection holds the results until it is freed. */
RECERR kRecFindFormTemplateW(int sid, HPAGE hPage, HFORMTEMPLATE* phFormTmplArray, int Length, const WCHAR* FormPath,
                             int FirstPage, int LastPage, HFORMTMPLCOLLECTION* phFormTmplCollection,
                             HMATCHINGID* phBestMatching, int* pConfidence, int* pnMatching);
RECERR kRecFindFormTemplateA(int sid, HPAGE hPage, HFORMTEMPLATE* phFormTmplArray, int Length, const char* FormPath,
                             int FirstPage, int LastPage, HFORMTMPLCOLLECTION* phFormTmplCollection,
                             HMATCHINGID* phBestMatching, int* pConfidence, int* pnMatching);
RECERR kRecFindFormTemplateU8(int sid, HPAGE hPage, HFORMTEMPLATE* phFormTmplArray, int Length, const char* FormPath,
                              int FirstPage, int LastPage, HFORMTMPLCOLLECTION* phFormTmplCollection,
                              HMATCHINGID* phBestMatching, int* pConfidence, int* pnMatching);
/* The XML report of a search: every template, its results and the verdict on each anchor. */
RECERR kRecGetFindFormTemplateInfoW(HFORMTMPLCOLLECTION hFormTmplCollection, WCHAR** ppInfo);
RECERR kRecGetFindFormTemplateInfoA(HFORMTMPLCOLLECTION hFormTmplCollection, char** ppInfo);
RECERR kRecGetFindFormTemplateInfoU8(HFORMTMPLCOLLECTION hFormTmplCollection, char** ppInfo);

/* Moves the template's zones from the original form, hPageOriForm, to its new edition on hPage. */
RECERR kRecAdaptFormTemplate(int sid, HPAGE hPage, HFORMTEMPLATE hFormTemplatePage, HPAGE hPageOriForm);
RECERR kRecAdaptFormTemplateFileU8(int sid, HPAGE hPage, const char* pTemplateFilename, const char* pOriFormFilename);
RECERR kRecAdaptFormTemplateFileA(int sid, HPAGE hPage, const char* pTemplateFilename, const char* pOriFormFilename);
RECERR kRecAdaptFormTemplateFileW(int sid, HPAGE hPage, const WCHAR* pTemplateFilename, const WCHAR* pOriFormFilename);

/* ---- Search results ---- */

RECERR kRecGetMatchingInfoW(HMATCHINGID MatchId, WCHAR** pFullName, WCHAR** pFormPath, int* pFormPage, int* pPageCount);
RECERR kRecGetMatchingInfoA(HMATCHINGID MatchId, char** pFullName, char** pFormPath, int* pFormPage, int* pPageCount);
RECERR kRecGetMatchingInfoU8(HMATCHINGID MatchId, char** pFullName, char** pFormPath, int* pFormPage, int* pPageCount);
/* One record per anchor of the template at index. */
RECERR kRecGetMathingInfo(HFORMTMPLCOLLECTION hFormTmplCollection, int index, ANCHORINFORMATION* RecErrAnchorVect,
                          int* pConfidence);
RECERR kRecGetBestMatchingInfoW(HPAGE hPage, WCHAR** pFormPath, int* pFormPage, int* pConfidence);
RECERR kRecGetBestMatchingInfoA(HPAGE hPage, char** pFormPath, int* pFormPage, int* pConfidence);
RECERR kRecGetBestMatchingInfoU8(HPAGE hPage, char** pFormPath, int* pFormPage, int* pConfidence);
RECERR kRecGetNextMatchingTemplate(HMATCHINGID PrevMatchingId, HMATCHINGID* pNextMatchingId, int* pConfidence);
RECERR kRecFreeFormTemplateCollection(HFORMTMPLCOLLECTION hFormTmplCollection);
/* The template's zones become the page's user zones, moved onto the filled form. */
RECERR kRecApplyFormTemplate(int sid, HPAGE hPage, HFORMTEMPLATE hFormTemplatePage);
RECERR kRecApplyFormTemplateEx(int sid, HPAGE hPage, HMATCHINGID MatchId);
RECERR kRecApplyFormTemplateFileU8(int sid, HPAGE hPage, const char* pTemplateFilename);
RECERR kRecApplyFormTemplateFileA(int sid, HPAGE hPage, const char* pTemplateFilename);
RECERR kRecApplyFormTemplateFileW(int sid, HPAGE hPage, const WCHAR* pTemplateFilename);
/* The next user zone after nPrevZone (from the first for a negative one) whose field name is pFormFieldName; -1 and
   IMG_NOMORE_WARN when there is none. */
RECERR kRecGetNextZoneByNameW(HPAGE hPage, const WCHAR* pFormFieldName, int nPrevZone, int* nZone);
RECERR kRecGetNextZoneByNameA(HPAGE hPage, const char* pFormFieldName, int nPrevZone, int* nZone);
RECERR kRecGetNextZoneByNameU8(HPAGE hPage, const char* pFormFieldName, int nPrevZone, int* nZone);

/* ---- Anchor zones. nZone -1 is the last zone; kRecInsertAnchorZone appends with it. ---- */

RECERR kRecInsertAnchorZone(int sid, HPAGE hPage, int aContent, int aType, int nZone);
/* ANCHOR_CONTENT_NONE and 4 for a zone without an anchor. */
RECERR kRecGetAnchorInfo(HPAGE hPage, int nZone, int* aContent, int* aType);
/* Fits the zone to pRect and reads its text or barcode there, or takes its bitmap. A failure leaves the zone as it was.
 */
RECERR kRecUpdateAnchorZone(int sid, HPAGE hPage, IMAGEINDEX iiImg, const RECT* pRect, int nZone);
RECERR kRecSetAnchorContent(HPAGE hPage, int nZone, int aContent);
RECERR kRecSetAnchorType(HPAGE hPage, int nZone, int aType);
RECERR kRecSetAnchorFlag(HPAGE hPage, int nZone, int flag, int value);
RECERR kRecGetAnchorFlag(HPAGE hPage, int nZone, int flag, int* value);
RECERR kRecSetAnchorText(HPAGE hPage, int nZone, const WCHAR* pText);
RECERR kRecGetAnchorText(HPAGE hPage, int nZone, WCHAR** ppText);
RECERR kRecSetAnchorRegExp(HPAGE hPage, int nZone, const WCHAR* pRegExp);
RECERR kRecGetAnchorRegExp(HPAGE hPage, int nZone, WCHAR** ppRegExp);
/* In pixels of image iiImg; -1 lets the anchor lie anywhere along that axis. */
RECERR kRecSetAnchorDrift(HPAGE hPage, IMAGEINDEX iiImg, int nZone, SIZE drift);
RECERR kRecGetAnchorDrift(HPAGE hPage, IMAGEINDEX iiImg, int nZone, SIZE* drift);
RECERR kRecSetAnchorRefPoint(HPAGE hPage, int nZone, int ref);
RECERR kRecGetAnchorRefPoint(HPAGE hPage, int nZone, int* pref);
RECERR kRecSetZoneRefAnchors(HPAGE hPage, int nZone, int mode, const int* refAnchors);
RECERR kRecGetZoneRefAnchors(HPAGE hPage, int nZone, int* pmode, int* refAnchors);
RECERR kRecSetZoneBarTypes(HPAGE hPage, int nZone, const BAR_ENA* pBarEna, int BarBinary);
RECERR kRecGetZoneBarTypes(int sid, HPAGE hPage, int nZone, BAR_ENA* pBarEna, int* BarBinary, int* pZoneLevel);
RECERR kRecGetOCRZoneBarTypes(int sid, HPAGE hPage, int nZone, BAR_ENA* pBarEna, int* BarBinary, int* pZoneLevel);
RECERR kRecInsertDropOutColorZone(HPAGE hPage, IMAGEINDEX iiImg, const RECT* pRect, int nZone);
RECERR kRecGetDropOutColorZoneIndex(HPAGE hPage, int* nZone);

/* ---- Checking and creating templates ---- */

/* Appends every finding to the thread's error list; the result says only whether the check ran. */
RECERR kRecCheckFormTemplate(int sid, HPAGE hPage);
/* Turns a page that shows a blank form into a template: a zone for each field, and anchors near the corners. */
RECERR kRecCreateFormTemplate(int sid, HPAGE hPage);

/* ---- Attributes of a template page and its zones. An empty value removes the key. ---- */

RECERR kRecSetTemplateAttributeW(HPAGE hPage, const WCHAR* key, const WCHAR* value);
RECERR kRecSetTemplateAttributeA(HPAGE hPage, const char* key, const char* value);
RECERR kRecSetTemplateAttributeU8(HPAGE hPage, const char* key, const char* value);
RECERR kRecGetTemplateAttributeW(HPAGE hPage, const WCHAR* key, WCHAR** pValue);
RECERR kRecGetTemplateAttributeA(HPAGE hPage, const char* key, char** pValue);
RECERR kRecGetTemplateAttributeU8(HPAGE hPage, const char* key, char** pValue);
/* The pair after prevKey in key order, the first for null or empty; IMG_NOMORE_WARN at the end. */
RECERR kRecGetNextTemplateAttributeW(HPAGE hPage, const WCHAR* prevKey, WCHAR** pKey, WCHAR** pValue);
RECERR kRecGetNextTemplateAttributeA(HPAGE hPage, const char* prevKey, char** pKey, char** pValue);
RECERR kRecGetNextTemplateAttributeU8(HPAGE hPage, const char* prevKey, char** pKey, char** pValue);
RECERR kRecSetZoneAttributeW(HPAGE hPage, int nZone, const WCHAR* key, const WCHAR* value);
RECERR kRecSetZoneAttributeA(HPAGE hPage, int nZone, const char* key, const char* value);
RECERR kRecSetZoneAttributeU8(HPAGE hPage, int nZone, const char* key, const char* value);
/* A key that begins with "?" is looked up without it, and its absence is not recorded as an error. */
RECERR kRecGetZoneAttributeW(HPAGE hPage, int nZone, const WCHAR* key, WCHAR** pValue);
RECERR kRecGetZoneAttributeA(HPAGE hPage, int nZone, const char* key, char** pValue);
RECERR kRecGetZoneAttributeU8(HPAGE hPage, int nZone, const char* key, char** pValue);
RECERR kRecGetOCRZoneAttributeW(HPAGE hPage, int nZone, const WCHAR* key, WCHAR** pValue);
RECERR kRecGetOCRZoneAttributeA(HPAGE hPage, int nZone, const char* key, char** pValue);
RECERR kRecGetOCRZoneAttributeU8(HPAGE hPage, int nZone, const char* key, char** pValue);
RECERR kRecGetNextZoneAttributeW(HPAGE hPage, int nZone, const WCHAR* prevKey, WCHAR** pKey, WCHAR** pValue);
RECERR kRecGetNextZoneAttributeA(HPAGE hPage, int nZone, const char* prevKey, char** pKey, char** pValue);
RECERR kRecGetNextZoneAttributeU8(HPAGE hPage, int nZone, const char* prevKey, char** pKey, char** pValue);
RECERR kRecGetNextOCRZoneAttributeW(HPAGE hPage, int nZone, const WCHAR* prevKey, WCHAR** pKey, WCHAR** pValue);
RECERR kRecGetNextOCRZoneAttributeA(HPAGE hPage, int nZone, const char* prevKey, char** pKey, char** pValue);
RECERR kRecGetNextOCRZoneAttributeU8(HPAGE hPage, int nZone, const char* prevKey, char** pKey, char** pValue);

/* ---- Form fields of zones ---- */

/* The zone's form field as XML text (UTF-8); null for a zone without one. */
RECERR kRecSetZoneFormFieldXmlData(HPAGE hPage, int nZone, const char* pFormInfoXML);
RECERR kRecGetZoneFormFieldXmlData(HPAGE hPage, int nZone, char** ppFormInfoXML);
RECERR kRecSetZoneFormFieldName(HPAGE hPage, int nZone, const WCHAR* pFormFieldName);
RECERR kRecSetOCRZoneFormFieldName(HPAGE hPage, int nZone, const WCHAR* pFormFieldName);
RECERR kRecGetZoneFormFieldName(HPAGE hPage, int nZone, WCHAR** ppFormFieldName);
RECERR kRecGetOCRZoneFormFieldName(HPAGE hPage, int nZone, WCHAR** ppFormFieldName);

/* ---- Check boxes ----
   Zone location parks what it read in each check box in the box's OCR zone, and leaves the box out of recognition.
   After recognition this turns every such zone back into one letter: a box inside another zone joins that zone's
   text where it stands, and a box that stands alone becomes a flow zone of its own with FM_OMR and its one letter. */
RECERR ImgFormPostProcessCheckboxInfo(HPAGE hPage);

VELMORA_END_DECLS

#endif
