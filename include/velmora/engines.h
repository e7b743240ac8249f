/* The parameters of particular recognition engines. Except where noted they are settings of the collection `sid`, are
   stored as given, and a getter gives API_PARAMETER_ERR for a null pointer. */
#ifndef VELMORA_ENGINES_H
#define VELMORA_ENGINES_H

#include <velmora/library.h>

VELMORA_BEGIN_DECLS

/* Between accuracy and speed. */
typedef enum RMTRADEOFF VELMORA_INT_ENUM { TO_DEFAULT = -1, TO_ACCURATE, TO_BALANCED, TO_FAST } RMTRADEOFF;

/* Loads an engine ahead of its first use. API_MODULELOAD_ERR when the slot has no engine or it cannot be used;
   kRecGetModulesInfo then tells why. */
RECERR kRecPreloadModule(KRECMODULES module);

/* The core engine's own, shared by all collections: whether pages are faxes, and the range of text sizes. */
RECERR kRecSetZemFaxed(int sid, INTBOOL bFaxed);
RECERR kRecGetZemFaxed(int sid, INTBOOL* pbFaxed);
RECERR kRecSetTextSizes(int sid, int x, int y);
RECERR kRecGetTextSizes(int sid, int* pX, int* pY);

/* Asian text: whether vertical punctuation is given in its horizontal form, and whether rare characters are read. */
RECERR kRecSetAsnRecognitionSts(int sid, INTBOOL bVertPunc, INTBOOL bFullCharSet);
RECERR kRecGetAsnRecognitionSts(int sid, INTBOOL* pbVertPunc, INTBOOL* pbFullCharSet);

/* Optical marks: whether a box that is filled in counts as corrected, whether boxes have frames, and how much ink makes
   a mark. */
typedef enum OMRFRAME VELMORA_INT_ENUM { FRAME_AUTO, FRAME_NO, FRAME_YES } OMRFRAME;
typedef enum OMRSENSE VELMORA_INT_ENUM { SENSE_NORMAL, SENSE_LOW, SENSE_LOWER, SENSE_LOWEST } OMRSENSE;
RECERR kRecSetOmrParams(int sid, INTBOOL bFill, OMRFRAME frame, OMRSENSE sensitivity);
RECERR kRecGetOmrParams(int sid, INTBOOL* pbFill, OMRFRAME* pFrame, OMRSENSE* pSensitivity);

/* Handprint: the style of writing, the boxes written in (may be null), whether spaces are reported, and the method
   (whose getter takes null too). */
typedef enum HNRSTYLE VELMORA_INT_ENUM { STYLE_EURO, STYLE_US } HNRSTYLE;
typedef enum HNRMETHOD VELMORA_INT_ENUM { M_NORMAL, M_SAFE } HNRMETHOD;
typedef struct CHARBOX {
  int height, width, space;
} CHARBOX;
RECERR kRecSetHnrStyle(int sid, HNRSTYLE db);
RECERR kRecGetHnrStyle(int sid, HNRSTYLE* pdb);
RECERR kRecSetHnrParams(int sid, const CHARBOX* pCharbox, INTBOOL bSpaceincl);
RECERR kRecGetHnrParams(int sid, CHARBOX* pCharbox, INTBOOL* pbSpaceincl);
RECERR kRecSetHnrMethod(int sid, HNRMETHOD method);
RECERR kRecGetHnrMethod(int sid, HNRMETHOD* pmethod);

/* Whether letters keep their colours. */
typedef enum RETAINCOLOR VELMORA_INT_ENUM { RETAINCOLOR_NO, RETAINCOLOR_YES, RETAINCOLOR_INVERTED } RETAINCOLOR;
RECERR kRecSetRetainColor(int sid, RETAINCOLOR RetainColor);
RECERR kRecGetRetainColor(int sid, RETAINCOLOR* pRetainColor);

VELMORA_END_DECLS

#endif
