/* Reads one page in a process of its own, as a host that is started for each page does: it starts the library, loads
 * the page, cleans it, finds its zones, writes its text and stops. Given a count, it reads the page that many times in
 * the one process, as a host that reads page after page does; given a file as well, it writes there the processor
 * seconds of each reading (all threads, the system's share included), one a line, so that the first reading of a
 * process can be told from the later ones, and then those of the library's start and of its stop, on lines that
 * begin with "start" and "stop". With LONE_PAGE_UNTIMED set, as under a profiler, whose pages take many
 * times their usual wall time on a busy machine, no step of a page is cut short by the library's time-out. */
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <velmora/velmora.h>

static double ProcessorSeconds(void) {
  struct rusage usage;
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

static RECERR ReadPage(const char* image, const char* text) {
  HPAGE page;
  RECERR result = kRecLoadImgFU8(0, image, &page, 0);
  if (REC_FAILED(result)) return result;
  result = kRecPreprocessImg(0, page);
  if (!REC_FAILED(result)) result = kRecLocateZones(0, page);
  if (!REC_FAILED(result)) result = kRecRecognizeU8(0, page, text);
  kRecFreeImg(page);
  return result;
}

int main(int argc, char** argv) {
  const int readings = argc > 3 ? atoi(argv[3]) : 1;
  if (argc < 3 || argc > 5 || readings < 1) {
    fputs("usage: lone_page_host IMAGE TEXT [READINGS [TIMES]]\n", stderr);
    return 2;
  }
  FILE* times = NULL;
  if (argc > 4 && !(times = fopen(argv[4], "w"))) return 1;
  const double before_start = ProcessorSeconds();
  RECERR result = kRecInitU8("Velmora", "Benchmark");
  if (REC_FAILED(result)) return 1;
  const double start_seconds = ProcessorSeconds() - before_start;
  /* The longest time-out rather than none, which would move the steps onto this thread. */
  if (getenv("LONE_PAGE_UNTIMED")) result = kRecSetTimeOut(0, INT_MAX);
  for (int reading = 0; reading < readings && !REC_FAILED(result); ++reading) {
    const double start = ProcessorSeconds();
    result = ReadPage(argv[1], argv[2]);
    if (times) fprintf(times, "%.6f\n", ProcessorSeconds() - start);
  }
  const double before_stop = ProcessorSeconds();
  kRecQuit();
  if (times) fprintf(times, "start %.6f\nstop %.6f\n", start_seconds, ProcessorSeconds() - before_stop);
  if (times && fclose(times) != 0) return 1;
  return REC_FAILED(result);
}
