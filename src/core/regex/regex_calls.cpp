// The RE_* calls. They have a frame of their own, apart from that of the kRec* calls and usable without kRecInit.
#include <velmora/regex.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "core/regex/pattern.h"
#include "support/format.h"
#include "support/function_ref.h"
#include "support/memory.h"

namespace velmora {
namespace {

// What the host has set up, and the patterns that it holds.
struct Engine {
  // Guards the three members below. It is not recursive, so a thread must let go of one
  // LockedEngine before it makes another.
  std::mutex mutex;
  REE_CALLBACKS callbacks{};
  RegexSyntax letters;
  // Owns each pattern, with the pattern's address as its handle. A handle from the host is looked
  // up here before it is used as a pointer.
  std::unordered_map<REE_HPATTERN, std::unique_ptr<CPattern>> patterns;
};

// Holds the engine's lock for as long as it lives. The engine is never destroyed, since a host may release patterns
// from its own static destructors.
class LockedEngine {
 public:
  Engine* operator->() const { return &Instance(); }

 private:
  static Engine& Instance() {
    static Engine* const engine = new Engine;
    return *engine;
  }

  std::lock_guard<std::mutex> lock_{Instance().mutex};
};

// Read and exchanged without the engine's lock, and usable before RE_Init.
constinit std::atomic<unsigned> option_word{0};
constinit thread_local REE_RETCODE last_error = REE_OK;

REE_CALLBACKS Callbacks() { return LockedEngine()->callbacks; }

// Drops the letter sets of the previous setup too. The patterns stay, and their handles with them.
void Install(const REE_CALLBACKS& callbacks) {
  const LockedEngine engine;
  engine->letters = {};
  engine->callbacks = callbacks;
}

// Runs the body of a call, once the engine is known to be ready, and turns what it throws into the last error.
REE_RETCODE RegexCall(const char* function, FunctionRef<REE_RETCODE(const REE_CALLBACKS&)> body) {
  // A copy, so that the lock is free again while the body and the host's callbacks run. Both may
  // need it: the body through Install or FindPattern, a callback through an RE_* call.
  const REE_CALLBACKS callbacks = Callbacks();
  const auto fail = [&](int level, REE_RETCODE code, const char* message) {
    if (callbacks.log) callbacks.log(level, code, message);
    return last_error = code;
  };
  try {
    if (callbacks.log) callbacks.log(REE_LOG_TRACE, REE_OK, Format("Function %s entered", function).c_str());
    last_error = REE_OK;
    // The fold callback stands for the whole setup: RE_Init refuses a set without it, and RE_Close
    // clears it.
    if (!callbacks.fold) return fail(REE_LOG_INTERNAL_ERROR, REE_NOT_INITIALIZED, "NULL callback function pointer!\n");
    const REE_RETCODE result = body(callbacks);
    // A match that fails is an answer; every other code but success is an error of the call.
    if (result != REE_OK && result != REE_MATCH && result != REE_NOMATCH) last_error = result;
    return result;
  } catch (const RegexError& error) {
    return fail(REE_LOG_PATTERN_ERROR, error.code, error.message.c_str());
  } catch (...) {
    return fail(REE_LOG_INTERNAL_ERROR, REE_INTERNAL_ERROR, "unexpected exception");
  }
}

// Null unless the handle is that of a live pattern.
CPattern* FindPattern(REE_HPATTERN handle) {
  // The lock covers the lookup alone. The pointer stays good until RE_DeletePattern erases the
  // entry.
  const LockedEngine engine;
  const auto found = engine->patterns.find(handle);
  return found == engine->patterns.end() ? nullptr : found->second.get();
}

REE_RETCODE SetLetters(const char* function, std::u16string RegexSyntax::*set, const WCHAR* characters) {
  if (!characters) return REE_NULL_ARGUMENT;
  return RegexCall(function, [&](const REE_CALLBACKS&) {
    // Patterns that are already compiled keep the letters they were built with, since
    // HostRegexSyntax copies the sets when RE_NewPattern runs.
    LockedEngine()->letters.*set = characters;
    return REE_OK;
  });
}

// Marks the library's own callbacks.
void ReservedCallback() {}

}  // namespace

RegexSyntax HostRegexSyntax(bool exact_match) {
  RegexSyntax syntax = LockedEngine()->letters;
  syntax.exact_match = exact_match;
  return syntax;
}

void StartRegularExpressions() {
  if (!Callbacks().fold) Install({.callback1 = ReservedCallback, .callback2 = ReservedCallback, .fold = FoldCase});
}

void StopRegularExpressions() {
  // The marker's address tells the library's own set from a host's, which stays in place.
  if (Callbacks().callback1 == ReservedCallback) Install({});
}

}  // namespace velmora

using namespace velmora;

