/*
 * Stores and reports the parameters that steer recognition, in two ways: the fax and text-size
 * calls go through ModuleStore().Core() to the engine, while the calls for Asian text, OMR, HNR
 * and colour read and write settings objects whose names start with sts_. The exported bodies run
 * inside an ApiCall, which gets the arguments for its trace text first. Where a getter lists
 * pointers in Needs, they are tested before the body writes through them. A setter and its getter
 * share nothing but the stored state, so the getter reports what the engine or setting holds at
 * that moment.
 */
#include <velmora/engines.h>

#include "core/api_call.h"
#include "core/settings/keys/engines.h"
#include "core/settings/keys/recognition.h"
#include "engine/module_store.h"
#include "engine/wrappers/core.h"

using namespace velmora;

namespace {

// Both settings sit in the unnamed namespace, so other source files cannot reach these objects by
// name; kRecSetAsnRecognitionSts and kRecGetAsnRecognitionSts are their users here.
CBoolSetting sts_AsianHorizontalPunctuation("Kernel.OcrMgr.Asian.ConvertPunctuationToHorizontal", 0, true);
CBoolSetting sts_AsianFullCharacterSet("Kernel.OcrMgr.Asian.FullCharacterSet", 0, false);

}  // namespace

RECERR kRecPreloadModule(KRECMODULES module) {
  // A zero from OcrPreloadModule becomes API_MODULELOAD_ERR, so the caller learns that the load
  // failed but not why.
  return ApiCall("module=%i", module).Run([&] { return OcrPreloadModule(module) ? REC_OK : API_MODULELOAD_ERR; });
}

RECERR kRecSetZemFaxed(int sid, INTBOOL bFaxed) {
  return ApiCall(sid, "sid=%i, bFaxed=%i", sid, bFaxed).Run([&] {
    return SetError(ModuleStore().Core().OcrSetZemFaxed(bFaxed));  // the engine's answer is on record, success too
  });
}

RECERR kRecGetZemFaxed(int sid, INTBOOL* pbFaxed) {
  return ApiCall(sid, "sid=%i, pbFaxed=%p", sid, pbFaxed).Needs(pbFaxed).Run([&] {
    *pbFaxed = ModuleStore().Core().GetParameters().faxed;
    ApiCall::Detail("bFaxed=%i", *pbFaxed);
    return SetError(REC_OK);  // the latest answer on record, for a host that peeks at it
  });
}

RECERR kRecSetTextSizes(int sid, int x, int y) {
  return ApiCall(sid, "sid=%i, x=%i, y=%i", sid, x, y).Run([&] { return ModuleStore().Core().OcrSetTextSizes(x, y); });
}

RECERR kRecGetTextSizes(int sid, int* pX, int* pY) {
  // Both pointers are required together: with one of them null, neither size is written.
  return ApiCall(sid, "sid=%i, pX=%p, pY=%p", sid, pX, pY).Needs(pX && pY).Run([&] {
    // One GetParameters call supplies both sizes, so the pair comes from a single reading of the
    // engine.
    const OCore::Parameters parameters = ModuleStore().Core().GetParameters();
    *pX = parameters.text_size_low;
    *pY = parameters.text_size_high;
    ApiCall::Detail("X=%i, Y=%i", *pX, *pY);
    return SetError(REC_OK);
  });
}

RECERR kRecSetAsnRecognitionSts(int sid, INTBOOL bVertPunc, INTBOOL bFullCharSet) {
  return ApiCall(sid, "sid=%i, bVertPunc=%i, bFullCharSet=%i", sid, bVertPunc, bFullCharSet).Run([&] {
    // The flags are folded to true or false before they are stored: an argument of 2 is kept as
    // true, not as 2.
    sts_AsianHorizontalPunctuation = bVertPunc != 0;
    sts_AsianFullCharacterSet = bFullCharSet != 0;
  });
}

RECERR kRecGetAsnRecognitionSts(int sid, INTBOOL* pbVertPunc, INTBOOL* pbFullCharSet) {
  return ApiCall(sid, "sid=%i, bVertPunc=%p, bFullCharSet=%p", sid, pbVertPunc, pbFullCharSet)
      .Needs(pbVertPunc && pbFullCharSet)
      .Run([&] {
        *pbVertPunc = sts_AsianHorizontalPunctuation;
        *pbFullCharSet = sts_AsianFullCharacterSet;
        ApiCall::Detail("bVertPunc=%i, bFullCharSet=%i", *pbVertPunc, *pbFullCharSet);
      });
}

