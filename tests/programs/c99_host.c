/* Starts and stops the library three times, by levels and in full, then explains an error. */
#include <stdio.h>
#include <velmora/velmora.h>

static int StartAndStop(void) {
  int level;
  for (level = INIT_SETTINGS; level <= INIT_IMAGE_FILES; ++level) {
    if (kRecInitPart(level) != REC_OK) return 0;
  }
  if (kRecInitU8("Company", "Product") != REC_OK) return 0;
  /* Quits until the count is zero, however many of the starts above were counted. */
  while (kRecGetInitCount() > 0) {
    if (kRecQuit() != REC_OK) return 0;
  }
  /* The order matters: the last quit finds nothing left to stop and must return the warning, not
     REC_OK. */
  return kRecInitU8(NULL, NULL) == REC_OK && kRecQuit() == REC_OK && kRecQuit() == API_INIT_WARN;
}

int main(void) {
  char info[64], text[128];
  int size = sizeof text, extended, round;
  const char* name;
  RECERR code;

  for (round = 0; round < 3; ++round) {
    if (!StartAndStop()) return 1;
  }
  kRecInitU8("Company", "Pro/duct");
  /* Comes before the two lookups, which need the code, extended value and info that it fetches. */
  code = kRecGetLastErrorU8(&extended, info, sizeof info);
  kRecGetErrorInfo(code, &name);
  kRecGetErrorUITextU8(code, extended, info, text, &size);
  printf("%s: %s\n", name, text);
  return 0;
}