REE_RETCODE RE_Init(const REE_CALLBACKS* callbacks) {
  if (!callbacks) return REE_NULL_ARGUMENT;
  if (!callbacks->callback1 || !callbacks->callback2 || !callbacks->fold) return REE_INVALID_ARGUMENT;
  // Stored ahead of RegexCall, which could otherwise find no fold callback and fail. Install in
  // the body then stores the set again and clears the letters.
  LockedEngine()->callbacks = *callbacks;
  return RegexCall(__func__, [](const REE_CALLBACKS& installed) {
    Install(installed);
    return REE_OK;
  });
}

REE_RETCODE RE_Close() {
  return RegexCall(__func__, [](const REE_CALLBACKS&) {
    // With the fold callback gone, a second RE_Close returns REE_NOT_INITIALIZED.
    Install({});
    return REE_OK;
  });
}

REE_RETCODE RE_GetLastError() { return last_error; }

REE_RETCODE RE_SetLowercaseChars(const WCHAR* characters) {
  return SetLetters(__func__, &RegexSyntax::lowercase, characters);
}

REE_RETCODE RE_SetUppercaseChars(const WCHAR* characters) {
  return SetLetters(__func__, &RegexSyntax::uppercase, characters);
}

// Returns the options that were set before. Exact match is read when a pattern is made, ignore
// case at each match, so a change of the latter also affects existing patterns.
unsigned RE_SetOptions(unsigned options) { return option_word.exchange(options); }

REE_HPATTERN RE_NewPattern(const WCHAR* expression) {
  if (!expression) {
    last_error = REE_NULL_ARGUMENT;
    return nullptr;
  }
  REE_HPATTERN result = nullptr;
  RegexCall(__func__, [&](const REE_CALLBACKS& callbacks) {
    const unsigned options = option_word;
    auto pattern = std::make_unique<CPattern>(expression, HostRegexSyntax(options & REE_EXACT_MATCH));
    // The listing is an argument to %s, so that a percent sign from the pattern is not read as a
    // format.
    if (callbacks.dump) callbacks.dump("%s", DumpRegex(pattern->Automaton(), options).c_str());
    // Taken before the move below, which leaves the local pointer null.
    const auto handle = reinterpret_cast<REE_HPATTERN>(pattern.get());
    LockedEngine()->patterns.emplace(handle, std::move(pattern));
    result = handle;
    return REE_OK;
  });
  return result;
}

REE_RETCODE RE_DeletePattern(REE_HPATTERN pattern) {
  return RegexCall(__func__, [&](const REE_CALLBACKS&) {
    // A null handle counts as deleted; one that is not in the map gives REE_NULL_ARGUMENT.
    return !pattern || LockedEngine()->patterns.erase(pattern) != 0 ? REE_OK : REE_NULL_ARGUMENT;
  });
}

REE_RETCODE RE_Match(REE_HPATTERN pattern, const WCHAR* text) {
  return RegexCall(__func__, [&](const REE_CALLBACKS& callbacks) {
    CPattern* const live = FindPattern(pattern);
    if (!live || !text) return REE_NULL_ARGUMENT;
    return live->Match(text, option_word & REE_IGNORE_CASE ? callbacks.fold : nullptr) ? REE_MATCH : REE_NOMATCH;
  });
}

WCHAR* RE_Replace(REE_HPATTERN pattern, const WCHAR* replacement_template) {
  const CPattern* const live = FindPattern(pattern);
  if (!live || !replacement_template) {
    last_error = REE_NULL_ARGUMENT;
    return nullptr;
  }
  WCHAR* replacement = nullptr;
  RegexCall(__func__, [&](const REE_CALLBACKS&) {
    // Set here because RegexCall takes REE_NOMATCH for an answer and would leave the last error at
    // REE_OK.
    if (!live->IsMatched()) return last_error = REE_NOMATCH;
    replacement = TextForCaller(live->Replace(replacement_template));
    if (!replacement) throw std::bad_alloc();
    return REE_OK;
  });
  return replacement;
}

REE_RETCODE RE_FreeReplacement(WCHAR* replacement) {
  return RegexCall(__func__, [&](const REE_CALLBACKS&) {
    D_RmFree(replacement);
    return REE_OK;
  });
}

REE_RETCODE RE_GetParenTokenData(REE_HPATTERN pattern, unsigned group, REE_PARENTOKENDATA* data) {
  return RegexCall(__func__, [&](const REE_CALLBACKS&) {
    const CPattern* const live = FindPattern(pattern);
    if (!live || !data) return REE_NULL_ARGUMENT;
    if (group == 0) return REE_INVALID_ARGUMENT;
    if (!live->IsMatched()) return last_error = REE_NOMATCH;
    // Reported as start and length: a span from 3 to 7 gives 3 and 4. A group beyond the last is
    // no error and gives an empty span.
    const RegexSpan span = live->GroupSpan(group);
    *data = {static_cast<int64_t>(span.start), static_cast<int64_t>(span.end - span.start)};
    return REE_OK;
  });
}
