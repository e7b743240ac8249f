/* Regular expressions over UTF-16 text; docs/regular-expressions.md has the pattern language.

   These calls have result codes and a per-thread last error of their own. kRecInit makes them ready; a host calls
   RE_Init only to use them without it, or to install its own callbacks. Until then they fail with REE_NOT_INITIALIZED.
   A pattern keeps its last match, so it belongs to one thread at a time. */
#ifndef VELMORA_REGEX_H
#define VELMORA_REGEX_H

#include <velmora/types.h>

VELMORA_BEGIN_DECLS

typedef enum tagREE_RETCODE VELMORA_INT_ENUM {
  REE_OK = 0,
  REE_MATCH = 1,
  REE_NOMATCH = 2,       /* also: the pattern holds no successful match */
  REE_NULL_ARGUMENT = 5, /* also: the handle is not a live pattern */
  REE_INVALID_ARGUMENT = 6,
  REE_INTERNAL_ERROR = 7, /* out of memory, for one */
  REE_EMPTY_PATTERN = 8,
  REE_NOT_INITIALIZED = 10,
  REE_EXCLUSIVE_SET_IN_SET = 11,
  REE_INVALID_RANGE = 12,
  REE_SET_IN_RANGE = 13,
  REE_UNBALANCED_PARENTHESIS = 15,
  REE_MISSING_BRACKET = 16,
  REE_MISSING_BRACE = 17,
  REE_INVALID_DIGIT = 18,
  REE_INVALID_UPPER_LIMIT = 19,
  REE_ESCAPE_AT_END = 20,
  REE_INVALID_HEX = 21,
  REE_EMPTY_ATOM_REPEATED = 23,
  REE_UNEXPECTED_CHARACTER = 24,
  REE_ILLEGAL_PATTERN = 25 /* also: nested too deeply, or too large */
} REE_RETCODE;

/* Bits of the option word. */
enum {
  REE_IGNORE_CASE = 1, /* read when a match runs */
  REE_EXACT_MATCH = 2  /* read when a pattern is compiled: the whole text must match */
};

/* Levels of the log callback. */
enum { REE_LOG_TRACE = 0, REE_LOG_PATTERN_ERROR = 2, REE_LOG_INTERNAL_ERROR = 3 };

typedef struct REE_CALLBACKS {
  /* Optional: receives each call's entry and each error. */
  void (*log)(int level, int code, const char* text);
  /* Reserved: they must not be null, and are never called. */
  void (*callback1)(void);
  void (*callback2)(void);
  /* Maps a character to the form in which REE_IGNORE_CASE compares it. */
  WCHAR (*fold)(WCHAR character);
  /* Optional, like printf: receives the automaton of each new pattern, in UTF-8. */
  void (*dump)(const char* format, ...);
} REE_CALLBACKS;

/* Where a group matched, in code units from the start of the text. */
typedef struct REE_PARENTOKENDATA {
  int64_t start;
  int64_t length;
} REE_PARENTOKENDATA;

typedef struct REE_PATTERNSTRUCT* REE_HPATTERN;

/* Copies the callbacks and resets the letter sets. REE_NULL_ARGUMENT, or REE_INVALID_ARGUMENT when a required callback
   is null. */
REE_RETCODE RE_Init(const REE_CALLBACKS* callbacks);

/* Forgets the callbacks and the letter sets. Patterns stay, and work again after the next RE_Init. */
REE_RETCODE RE_Close(void);

/* Why the calling thread's latest call failed; REE_OK when it did not. A call that returns a code does not record a
   refused argument here. */
REE_RETCODE RE_GetLastError(void);

/* Set the letters of \l and \L, or of \u and \U, for patterns compiled from now on. The text is copied. */
REE_RETCODE RE_SetLowercaseChars(const WCHAR* characters);
REE_RETCODE RE_SetUppercaseChars(const WCHAR* characters);

/* Sets the option word of the process and returns the previous one. */
unsigned RE_SetOptions(unsigned options);

/* Compiles a pattern, to be released with RE_DeletePattern. Null on failure; RE_GetLastError tells why. */
REE_HPATTERN RE_NewPattern(const WCHAR* expression);

/* Null is allowed. */
REE_RETCODE RE_DeletePattern(REE_HPATTERN pattern);

/* REE_MATCH or REE_NOMATCH. A match must begin before the text's first line feed. */
REE_RETCODE RE_Match(REE_HPATTERN pattern, const WCHAR* text);

/* The template with \1 to \9 replaced by the groups of the last match, to be released with RE_FreeReplacement. Null on
   failure, with REE_NOMATCH as the last error when the last match failed. */
WCHAR* RE_Replace(REE_HPATTERN pattern, const WCHAR* replacement_template);

/* Null is allowed. */
REE_RETCODE RE_FreeReplacement(WCHAR* replacement);

/* The span of a group (counted from 1) in the last match; zeros for one that does not exist or took no part.
   REE_INVALID_ARGUMENT for group 0, REE_NOMATCH when the last match failed. */
REE_RETCODE RE_GetParenTokenData(REE_HPATTERN pattern, unsigned group, REE_PARENTOKENDATA* data);

VELMORA_END_DECLS

#endif
