/* Loads every page of an image file through the library and writes each as a black-and-white BMP, for scripts that
   judge the decoded pages with other programs.
     load_pages FILE FOLDER [SETTING=NUMBER ...]
   writes FOLDER/1.bmp, FOLDER/2.bmp, ... and prints the page count; each SETTING is an integer setting given its value
   first, such as Kernel.Img.Min.Pix.X=1 for pages narrower than the default limit.
   A page that does not load stops the run: its error's name and text go to the standard error, and the exit code is
   1. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <velmora/velmora.h>

static int Explain(const char* what, RECERR code) {
  char info[256], text[256];
  int size = sizeof text, extended;
  const char* name = "";
  kRecGetLastErrorU8(&extended, info, sizeof info);
  kRecGetErrorInfo(code, &name);
  kRecGetErrorUITextU8(code, extended, info, text, &size);
  fprintf(stderr, "%s: %08X %s: %s\n", what, (unsigned)code, name, text);
  return 1;
}

static int SavePages(const char* file, const char* folder) {
  HIMGFILE handle = NULL;
  int pages = 0, page;
  RECERR code = kRecOpenImgFileU8(file, &handle, IMGF_READ, FF_TIFNO);
  if (REC_FAILED(code)) return Explain("open", code);
  code = kRecGetImgFilePageCount(handle, &pages);
  kRecCloseImgFile(handle);
  if (REC_FAILED(code)) return Explain("page count", code);
  for (page = 0; page < pages; ++page) {
    char name[4096], where[32];
    HPAGE loaded = NULL;
    snprintf(where, sizeof where, "page %d", page + 1);
    code = kRecLoadImgFU8(0, file, &loaded, page);
    if (REC_FAILED(code)) return Explain(where, code);
    snprintf(name, sizeof name, "%s/%d.bmp", folder, page + 1);
    code = kRecSaveImgFU8(0, name, FF_BMP_NO, loaded, II_CURRENT, 0);
    kRecFreeImg(loaded);
    if (REC_FAILED(code)) return Explain(where, code);
  }
  printf("%d\n", pages);
  return 0;
}

/* Sets NAME=NUMBER as an integer setting of the global collection. */
static int SetSetting(char* assignment) {
  char* equals = strchr(assignment, '=');
  RECERR code;
  if (equals == NULL) {
    fprintf(stderr, "not a setting: %s\n", assignment);
    return 0;
  }
  *equals = '\0';
  code = kRecSetIntSettingU8(0, assignment, atoi(equals + 1));
  if (REC_FAILED(code)) return !Explain(assignment, code);
  return 1;
}

int main(int argc, char** argv) {
  int failed, argument;
  if (argc < 3) {
    fprintf(stderr, "usage: load_pages FILE FOLDER [SETTING=NUMBER ...]\n");
    return 2;
  }
  if (kRecInitU8("Velmora", "load_pages") != REC_OK) return 2;
  for (argument = 3; argument < argc; ++argument) {
    if (!SetSetting(argv[argument])) {
      kRecQuit();
      return 2;
    }
  }
  failed = SavePages(argv[1], argv[2]);
  kRecQuit();
  return failed;
}
