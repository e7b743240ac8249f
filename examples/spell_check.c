/* A small host of the spell service.
     velmora-spell < WORDS             one word a line, optionally followed by the word it should be; prints each
                                       word, "+" or "-" for accepted or not, and, for a word that is not accepted,
                                       "found" or "missed" for whether its expected word is among the suggestions
     velmora-spell --round-trip FOLDER writes a multi-dictionary file of a few words by hand, loads it, saves it again
                                       and loads the copy, and checks that both give back the words put in */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <velmora/velmora.h>

enum { kLongestLine = 256, kLongestPath = 4096, kSuggestionSize = 64 };

static int complain(const char* subject, RECERR code) {
  fprintf(stderr, "velmora-spell: %s: 0x%x\n", subject, (unsigned)code);
  return EXIT_FAILURE;
}

/* UTF-8 to UTF-16 and back, for the characters of the first plane. */
static void to_utf16(const char* text, WCHAR* out, size_t size) {
  const unsigned char* at = (const unsigned char*)text;
  size_t n = 0;
  while (*at && n + 1 < size) {
    unsigned unit = *at++;
    if (unit >= 0xE0 && at[0] && at[1]) {
      unit = (unit & 0x0F) << 12 | (at[0] & 0x3Fu) << 6 | (at[1] & 0x3Fu);
      at += 2;
    } else if (unit >= 0xC0 && at[0]) {
      unit = (unit & 0x1F) << 6 | (at[0] & 0x3Fu);
      at += 1;
    }
    out[n++] = (WCHAR)unit;
  }
  out[n] = 0;
}

static void to_utf8(const WCHAR* text, char* out, size_t size) {
  size_t n = 0;
  for (; *text && n + 4 < size; ++text) {
    const unsigned unit = *text;
    if (unit < 0x80) {
      out[n++] = (char)unit;
    } else if (unit < 0x800) {
      out[n++] = (char)(0xC0 | unit >> 6);
      out[n++] = (char)(0x80 | (unit & 0x3F));
    } else {
      out[n++] = (char)(0xE0 | unit >> 12);
      out[n++] = (char)(0x80 | (unit >> 6 & 0x3F));
      out[n++] = (char)(0x80 | (unit & 0x3F));
    }
  }
  out[n] = 0;
}

/* Whether `expected` is among the suggestions for the word. */
static int suggests(HCHK handle, const WCHAR* word, const char* expected) {
  WCHAR suggestion[kSuggestionSize];
  char text[4 * kSuggestionSize];
  for (RECERR result = ChkSuggestFirst(handle, word, suggestion, kSuggestionSize); result == REC_OK;
       result = ChkSuggestNext(handle, suggestion, kSuggestionSize)) {
    to_utf8(suggestion, text, sizeof text);
    if (strcmp(text, expected) == 0) return 1;
  }
  return 0;
}

static int check_words(void) {
  LANG_ENA english = {0};
  english[LANG_ENG] = 1;
  HCHK handle = NULL;
  const RECERR added = ChkAddEnabledLangDicts(english, &handle);
  if (REC_FAILED(added)) return complain("the English dictionaries", added);
  if (ChkIsEmptyDictSet(handle)) {
    ChkFreeCheckHandle(handle);
    return complain("no English dictionary is installed", CHK_NOTFOUND_ERR);
  }
  char line[kLongestLine];
  int status = EXIT_SUCCESS;
  while (fgets(line, sizeof line, stdin)) {
    char* word = strtok(line, " \t\r\n");
    if (!word) continue;
    const char* expected = strtok(NULL, " \t\r\n");
    WCHAR unicode[kLongestLine];
    to_utf16(word, unicode, kLongestLine);
    int verdict = 0;
    const RECERR checked = ChkLangWord(handle, LANG_ENG, unicode, &verdict, NULL);
    if (REC_FAILED(checked)) {
      status = complain(word, checked);
      break;
    }
    const int accepted = verdict >= CHK_VERDICT_ACCEPTED;
    printf("%s %c", word, accepted ? '+' : '-');
    if (!accepted && expected) printf(" %s", suggests(handle, unicode, expected) ? "found" : "missed");
    putchar('\n');
  }
  ChkFreeCheckHandle(handle);
  return status;
}

/* ---- The multi-dictionary round trip ---- */

static const char* const kWords[] = {"bee", "been", "beer", "cat", "catalog", "cater", "dog", "door", "é", "zebra"};
enum { kWordCount = sizeof kWords / sizeof *kWords, kMostNodes = 256, kMostWords = 64 };

typedef struct Nodes {
  uint16_t words[2 * kMostNodes]; /* head and link of each node */
  int count;
} Nodes;

/* Lays out the sibling list of the words[lo, hi) that share their first `depth` characters, then the children of
   each sibling after it, so that every link points forward. */
