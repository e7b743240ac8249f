/* A host that calls the library from several threads at once, for a few hundred rounds: sessions of their own and the
 * global one, pages handed from thread to thread, batches beside single pages, settings set while others read,
 * documents and images written while the next page loads, image files opened and closed side by side, and pages of
 * one PDF read by several threads, each through a handle of its own (a handle belongs to one thread at a time). Every
 * page's text must be that of the page read alone; the library is stopped and started again between two runs, while
 * nothing else runs. See scripts/host-threads, which runs it under the thread sanitizer.
 *
 *   velmora-host-threads FOLDER [THREADS [ROUNDS]]   FOLDER holds the pages that scripts/host-threads draws */
#define _POSIX_C_SOURCE 200809L
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <velmora/velmora.h>

enum { kImages = 9, kPdfPages = 3, kMaxText = 8192 };
/* Formats whose pages load side by side, and one whose loads wait for each other. */
static const char* kFiles[kImages] = {"page0.png", "page1.png", "page2.png", "page0.tif", "page1.tif",
                                      "page2.tif", "page0.jpg", "page1.bmp", "page2.gif"};
/* How the sessions differ: each engine keeps a pool of recognisers, and the output formats take locks of their own. */
typedef struct {
  RECOGNITIONMODULE engine;
  RMTRADEOFF tradeoff;
  DTXTOUTPUTFORMATS format;
} Kind;
static const Kind kKinds[] = {{RM_AUTO, TO_DEFAULT, DTXT_TXTS},         {RM_PLIXFONT_VRB, TO_DEFAULT, DTXT_PDFIOT},
                              {RM_PLIXFONT_ZEM, TO_DEFAULT, DTXT_HOCR}, {RM_AUTO, TO_FAST, DTXT_XMLCOORD},
                              {RM_PLIXFONT_TND, TO_DEFAULT, DTXT_ALTO}, {RM_AUTO, TO_ACCURATE, DTXT_IOTPDF}};
enum { kKindCount = sizeof kKinds / sizeof *kKinds };
static char alone[kKindCount][kImages][kMaxText];
static char pdf_alone[kKindCount][kPdfPages][kMaxText];
static int rounds = 20, nthreads = 6;
static int faults = 0;
static pthread_mutex_t report = PTHREAD_MUTEX_INITIALIZER;

static void fault(const char* what, int t, int r, RECERR e) {
  char info[512] = "";
  int extended = 0;
  if (REC_FAILED(e)) kRecPeekLastError(&extended, info, sizeof info);
  pthread_mutex_lock(&report);
  fprintf(stderr, "FAULT thread %d round %d: %s (%x %s)\n", t, r, what, (unsigned)e, info);
  ++faults;
  pthread_mutex_unlock(&report);
}

static RECERR text_of(HPAGE page, char* text) {
  LETTER* letters = NULL;
  int count = 0;
  RECERR e = kRecGetLetters(page, II_CURRENT, &letters, &count);
  text[0] = 0;
  if (REC_FAILED(e)) return e;
  int n = 0;
  for (int i = 0; i < count && n + 1 < kMaxText; ++i) text[n++] = letters[i].code < 128 ? (char)letters[i].code : '?';
  text[n] = 0;
  kRecFree(letters);
  return REC_OK;
}

static RECERR read_file(int sid, const char* file, int index, char* text) {
  HPAGE page = NULL;
  RECERR e = kRecLoadImgFU8(sid, file, &page, index);
  if (REC_FAILED(e)) return e;
  e = kRecRecognizeU8(sid, page, NULL);
  if (!REC_FAILED(e)) e = text_of(page, text);
  kRecFreeImg(page);
  return e;
}

/* Pages handed from one thread to the next. */
static pthread_mutex_t hand_lock = PTHREAD_MUTEX_INITIALIZER;
static HPAGE handed[16];
static int handed_file[16];
static int handed_kind[16];
/* A page that every thread reads again now and then, in the global collection: the page's lock orders the calls. */
static HPAGE common;
enum { kCommonFile = 3 };

static int SessionOf(int kind) {
  int sid = kind == 0 ? 0 : kRecCreateSettingsCollection(0);
  if (sid < 0) return sid;
  if (REC_FAILED(kRecSetDefaultRecognitionModule(sid, kKinds[kind].engine)) ||
      REC_FAILED(kRecSetRMTradeoff(sid, kKinds[kind].tradeoff)) ||
      REC_FAILED(kRecSetDTXTFormat(sid, kKinds[kind].format)))
    return -1;
  return sid;
}

