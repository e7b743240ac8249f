/* The console host of the test tools.
 *
 *   velmora-test shell [OPTIONS]          reads commands from the standard input, one a line: the command word, then
 *                                         its argument; prints each report and ends with the last command's result
 *   velmora-test pages [-o OUTPUT] [-l LANGUAGES] [-O OPTIONS] FILE...
 *                                         runs every page of each file through the runner as one file set
 *
 * OPTIONS is an option line of name=value words and configuration files. */
#include <velmora/test_tools.h>

#include <stdio.h>
#include <string.h>

enum { LINE_LENGTH = 4096 };

static int Report(int code, const char* text) {
  if (code == 0) {
    if (text) printf("value: %s\n", text);
  } else if (code == -1) {
    printf("message: %s\n", text ? text : "");
  } else if (code != -2 && code != -3) {
    printf("report %x: %s\n", (unsigned)code, text ? text : "");
  }
  fflush(stdout);
  return code < 0 ? 0 : code;
}

static int RunShell(const char* options) {
  char line[LINE_LENGTH];
  int result = StartupWystV2(NULL, options, Report);
  if (result != 0) return result;
  while (fgets(line, sizeof line, stdin)) {
    char* command = line;
    char* argument;
    line[strcspn(line, "\r\n")] = 0;
    command += strspn(command, " \t");
    argument = command + strcspn(command, " \t");
    if (*argument) *argument++ = 0;
    argument += strspn(argument, " \t");
    result = ExecuteWystCommand(command, argument);
    printf("result %d\n", result);
    fflush(stdout);
    if (strcmp(command, "quit") == 0 || strcmp(command, "q") == 0) break;
  }
  return result;
}

static int RunPages(int count, char** arguments) {
  const char* output = NULL;
  const char* languages = NULL;
  const char* options = NULL;
  int i = 0;
  for (; i + 1 < count && arguments[i][0] == '-'; i += 2) {
    if (strcmp(arguments[i], "-o") == 0) {
      output = arguments[i + 1];
    } else if (strcmp(arguments[i], "-l") == 0) {
      languages = arguments[i + 1];
    } else if (strcmp(arguments[i], "-O") == 0) {
      options = arguments[i + 1];
    } else {
      break;
    }
  }
  dtk_init_pages(NULL, output, languages, options);
  for (; i < count; ++i) dtk_run_onepage(arguments[i], NULL, NULL, NULL);
  dtk_finish_pages();
  return dtk_quit_pages();
}

int main(int argc, char** argv) {
  if (argc >= 2 && strcmp(argv[1], "shell") == 0) return RunShell(argc > 2 ? argv[2] : NULL);
  if (argc >= 3 && strcmp(argv[1], "pages") == 0) return RunPages(argc - 2, argv + 2);
  fputs("usage: velmora-test shell [OPTIONS] | pages [-o OUTPUT] [-l LANGUAGES] [-O OPTIONS] FILE...\n", stderr);
  return 1;
}
