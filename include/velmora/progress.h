/* Progress reports and processing statistics; both belong to a settings collection. */
#ifndef VELMORA_PROGRESS_H
#define VELMORA_PROGRESS_H

#include <velmora/types.h>

VELMORA_BEGIN_DECLS

/* The stages of the work on a page. */
typedef enum PROCESSID VELMORA_INT_ENUM {
  PID_IMGINPUT = 0,
  PID_IMGSAVE = 1,
  PID_IMGPREPROCESS = 2,
  PID_DECOMPOSITION = 3,
  PID_RECOGNITION1 = 4,
  PID_RECOGNITION2 = 5,
  PID_RECOGNITION3 = 6,
  PID_SPELLING = 7
} PROCESSID;

/* The last three fields are filled only by work on whole documents, such as training a classifier. */
#pragma pack(push, 4)
typedef struct PROGRESSMONITOR {
  int ProcessId; /* a PROCESSID */
  int Percent;
  int StepPercent;
  const char* pFileName; /* UTF-8 */
  int iPage;
} PROGRESSMONITOR;
#pragma pack(pop)

/* Runs in the thread that called the library. An answer other than REC_OK stops the work. Recognition stopped by an
   error returns that error; stopped by API_FINISHED_ERR or by an answer that is no error, it returns API_FINISHED_ERR
   with what was read so far, or API_USERABORT_ERR when nothing was read yet. */
typedef RECERR PROGMON_CB(PROGRESSMONITOR* pMonitor, void* pContext);

/* Counts, and times in milliseconds. */
typedef struct STATISTIC {
  int iChrNumber;
  int iWordNumber;
  int iChrRejected;
  int iRecognitionTime;
  int iReadingTime;
  int iScanTime;
  int iPreprocTime;
  int iDecompTime;
} STATISTIC;

/* For a collection that is not in use, the calls below store nothing and leave their outputs as they are. A null
 * output or record gives API_PARAMETER_ERR. */

/* Sets and reads the collection's progress callback (null for none) and the context that it is given. */
RECERR kRecSetCBProgMon(int sid, PROGMON_CB* pCallBack, void* pContext);
RECERR kRecGetCBProgMon(int sid, PROGMON_CB** ppCallBack, void** ppContext);

/* For engine modules: VelmoraCallBack, and the collection's context. */
RECERR kRecGetInternalCallback(int sid, PROGMON_CB** ppCallBack, void** ppContext);

/* Passes a report to the callback of the thread's current collection, with that collection's own context, and returns
 * the answer; REC_OK when there is no callback or it throws. */
RECERR VelmoraCallBack(PROGRESSMONITOR* pMonitor, void* pUnused);

RECERR kRecGetStatistics(int sid, STATISTIC* pStat);
RECERR kRecSetStatistics(int sid, const STATISTIC* pStat);

VELMORA_END_DECLS

#endif