/* A load that fails leaves this thread's own error, naming its own file. */
static void check_own_error(int t, int r) {
  char missing[64], info[256] = "";
  int extended = 0;
  HPAGE page = NULL;
  snprintf(missing, sizeof missing, "missing-%d-%d.png", t, r);
  RECERR e = kRecLoadImgFU8(0, missing, &page, 0);
  RECERR last = kRecGetLastErrorU8(&extended, info, sizeof info);
  if (!REC_FAILED(e) || last != e)
    fault("load of a missing file", t, r, e);
  else if (!strstr(info, missing))
    fault("another thread's error info", t, r, last);
}

static void* worker(void* arg) {
  int t = (int)(long)arg;
  /* Threads of kind 0 share the global collection. */
  int kind = t % kKindCount;
  int sid = SessionOf(kind);
  if (sid < 0) {
    fault("session", t, 0, API_COLLECTION_ERR);
    return NULL;
  }
  char text[kMaxText], path[256];
  for (int r = 0; r < rounds; ++r) {
    int k = (t + r) % kImages;
    RECERR e;
    switch ((t + r) % 7) {
      case 0: /* a page of our own, alone, and the page that all threads read */
        e = read_file(sid, kFiles[k], 0, text);
        if (REC_FAILED(e))
          fault("read", t, r, e);
        else if (strcmp(text, alone[kind][k]))
          fault("text differs", t, r, 0);
        e = kRecRecognizeU8(0, common, NULL);
        if (!REC_FAILED(e)) e = text_of(common, text);
        if (REC_FAILED(e))
          fault("common read", t, r, e);
        else if (strcmp(text, alone[0][kCommonFile]))
          fault("common text differs", t, r, 0);
        break;
      case 1: { /* load, then hand to the next thread; take one handed to us */
        HPAGE page = NULL;
        e = kRecLoadImgFU8(sid, kFiles[k], &page, 0);
        if (REC_FAILED(e)) {
          fault("load", t, r, e);
          break;
        }
        int next = (t + 1) % nthreads;
        pthread_mutex_lock(&hand_lock);
        if (handed[next]) {
          kRecFreeImg(handed[next]);
        }
        handed[next] = page;
        handed_file[next] = k;
        int mkind = handed_kind[t];
        handed_kind[next] = kind;
        HPAGE mine = handed[t];
        int mk = handed_file[t];
        handed[t] = NULL;
        pthread_mutex_unlock(&hand_lock);
        if (mine) {
          /* Read in this thread's session when it is of the loader's kind, else in the global one. */
          e = kRecRecognizeU8(mkind == kind ? sid : 0, mine, NULL);
          if (!REC_FAILED(e)) e = text_of(mine, text);
          if (REC_FAILED(e))
            fault("handed read", t, r, e);
          else if (strcmp(text, alone[mkind == kind ? kind : 0][mk]))
            fault("handed text differs", t, r, 0);
          kRecFreeImg(mine);
        }
        break;
      }
      case 2: { /* a batch */
        const char* files[] = {kFiles[k], kFiles[(k + 1) % kImages], NULL};
        snprintf(path, sizeof path, "out/batch%d.txt", t);
        remove(path);
        e = kRecProcessPagesExU8(sid, path, files, NULL, NULL, NULL);
        if (REC_FAILED(e)) {
          fault("batch", t, r, e);
          RPPERRORS* trouble = NULL;
          for (kRecGetRPPErrorList(&trouble); trouble; trouble = trouble->next) {
            char name[256];
            int n = 0;
            for (const WCHAR* u = trouble->file; u && *u && n < 255; ++u) name[n++] = (char)*u;
            name[n] = 0;
            fprintf(stderr, "  trouble %x page %d %s\n", (unsigned)trouble->code, trouble->page, name);
          }
        }
        break;
      }
      case 3: /* settings changed while others read, to the values they have */
        for (int i = 0; i < 20; ++i) {
          kRecSetDTXTFormat(0, DTXT_TXTS);
          kRecSetCodePageU8(0, "UTF-8");
          DTXTOUTPUTFORMATS f;
          kRecGetDTXTFormat(sid, &f);
        }
        e = read_file(sid, kFiles[k], 0, text);
        if (REC_FAILED(e))
          fault("read after settings", t, r, e);
        else if (strcmp(text, alone[kind][k]))
          fault("text differs after settings", t, r, 0);
        break;
      case 4: { /* output written */
        HPAGE page = NULL;
        e = kRecLoadImgFU8(sid, kFiles[k], &page, 0);
        if (!REC_FAILED(e)) e = kRecRecognizeU8(sid, page, NULL);
        snprintf(path, sizeof path, "out/conv%d.txt", t);
        remove(path);
        if (!REC_FAILED(e)) e = kRecConvert2DTXTU8(sid, &page, 1, path);
        if (REC_FAILED(e)) fault("convert", t, r, e);
        snprintf(path, sizeof path, "out/save%d.png", t);
        remove(path);
        if (page) {
          RECERR s = kRecSaveImgFU8(sid, path, FF_PNG, page, II_CURRENT, 0);
          if (REC_FAILED(s)) fault("save", t, r, s);
          kRecFreeImg(page);
        }
        break;
      }
      case 5: { /* image files opened, read and closed */
        check_own_error(t, r);
        HIMGFILE file = NULL;
        e = kRecOpenImgFileU8(kFiles[k], &file, IMGF_READ, FF_TIFNO);
        if (REC_FAILED(e)) {
          fault("open", t, r, e);
          break;
        }
        int count = 0;
        e = kRecGetImgFilePageCount(file, &count);
        if (REC_FAILED(e) || count != 1) fault("count", t, r, e);
        HPAGE page = NULL;
        e = kRecLoadImg(sid, file, &page, 0);
        if (REC_FAILED(e))
          fault("load from file", t, r, e);
        else
          kRecFreeImg(page);
        kRecCloseImgFile(file);
        break;
      }
      case 6: { /* a page of the PDF that the other threads read too */
        int p = (t + r) % kPdfPages;
        e = read_file(sid, "doc.pdf", p, text);
        if (REC_FAILED(e))
          fault("pdf", t, r, e);
        else if (strcmp(text, pdf_alone[kind][p]))
          fault("pdf text differs", t, r, 0);
        break;
      }
    }
  }
  if (sid > 0) kRecDeleteSettingsCollection(sid);
  return NULL;
}