RECERR kRecSetOmrParams(int sid, INTBOOL bFill, OMRFRAME frame, OMRSENSE sensitivity) {
  return ApiCall(sid, "sid=%i, bFill=%i, frame=%i, sensitivity=%i", sid, bFill, frame, sensitivity).Run([&] {
    sts_omrbFill = bFill != 0;
    // The enum values go into their settings as given, and kRecGetOmrParams turns them back into
    // the public types with As.
    sts_omrFrame = frame;
    sts_omrSense = sensitivity;
  });
}

RECERR kRecGetOmrParams(int sid, INTBOOL* pbFill, OMRFRAME* pFrame, OMRSENSE* pSensitivity) {
  return ApiCall(sid, "sid=%i, pbFill=%p, pFrame=%p, pSensitivity=%p", sid, pbFill, pFrame, pSensitivity)
      .Needs(pbFill && pFrame && pSensitivity)
      .Run([&] {
        *pbFill = sts_omrbFill;
        *pFrame = sts_omrFrame.As<OMRFRAME>();
        *pSensitivity = sts_omrSense.As<OMRSENSE>();
        ApiCall::Detail("bFill=%i, frame=%i, Sensitivity=%i", *pbFill, *pFrame, *pSensitivity);
      });
}

RECERR kRecSetHnrStyle(int sid, HNRSTYLE db) {
  return ApiCall(sid, "sid=%i, db=%i", sid, db).Run([&] { sts_OcrHNRDatabase = db; });
}

RECERR kRecGetHnrStyle(int sid, HNRSTYLE* pdb) {
  return ApiCall(sid, "sid=%i, pdb=%p", sid, pdb).Needs(pdb).Run([&] {
    *pdb = sts_OcrHNRDatabase.As<HNRSTYLE>();
    ApiCall::Detail("db=%i", *pdb);
  });
}

RECERR kRecSetHnrParams(int sid, const CHARBOX* pCharbox, INTBOOL bSpaceincl) {
  return ApiCall(sid, "sid=%i, pCharbox=%p, bSpaceincl=%i", sid, pCharbox, bSpaceincl).Run([&] {
    sts_OcrHNRSpaces = bSpaceincl != 0;
    // The box is optional. Without one, the space flag above is already stored and the three box
    // dimensions keep their earlier values, so a host can change the flag alone.
    if (!pCharbox) return;
    sts_OcrHNRBoxHeight = pCharbox->height;
    sts_OcrHNRBoxWidth = pCharbox->width;
    sts_OcrHNRBoxSpace = pCharbox->space;
  });
}

RECERR kRecGetHnrParams(int sid, CHARBOX* pCharbox, INTBOOL* pbSpaceincl) {
  // Needs names the flag pointer alone, because a null pCharbox is a valid way to ask for nothing
  // but the flag.
  return ApiCall(sid, "sid=%i, pCharbox=%p, pbSpaceincl=%p", sid, pCharbox, pbSpaceincl).Needs(pbSpaceincl).Run([&] {
    *pbSpaceincl = sts_OcrHNRSpaces;
    // Leaving here also skips the trace detail below, which reads through pCharbox.
    if (!pCharbox) return;
    *pCharbox = {sts_OcrHNRBoxHeight, sts_OcrHNRBoxWidth, sts_OcrHNRBoxSpace};
    ApiCall::Detail("Charbox: height=%i, width=%i, space=%i, Spaceincl=%i", pCharbox->height, pCharbox->width,
                    pCharbox->space, *pbSpaceincl);
  });
}

RECERR kRecSetHnrMethod(int sid, HNRMETHOD method) {
  return ApiCall(sid, "sid=%i, method=%i", sid, method).Run([&] { sts_OcrHNRIcrMethod = method; });
}

RECERR kRecGetHnrMethod(int sid, HNRMETHOD* pmethod) {
  return ApiCall(sid, "sid=%i, pmethod=%p", sid, pmethod).Run([&] {
    // A null pmethod is tolerated here and simply gets no answer, whereas kRecGetHnrStyle lists
    // its pointer in Needs.
    if (pmethod) *pmethod = sts_OcrHNRIcrMethod.As<HNRMETHOD>();
  });
}

RECERR kRecSetRetainColor(int sid, RETAINCOLOR RetainColor) {
  return ApiCall(sid, "sid=%i, RetainColor=0x%x", sid, RetainColor).Run([&] { sts_RetainColor = RetainColor; });
}

RECERR kRecGetRetainColor(int sid, RETAINCOLOR* pRetainColor) {
  return ApiCall(sid, "sid=%i, pRetainColor=%p", sid, pRetainColor).Needs(pRetainColor).Run([&] {
    *pRetainColor = sts_RetainColor.As<RETAINCOLOR>();
    ApiCall::Detail("RetainColor=0x%x", *pRetainColor);
  });
}
