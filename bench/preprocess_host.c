/* Cleans pages as the default road does before zoning, and prints the processor seconds that the cleaning took, all
 * threads and the system's share included; the loading of the pages is not counted. Given a folder, it saves there
 * the black-and-white image of each page, under the page's file name, as a G4 TIFF, so that the images that two builds
 * make can be compared byte for byte. The pages are cleaned ROUNDS times over, each time loaded anew.
 *
 *     preprocess_host FOLDER|- ROUNDS PAGE...
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <velmora/velmora.h>

static double ProcessorSeconds(void) {
  struct rusage usage;
  if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
  return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

static const char* BaseName(const char* path) {
  const char* slash = strrchr(path, '/');
  return slash ? slash + 1 : path;
}

/* Adds the seconds that cleaning the page took; saves its black-and-white image into `folder` unless that is null. */
static RECERR CleanPage(const char* image, const char* folder, double* seconds) {
  HPAGE page;
  RECERR result = kRecLoadImgFU8(0, image, &page, 0);
  if (REC_FAILED(result)) return result;
  const double start = ProcessorSeconds();
  result = kRecPreprocessImg(0, page);
  *seconds += ProcessorSeconds() - start;
  if (!REC_FAILED(result) && folder) {
    char file[4096];
    if (snprintf(file, sizeof file, "%s/%s", folder, BaseName(image)) >= (int)sizeof file) {
      result = API_PARAMETER_ERR;
    } else {
      result = kRecSaveImgFU8(0, file, FF_TIFG4, page, II_BW, 0);
    }
  }
  kRecFreeImg(page);
  return result;
}

int main(int argc, char** argv) {
  const int rounds = argc > 2 ? atoi(argv[2]) : 0;
  if (argc < 4 || rounds < 1) {
    fputs("usage: preprocess_host FOLDER|- ROUNDS PAGE...\n", stderr);
    return 2;
  }
  const char* folder = strcmp(argv[1], "-") == 0 ? NULL : argv[1];
  if (REC_FAILED(kRecInitU8("Velmora", "Benchmark"))) return 1;
  double seconds = 0;
  RECERR result = REC_OK;
  for (int round = 0; round < rounds && !REC_FAILED(result); ++round) {
    for (int i = 3; i < argc && !REC_FAILED(result); ++i) {
      result = CleanPage(argv[i], round == 0 ? folder : NULL, &seconds);
      if (REC_FAILED(result)) fprintf(stderr, "%s: 0x%x\n", argv[i], (unsigned)result);
    }
  }
  kRecQuit();
  printf("%.3f processor seconds for %d pages\n", seconds, rounds * (argc - 3));
  return REC_FAILED(result);
}
