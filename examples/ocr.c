/* A small host of the library: images in, a document out. */
#include <stdio.h>

int main(void) {
  fputs("velmora-ocr: this build of Velmora cannot recognise text yet\n", stderr);
  return 1;
}
