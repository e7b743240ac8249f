/* Reads one page in a process of its own, as a host that is started for each page does: it starts the library, loads
 * the page, cleans it, finds its zones, writes its text and stops. */
#include <stdio.h>
#include <velmora/velmora.h>

int main(int argc, char** argv) {
  if (argc != 3) {
    fputs("usage: lone_page_host IMAGE TEXT\n", stderr);
    return 2;
  }
  HPAGE page;
  if (REC_FAILED(kRecInitU8("Velmora", "Benchmark"))) return 1;
  RECERR result = kRecLoadImgFU8(0, argv[1], &page, 0);
  if (!REC_FAILED(result)) {
    result = kRecPreprocessImg(0, page);
    if (!REC_FAILED(result)) result = kRecLocateZones(0, page);
    if (!REC_FAILED(result)) result = kRecRecognizeU8(0, page, argv[2]);
    kRecFreeImg(page);
  }
  kRecQuit();
  return REC_FAILED(result);
}
