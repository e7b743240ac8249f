/*
 * Turns whatever exception leaves a vote step into the RECERR that an entry point returns.
 * ThrowVoteErr raises a voteerr; VoteExceptionCode, called from a catch block, rethrows the
 * exception in flight, sorts it by type and passes a voteerr's code on to VoteErr2RecErr. One
 * table gives both the logged name and the result of a code.
 */
#include "vote/vote_error.h"

#include <new>

#include "support/log.h"

namespace velmora {

namespace {

struct VoteErrEntry {
  uint32_t code;
  const char* name;
  RECERR result;
};

// Several codes share a result, such as 288 and 291 with MEM_NULLPTR_ERR, so only the logged name
// tells them apart.
constexpr VoteErrEntry kVoteErrors[] = {
    {VOTE_FILEHEADER_INVALID, "VOTE_FILEHEADER_INVALID", FILE_READ_ERR},
    {VOTE_FILEWRITE, "VOTE_FILEWRITE", FILE_WRITE_ERR},
    {VOTE_FILEREAD, "VOTE_FILEREAD", FILE_EOF_ERR},
    {VOTE_FILE_BADOBJSTRUCT, "VOTE_FILE_BADOBJSTRUCT", FILE_FORMAT_ERR},
    {VOTE_ARRAYINDEX_INVALID, "VOTE_ARRAYINDEX_INVALID", MEM_NULLPTR_ERR},
    {VOTE_NOTENOUGH_MEM, "VOTE_NOTENOUGH_MEM", MEM_NOMEMORY_ERR},
    {VOTE_POINTER_INVALID, "VOTE_POINTER_INVALID", MEM_NULLPTR_ERR},
    {VOTE_EMPTY_ARRAY, "VOTE_EMPTY_ARRAY", API_INTERNAL_ERR},
    {VOTE_TYPEOVERFLOW, "VOTE_TYPEOVERFLOW", API_INTERNAL_ERR},
    {VOTE_FUNCTION_ERR, "VOTE_FUNCTION_ERR", API_INTERNAL_ERR},
    {VOTE_OVERLAPPED_AGENT_OBJS, "VOTE_OVERLAPPED_AGENT_OBJS", API_INTERNAL_ERR},
    {VOTE_BAD_PARAMETERS, "VOTE_BAD_PARAMETERS", API_INTERNAL_ERR},
};

constexpr RECERR kUnknownVoteErr = API_INTERNAL_ERR;
constexpr const char* kUnknownVoteErrName = "Vote: unknown voteerr!!";

}  // namespace

void ThrowVoteErr(VoteErrCode code) { throw voteerr{code}; }

RECERR VoteExceptionCode(const char* place, bool codeInLine) {
  const auto caught = [&](const char* kind, RECERR code) {
    if (codeInLine) {
      LogError(LogModule::kVote, "Vote: %s in %s (%x)", kind, place, code);
    } else {
      LogError(LogModule::kVote, "Vote: %s in %s", kind, place);
    }
    return code;
  };
  try {
    // Rethrows the exception being handled; outside a catch block this would end the program
    // through std::terminate.
    throw;
  } catch (RECERR code) {
    LogError(LogModule::kVote, "Vote: CatchRECERR in %s (%x)", place, code);
    return code;
  } catch (const voteerr& error) {
    // Without codeInLine the place is logged before the error's name. With it the name comes
    // first, because the line needs the converted code.
    if (!codeInLine) LogError(LogModule::kVote, "Vote: CatchVoteErr in %s", place);
    const RECERR code = VoteErr2RecErr(error.code);
    return codeInLine ? caught("CatchVoteErr", code) : code;
  } catch (const std::bad_alloc&) {
    return caught("CatchAll", MEM_NOMEMORY_ERR);
  } catch (...) {
    return caught("CatchAll", API_EXCEPTION_ERR);
  }
}

const char* VoteErrName(uint32_t code) {
  for (const VoteErrEntry& entry : kVoteErrors)
    if (entry.code == code) return entry.name;
  return code == VOTE_OK ? "" : kUnknownVoteErrName;
}

RECERR VoteErr2RecErr(uint32_t code) {
  if (code == VOTE_OK) return REC_OK;
  LogError(LogModule::kVote, "%s", VoteErrName(code));
  for (const VoteErrEntry& entry : kVoteErrors)
    if (entry.code == code) return entry.result;
  return kUnknownVoteErr;
}

}  // namespace velmora
