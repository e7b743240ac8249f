/* Preloaded into a process that reads with Tesseract's recogniser, this records every picture that the recogniser
 * hands its network, after scaling it to the network's height: its width, height, the scale it was given and a checksum
 * of its pixels (so that a picture shown twice shows as such), one line each, in the file that NETWORK_INPUTS names. It
 * stands between the recogniser and its own preparation of the network's input, which the recognition library calls
 * through its dynamic symbol; so it counts the same pictures in the library's engines as in the tesseract command,
 * whatever each does before. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <leptonica/allheaders.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>

/* The recogniser's picture handle is a class that holds nothing but the picture, and is returned as the picture. */
typedef struct {
  PIX* pix;
} Picture;

typedef Picture (*Preparation)(const void* data, const void* network, int min_width, void* randomizer, float* scale);

#define PREPARATION "_ZN9tesseract5Input17PrepareLSTMInputsERKNS_9ImageDataEPKNS_7NetworkEiPNS_5TRandEPf"

static Preparation real_preparation;
static FILE* inputs;
static pthread_once_t found = PTHREAD_ONCE_INIT;
static pthread_mutex_t writing = PTHREAD_MUTEX_INITIALIZER;

static void Find(void) {
  real_preparation = (Preparation)dlsym(RTLD_NEXT, PREPARATION);
  /* The library's engine modules load the recognition library with local symbols, out of RTLD_NEXT's reach. */
  if (!real_preparation)
    real_preparation = (Preparation)dlsym(dlopen("libtesseract.so.5", RTLD_LAZY | RTLD_NOLOAD), PREPARATION);
  const char* path = getenv("NETWORK_INPUTS");
  inputs = path ? fopen(path, "a") : NULL;
}

/* FNV-1a over the words of each row that hold the picture's pixels; the bits past its width in a row's last word are
 * left out, as nothing sets them. Kept within 52 bits, which a reader of the file may take as a floating number. */
static unsigned long long Checksum(PIX* pix) {
  const int width = pixGetWidth(pix), height = pixGetHeight(pix), depth = pixGetDepth(pix), words = pixGetWpl(pix);
  const long long bits = (long long)width * depth;
  const int whole_words = (int)(bits / 32), rest = (int)(bits % 32);
  const l_uint32* data = pixGetData(pix);
  unsigned long long hash = 1469598103934665603ull;
  for (int y = 0; y < height; ++y) {
    const l_uint32* row = data + (size_t)y * words;
    for (int x = 0; x < whole_words; ++x) hash = (hash ^ row[x]) * 1099511628211ull;
    if (rest) hash = (hash ^ (row[whole_words] & (0xffffffffu << (32 - rest)))) * 1099511628211ull;
  }
  return hash & ((1ull << 52) - 1);
}

Picture Prepare(const void* data, const void* network, int min_width, void* randomizer,
                float* scale) __asm__(PREPARATION);

Picture Prepare(const void* data, const void* network, int min_width, void* randomizer, float* scale) {
  pthread_once(&found, Find);
  if (!real_preparation) abort();
  const Picture picture = real_preparation(data, network, min_width, randomizer, scale);
  if (inputs && picture.pix) {
    pthread_mutex_lock(&writing);
    fprintf(inputs, "%d %d %.6f %llu\n", pixGetWidth(picture.pix), pixGetHeight(picture.pix), scale ? *scale : 0.0f,
            Checksum(picture.pix));
    fflush(inputs);
    pthread_mutex_unlock(&writing);
  }
  return picture;
}