int main(int argc, char** argv) {
  if (argc < 2 || chdir(argv[1]) != 0)
    return fputs("usage: velmora-host-threads FOLDER [THREADS [ROUNDS]]\n", stderr), 2;
  mkdir("out", 0777);
  if (argc > 2) nthreads = atoi(argv[2]);
  if (argc > 3) rounds = atoi(argv[3]);
  if (nthreads > 16) nthreads = 16;
  RECERR e;
  for (int generation = 0; generation < 2; ++generation) {
    memset(handed, 0, sizeof handed);
    e = kRecInitU8("Host", "Threads");
    if (REC_FAILED(e)) return fprintf(stderr, "init %x\n", (unsigned)e), 1;
    kRecSetCodePageU8(0, "UTF-8");
    kRecSetDTXTFormat(0, DTXT_TXTS);
    for (int kind = 0; kind < kKindCount; ++kind) {
      int sid = SessionOf(kind);
      if (sid < 0) return fprintf(stderr, "session %d\n", kind), 1;
      for (int i = 0; i < kImages; ++i) {
        e = read_file(sid, kFiles[i], 0, alone[kind][i]);
        if (REC_FAILED(e)) return fprintf(stderr, "alone %s %x\n", kFiles[i], (unsigned)e), 1;
        if (generation == 0) printf("%d %s: %s\n", kind, kFiles[i], alone[kind][i]);
      }
      for (int p = 0; p < kPdfPages; ++p) {
        e = read_file(sid, "doc.pdf", p, pdf_alone[kind][p]);
        if (REC_FAILED(e)) return fprintf(stderr, "alone pdf %d %x\n", p, (unsigned)e), 1;
        if (generation == 0) printf("%d pdf %d: %s\n", kind, p, pdf_alone[kind][p]);
      }
      if (sid > 0) kRecDeleteSettingsCollection(sid);
    }
    e = kRecLoadImgFU8(0, kFiles[kCommonFile], &common, 0);
    if (REC_FAILED(e)) return fprintf(stderr, "common %x\n", (unsigned)e), 1;
    pthread_t threads[16];
    for (int t = 0; t < nthreads; ++t) pthread_create(&threads[t], NULL, worker, (void*)(long)t);
    for (int t = 0; t < nthreads; ++t) pthread_join(threads[t], NULL);
    for (int t = 0; t < nthreads; ++t)
      if (handed[t]) kRecFreeImg(handed[t]);
    kRecFreeImg(common);
    e = kRecQuit();
    if (REC_FAILED(e)) fault("quit", -1, -1, e);
  }
  printf("%d faults\n", faults);
  return faults != 0;
}
