// The exception of the voting layer. It is a class of its own, so that a catch can tell it from a thrown RECERR; the
// vote entry points turn it into a RECERR with VoteErr2RecErr.
#pragma once

#include <velmora/types.h>

#include <cstdint>

namespace velmora {

enum VoteErrCode : uint32_t {
  VOTE_OK = 0,
  VOTE_FILEHEADER_INVALID = 256,
  VOTE_FILEWRITE = 257,
  VOTE_FILEREAD = 258,
  VOTE_FILE_BADOBJSTRUCT = 259,
  VOTE_ARRAYINDEX_INVALID = 288,
  VOTE_NOTENOUGH_MEM = 289,
  VOTE_POINTER_INVALID = 291,
  VOTE_EMPTY_ARRAY = 292,
  VOTE_TYPEOVERFLOW = 320,
  VOTE_FUNCTION_ERR = 352,
  VOTE_OVERLAPPED_AGENT_OBJS = 353,
  VOTE_BAD_PARAMETERS = 354,
};

struct voteerr {
  uint32_t code = VOTE_OK;
};

[[noreturn]] void ThrowVoteErr(VoteErrCode code);

// The RECERR for a voteerr code; every code but 0 is logged by its name.
RECERR VoteErr2RecErr(uint32_t code);

// Converts the exception in flight, from inside a catch block, into a result code and writes the error line of the
// place that caught it; with codeInLine every line ends with the code, else only that of a RECERR.
RECERR VoteExceptionCode(const char* place, bool codeInLine);

// The name that VoteErr2RecErr logs.
const char* VoteErrName(uint32_t code);

}  // namespace velmora
