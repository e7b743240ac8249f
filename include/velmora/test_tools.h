/* The developer's test tools: a command shell and a regression page runner over the library, for a console host.
   They report through a callback, print their tables on the standard output, and end the process with exit code 2
   on a fatal event or a time-out. They start a thread of their own that is never joined, so a host runs them in a
   process of their own and never unloads the library after using them. */
#ifndef VELMORA_TEST_TOOLS_H
#define VELMORA_TEST_TOOLS_H

#include <velmora/types.h>

VELMORA_BEGIN_DECLS

/* Receives every outcome: 0 for success (with the value text of getsts, firststs and nextsts), -1 for a message of
   the log, and the other codes of docs/test-tools.md. Its answer is handed back where a command returns one. */
typedef int (*TEST_REPORT_CB)(int code, const char* text);

/* Starts the library for a test run; `options` is an option line of name=value words and configuration files.
   0, or 0x103 when the library did not start. */
int StartupWystV2(void* context, const char* options, TEST_REPORT_CB callback);
/* Runs one shell command: quit, source, image, recognize, sts (or $), defaultsts, options, getsts, getinfo, firststs,
   nextsts, writests, readsts, or a prefix of one. 0 or the callback's answer; 1 when a threshold file failed, 3 when
   memory ran out, 5 for an unknown command or a bad argument, or the failing step's result. */
int ExecuteWystCommand(const char* command, const char* argument);

/* The runner. Null or empty texts keep the tunable's value. */
void dtk_init_pages(const char* e, const char* o, const char* l, const char* options);
void dtk_run_onepage(const char* file, const char* p, const char* t, const char* z);
void dtk_finish_pages(void);
int dtk_quit_pages(void);
void dtk_quit_and_exit(void);
void print_times_tree(int sid);
void reset_times_tree(int sid);

/* UNLV zone files. The save writes the OCR zones, or the user zones when there are none; true when it wrote the file
   or had no name. The read makes the file's zones the page's user zones; true when it did. */
INTBOOL save_UNLV_zones(const char* path, HPAGE page, INTBOOL binary_coordinates, INTBOOL append);
INTBOOL read_UNLV_zones(const char* path, HPAGE page);

/* The test user zone, which the OCR test puts first on the page, and the area of interest of the debug display. */
typedef struct TEST_BOX {
  int16_t left, top, right, bottom;
} TEST_BOX;
void set_wysttest_user_zone(TEST_BOX box);
void set_wysttest_area_of_interest(TEST_BOX box);
INTBOOL is_inside_area_of_interest(int x, int y);

VELMORA_END_DECLS

#endif
