/* A small host of the library: images in, a document out. */
#define _POSIX_C_SOURCE 200809L

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <velmora/velmora.h>

/* Turns the images named on the command line into one document with a single batch call, using one
   settings collection throughout. main starts the library, run turns the options into settings,
   and read_images runs the batch, after which main shuts the library down whatever the outcome.
   The document is built in a temporary folder and delivered only if no page failed. The exit
   status tells a failed run (EXIT_FAILURE) from a bad command line (kUsageError). */
enum { kSettings = 0, kUsageError = 2, kLongestPath = 4096 };

static const char kUsage[] =
    "usage: velmora-ocr [-l LANGUAGE] [-o FILE] [-f text|csv|alto|hocr|xml|pdf] IMAGE...\n"
    "Reads every page of the images.\n"
    "  -l LANGUAGE  a name or code, such as German, de or deu; may be repeated (default: English)\n"
    "  -o FILE      write to FILE instead of standard output\n"
    "  -f FORMAT    the kind of document (default: text); pdf is the images made searchable\n";

static const struct {
  const char* name;
  DTXTOUTPUTFORMATS format;
} kFormats[] = {{"text", DTXT_TXTS}, {"csv", DTXT_TXTCSV},   {"alto", DTXT_ALTO},
                {"hocr", DTXT_HOCR}, {"xml", DTXT_XMLCOORD}, {"pdf", DTXT_PDFIOT}};

/* Returns EXIT_FAILURE so that a caller can report and set its status in one expression; run drops
   that value in favour of kUsageError. The text starts out empty, so it can be printed even if the
   lookup writes nothing. */
static int complain(const char* subject, RECERR code) {
  char text[256] = "";
  int size = sizeof text;
  kRecGetErrorUITextU8(code, 0, NULL, text, &size);
  fprintf(stderr, "velmora-ocr: %s: %s\n", subject, text);
  return EXIT_FAILURE;
}

static RECERR choose_format(const char* name) {
  for (size_t i = 0; i < sizeof kFormats / sizeof *kFormats; ++i) {
    if (strcmp(name, kFormats[i].name) == 0) return kRecSetDTXTFormat(kSettings, kFormats[i].format);
  }
  return API_PARAMETER_ERR;
}

/* The static action makes the first call replace the selection and later ones extend it: "-l de -l
   fr" passes SET_LANG, then ADD_LANG. */
static RECERR choose_language(const char* name) {
  static MANAGE_LANG action = SET_LANG;
  LANGUAGES language;
  RECERR result = kRecFindLanguageU8(name, &language);
  if (!REC_FAILED(result)) result = kRecManageLanguages(kSettings, action, language);
  action = ADD_LANG;
  return result;
}

/* Counts its own calls through the context pointer; read_images later takes a count above 0 to
   mean that a progress line needs erasing. */
static INTBOOL show_progress(INTBOOL more, void* pages, const char** new_file) {
  (void)more, (void)new_file;
  fprintf(stderr, "page %d\r", ++*(int*)pages);
  return 1;
}

/* Returns whether any page failed. A page loaded only in part, from a damaged file, counts as failed: the document
   would pass for one of the whole page. */
static int report_failed_pages(void) {
  RPPERRORS* trouble = NULL;
  int failed = 0;
  for (kRecGetRPPErrorList(&trouble); trouble; trouble = trouble->next) {
    char file[kLongestPath];
    size_t length = 0;
    if (!REC_FAILED(trouble->code) && trouble->code != IMF_PARTIAL_WARN) continue;
    /* Each unit may take 4 bytes, and one more is kept for the terminator: the last pass starts at
       length 4091 at most, so the 0 lands at 4095 or before. A unit that does not convert is left
       out. */
    for (const WCHAR* unit = trouble->file; *unit && length + 4 < sizeof file; ++unit) {
      size_t size = 4;
      if (kRecConvertUnicode2CodePage(kSettings, *unit, (unsigned char*)file + length, &size) == REC_OK) length += size;
    }
    file[length] = 0;
    failed = complain(file, trouble->code);
  }
  return failed;
}

static int print_file(const char* path) {
  char buffer[BUFSIZ];
  FILE* file = fopen(path, "rb");
  if (!file) return -1;
  for (size_t size; (size = fread(buffer, 1, sizeof buffer, file)) > 0;) fwrite(buffer, 1, size, stdout);
  fclose(file);
  return fflush(stdout);
}

/* The text writers append, so the document is made in a fresh folder and then put in its place. */
static int read_images(char** images, const char* output) {
  char folder[kLongestPath], document[kLongestPath + 16];
  int status = EXIT_SUCCESS, pages = 0;
  const char* temporary = getenv("TMPDIR");
  if (output) {
    /* A folder beside the output keeps the later rename within one file system, which rename
       requires. */
    snprintf(folder, sizeof folder, "%s.XXXXXX", output);
  } else {
    snprintf(folder, sizeof folder, "%s/velmora-XXXXXX", temporary ? temporary : "/tmp");
  }
  if (!mkdtemp(folder)) return complain(output ? output : folder, FILE_CREATE_ERR);
  /* mkdtemp fills in the X's in place, so this path can only be formed afterwards. */
  snprintf(document, sizeof document, "%s/document", folder);

  for (char** image = images; *image; ++image) {
    if (access(*image, F_OK) != 0) status = complain(*image, FILE_NOTFOUND_ERR);
  }
  /* The list needs a null end, which the tail of argv already has. */
  const RECERR result = kRecProcessPagesExU8(kSettings, document, (const char* const*)images,
                                             isatty(STDERR_FILENO) ? show_progress : NULL, &pages, NULL);
  if (pages) fputs("\033[K", stderr);
  if (report_failed_pages()) status = EXIT_FAILURE;
  /* Speaks up only if nothing was reported before, so one trouble does not give two messages. */
  if (REC_FAILED(result) && status == EXIT_SUCCESS) status = complain(images[0], result);

  /* A failed run leaves no document: one that lacks pages, or holds blank ones, would pass for the whole. */
  if (status == EXIT_SUCCESS && access(document, F_OK) == 0 &&
      (output ? rename(document, output) : print_file(document)) != 0) {
    status = complain(output ? output : "standard output", FILE_WRITE_ERR);
  }
  /* rmdir takes only an empty folder, so the document goes first; after a successful rename there
     is nothing left to remove. */
  remove(document);
  rmdir(folder);
  return status;
}

static int run(int argc, char** argv) {
  const char* output = NULL;
  kRecSetCodePageU8(kSettings, "UTF-8");
  for (int option; (option = getopt(argc, argv, "l:o:f:")) != -1;) {
    RECERR result = REC_OK;
    if (option == '?') return fputs(kUsage, stderr), kUsageError;
    if (option == 'o') output = optarg;
    if (option == 'l') result = choose_language(optarg);
    if (option == 'f') result = choose_format(optarg);
    if (REC_FAILED(result)) return complain(optarg, result), kUsageError;
  }
  if (optind == argc) return fputs(kUsage, stderr), kUsageError;
  return read_images(argv + optind, output);
}

int main(int argc, char** argv) {
  /* Answered before the library starts, so help works even where starting fails. */
  if (argc > 1 && strcmp(argv[1], "--help") == 0) return fputs(kUsage, stdout) < 0;
  const RECERR started = kRecInitU8(NULL, NULL);
  if (REC_FAILED(started)) return complain("the library did not start", started);
  const int status = run(argc, argv);
  kRecQuit();
  return status;
}