static void place_list(Nodes* nodes, WCHAR words[][kLongestLine], int lo, int hi, int depth) {
  while (lo < hi && words[lo][depth] == 0) ++lo; /* the words that end at the parent */
  const int first = nodes->count;
  int siblings = 0;
  for (int i = lo; i < hi; ++i) siblings += i == lo || words[i][depth] != words[i - 1][depth];
  nodes->count += siblings;
  int node = first;
  for (int i = lo; i < hi; ++node) {
    int end = i;
    while (end < hi && words[end][depth] == words[i][depth]) ++end;
    uint16_t head = words[i][depth];
    if (words[i][depth + 1] == 0) head |= 0x8000; /* a word ends here */
    if (node == first + siblings - 1) head |= 0x4000;
    nodes->words[2 * node] = head;
    const int start = nodes->count;
    place_list(nodes, words, i, end, depth + 1);
    nodes->words[2 * node + 1] = (uint16_t)(nodes->count > start ? start - node : 0);
    i = end;
  }
}

static int compare_words(const void* a, const void* b) {
  const WCHAR* x = a;
  const WCHAR* y = b;
  while (*x && *x == *y) ++x, ++y;
  return (int)*x - (int)*y;
}

typedef struct Collected {
  WCHAR words[kMostWords][kLongestLine];
  int count;
} Collected;

static int collect(WCHAR* word, void* context) {
  Collected* collected = context;
  if (collected->count == kMostWords) return -1;
  size_t n = 0;
  for (; word[n] && n + 1 < kLongestLine; ++n) collected->words[collected->count][n] = word[n];
  collected->words[collected->count++][n] = 0;
  return 0;
}

static int write_dictionary(const char* path, WCHAR words[][kLongestLine]) {
  static Nodes nodes;
  nodes.count = 1;
  nodes.words[0] = 0x4000; /* the root, alone on its level */
  place_list(&nodes, words, 0, kWordCount, 0);
  nodes.words[1] = 1;
  _tagDMD_Header header = {{'D', 'M', 'D'}, 1, 0, "English", "words put in by hand"};
  _tagDMD_SectHeader section = {DMDSECT_MAIN, (uint32_t)(4 * nodes.count), 0, 14, 16, 0, {0}, "main"};
  FILE* file = fopen(path, "wb");
  if (!file) return 0;
  const int written = fwrite(&header, sizeof header, 1, file) == 1 && fwrite(&section, sizeof section, 1, file) == 1 &&
                      fwrite(nodes.words, 4, (size_t)nodes.count, file) == (size_t)nodes.count;
  return fclose(file) == 0 && written;
}

/* Loads the file and tells whether it holds exactly the words. */
static RECERR load_and_compare(const char* path, WCHAR words[][kLongestLine], _tagMDMD_Index* index, int* same) {
  static Collected collected;
  collected.count = 0;
  RECERR result = DMD_LoadMDMD(path, index);
  if (!REC_FAILED(result)) result = DMD_EnumerateDict(index, collect, &collected);
  if (REC_FAILED(result)) return result;
  qsort(collected.words, (size_t)collected.count, sizeof collected.words[0], compare_words);
  *same = collected.count == kWordCount;
  for (int i = 0; *same && i < kWordCount; ++i) *same = compare_words(collected.words[i], words[i]) == 0;
  return REC_OK;
}

static int round_trip(const char* folder) {
  static WCHAR words[kWordCount][kLongestLine];
  for (int i = 0; i < kWordCount; ++i) to_utf16(kWords[i], words[i], kLongestLine);
  qsort(words, kWordCount, sizeof words[0], compare_words);
  char original[kLongestPath], copy[kLongestPath];
  snprintf(original, sizeof original, "%s/words.dmd", folder);
  snprintf(copy, sizeof copy, "%s/copy.dmd", folder);
  if (!write_dictionary(original, words)) return complain(original, FILE_WRITE_ERR);
  _tagMDMD_Index index;
  DMD_InitMDMD(&index);
  int same = 0;
  RECERR result = load_and_compare(original, words, &index, &same);
  if (!REC_FAILED(result) && same) result = DMD_SaveMDMD(&index, copy);
  DMD_ReleaseMDMD(&index);
  if (!REC_FAILED(result) && same) result = load_and_compare(copy, words, &index, &same);
  DMD_ReleaseMDMD(&index);
  if (REC_FAILED(result)) return complain("the multi-dictionary", result);
  if (!same) return complain("the multi-dictionary gave back other words", CHK_SPELLER_ERR);
  printf("%d words saved, loaded and enumerated\n", kWordCount);
  return EXIT_SUCCESS;
}

int main(int argc, char** argv) {
  const RECERR started = kRecInitU8(NULL, NULL);
  if (REC_FAILED(started)) return complain("the library did not start", started);
  const int status = argc == 3 && strcmp(argv[1], "--round-trip") == 0 ? round_trip(argv[2]) : check_words();
  kRecQuit();
  return status;
}
