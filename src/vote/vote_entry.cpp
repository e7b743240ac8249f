// The entry points of the voting layer.
#include <memory>
#include <string>

#include "core/tunables/array_tunable.h"
#include "core/tunables/tunable.h"
#include "page/letters/letter_file.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "support/file.h"
#include "support/log.h"
#include "support/memory.h"
#include "support/settings/setting.h"
#include "vote/agents/agent_manager.h"
#include "vote/align/synch_manager.h"
#include "vote/align/vote_sync.h"
#include "vote/experts/expert_statics.h"
#include "vote/results/vote_result.h"
#include "vote/vote.h"
#include "vote/vote_error.h"
#include "vote/vote_steps.h"

namespace velmora {

namespace {

constexpr unsigned kPathCapacity = 1024;

INT_THRESHOLD pdmerge_mode("_pdmerge_mode", 301, nullptr,
                           "bits:SET_REJECTCHARS,CHG_WRONGCHARS,FULL_MERGE,WE_MERGE,WE_CHG_REJECTS,CHK_DIFF_WORDS,"
                           "CHK_ALL_DIFF_WORDS,CHK_ALL_LANGS,SURE_SPC");
CBoolSetting sts_PdfConverterMode("Kernel.OcrMgr.PDF.ConverterMode", 1, false);
INT_THRESHOLD tarnel_fontattrib_copy("_tarnel_fontattrib_copy", COPY_FA, nullptr, "bits:COPY_FA,MERGE_FA");
INT_THRESHOLD save_votes("_save_votes", 0);
ARRAY_THRESHOLD save_votes_path("_save_votes_path", "c:/temp/", kPathCapacity);

// The one manager that all votes share: initVote makes it, _VoteQuit deletes it, and it is null
// before and after. Superior() and PrepareAgents() dereference it, so they may run only once
// initVote has succeeded.
CVAgentManager* g_manager = nullptr;

// Plain concatenation, so the setting has to end with its separator: "c:/temp/" and
// "strongres.lcs" give "c:/temp/strongres.lcs".
std::string DumpName(const char* file) { return std::string(save_votes_path.c_str()) + file; }

// Writes a letter file for study, making its folder first; a dump that cannot be written is only logged.
void WriteDump(const CLetterCont& cont, const std::string& name) {
  // Only a forward slash separates the folder; a name without one makes no folder. MakeFolder's
  // result is ignored, as the write that follows reports its own failure.
  if (const size_t slash = name.find_last_of('/'); slash != std::string::npos) (void)MakeFolder(name.substr(0, slash));
  if (Failed(OcrWriteLcs(&cont, name))) LogError(LogModule::kVote, "Vote: cannot write %s", name.c_str());
}

void SaveContainer(const CLetterCont& cont, const char* file) { WriteDump(cont, DumpName(file)); }

// What one vote owns besides its results; released on every way out.
struct VoteLists {
  VoteLists() : words(kAdaptWordGrowStep) {}
  // Frees the word texts still in the list and the readings with their records. The texts were
  // allocated with D_RmAlloc, hence D_RmFree.
  ~VoteLists() {
    for (ADAPTWORD& entry : words) D_RmFree(entry.word);
    freeAlternRecords(records);
  }
  VoteLists(const VoteLists&) = delete;
  VoteLists& operator=(const VoteLists&) = delete;

  CVArray<ADAPTWORD> words;
  WordAlternRecords records;
};

CSuperior& Superior() { return *g_manager->GetSuperior(); }

void PrepareAgents() { g_manager->ResetAll(); }

bool Empty(const CLetterCont* cont) { return !cont || cont->Empty(); }

// From the result whose engine reads better fonts to the others.
void CopyFontsOfTwo(CVSynchManager& synchs, CVoteRes& strong, CVoteRes& weak) {
  // Without COPY_FA no attribute moves, even with MERGE_FA set: that bit is only looked at inside
  // the copy itself.
  if (!(tarnel_fontattrib_copy & COPY_FA)) return;
  // Either result can be the synchronisation's first, so the direction is worked out from GetA()
  // and not from the order of the arguments.
  CVoteSync* sync = synchs.getSynch(&strong, &weak, CVSynchManager::kHalfArea);
  // With which 1 the synchronisation's first result receives.
  const auto receive = [&](const CVoteRes& receiver) { copyFontAttributes(sync, sync->GetA() == &receiver ? 1 : 2); };
  // The first object's engine stands for the whole result. With Zelto on both sides, or on
  // neither, the strong result gives and the weak one receives.
  if (!strong.IsEmpty() && strong.GetObj(0).Module() == kEngineZelto) {
    receive(weak);
  } else if (!weak.IsEmpty() && weak.GetObj(0).Module() == kEngineZelto) {
    receive(strong);
  } else {
    receive(weak);
  }
}

void CopyFontsOfThree(CVSynchManager& synchs, CVoteRes* results[3]) {
  if (!(tarnel_fontattrib_copy & COPY_FA)) return;
  const auto engine = [&](int k) { return results[k]->IsEmpty() ? -1 : results[k]->GetObj(0).Module(); };
  const auto copy = [&](int from, int to) {
    CVoteSync* sync = synchs.getSynch(results[from], results[to], CVSynchManager::kHalfArea);
    copyFontAttributes(sync, sync->GetA() == results[to] ? 1 : 2);
  };
  int z = -1;
  for (int k = 0; k < 3 && z < 0; ++k)
    if (engine(k) == kEngineZelto) z = k;
  if (z < 0) {
    copy(0, 1);
    copy(0, 2);
    return;
  }
  int p = -1;
  for (int k = z == 0 ? 1 : 0; k < 3 && p < 0; ++k)
    if (k != z && engine(k) == kEngineSumbrak) p = k;
  // q is the Sumbrak result among the other two, or else the lowest index that is not z.
  const int q = p >= 0 ? p : (z == 0 ? 1 : 0);
  // This copy has to come first, since q may hand what it received on to the third result. With z
  // = 2 and Sumbrak at 1 the chain is 2 to 1, then 1 to 0; with z = 1 and Sumbrak at 2, result 1
  // gives to both 2 and 0.
  copy(z, q);
  // The indexes 0, 1 and 2 add up to 3, so this is the one that is neither z nor q. In the last
  // branch it is 0.
  const int t = 3 - z - q;
  if (z == 0) {
    copy(z, t);
  } else if (q == 0) {
    copy(q, t);
  } else {
    copy(z == 1 ? z : q, 0);
  }
}

}  // namespace

int FontAttributeCopyMode() { return tarnel_fontattrib_copy; }
bool SaveVotes() { return save_votes != 0; }
const char* SaveVotesPath() { return save_votes_path.c_str(); }
int PdfMergeMode() { return pdmerge_mode; }
bool PdfConverterMode() { return sts_PdfConverterMode; }

CVAgentManager* VoteAgentManager() { return g_manager; }

void exitTHRfromWiew() {}

RECERR initVote() {
  Log(LogModule::kVote, LogLevel::kInfo, "initVote()");
  const RECERR code = REC_OK;
  try {
    // A manager that is already there is kept with its state, so every vote may call this first.
    if (!g_manager) g_manager = new CVAgentManager();
  } catch (...) {
    // A manager that could not be made for want of memory reports the out-of-memory code.
    return VoteExceptionCode("initVote", true);
  }
  Log(LogModule::kVote, LogLevel::kInfo, "initVote() - quit (%x)", code);
  return code;
}

RECERR _VoteQuit() {
  Log(LogModule::kVote, LogLevel::kInfo, "VoteQuit()");
  // If freeing the expert statics throws, the manager stays, and a later call goes through both
  // steps again. Without a manager neither step runs.
  if (g_manager) {
    try {
      VoteFreeExpertStatics();
    } catch (...) {
      return VoteExceptionCode("VoteQuit", true);
    }
    delete g_manager;
    g_manager = nullptr;
  }
  Log(LogModule::kVote, LogLevel::kInfo, "VoteQuit() - quit");
  return REC_OK;
}

RECERR VoteUltoA(CLetterCont* result, CPage* page, void* check, CLetterCont* strong, CLetterCont* weak) {
  Log(LogModule::kVote, LogLevel::kInfo, "VoteUltoA(result=%p,page=%p,check=%x,&strong=%p,&weak=%p)",
      static_cast<const void*>(result), static_cast<const void*>(page), reinterpret_cast<uintptr_t>(check),
      static_cast<const void*>(strong), static_cast<const void*>(weak));
  if (!result) {
    LogError(LogModule::kVote, "Parameter error");
    return API_PARAMETER_ERR;
  }
  // The result stays as it was passed in; nothing is copied or cleared.
  if (Empty(strong) && Empty(weak)) {
    Trace(LogModule::kVote, "Both res are empty");
    return REC_OK;
  }
  RETURN_IF_FAILED(initVote());
  try {
    // Sits outside the main try: a failure here returns at once and leaves the result alone, while
    // one during the vote empties it.
    Superior().ResetAgents();
  } catch (...) {
    return VoteExceptionCode("VoteUltoA", true);
  }
  RECERR code = REC_OK;
  {
    // Declared ahead of the try so that it outlives the results and synchronisations made inside,
    // also when an exception unwinds them. The records are needed until insertWordAlternatives.
    VoteLists lists;
    try {
      if (Empty(weak)) {
        result->CopyFrom(*strong);
      } else if (Empty(strong)) {
        result->CopyFrom(*weak);
      } else {
        // Must precede the font copy, which overwrites the style in the vote objects; the
        // extension record keeps the style as the input had it.
        saveStyleWords(strong);
        saveStyleWords(weak);
        CVoteRes s;
        CVoteRes w;
        s.readLetters(*strong);
        w.readLetters(*weak);
        for (CVoteRes* res : {&s, &w}) {
          res->SetPage(page);
          res->SetCheck(check);
        }
        if (SaveVotes()) {
          VoteSaveResLcs(DumpName("strongres.lcs").c_str(), &s, true);
          VoteSaveResLcs(DumpName("weakres.lcs").c_str(), &w, true);
        }
        PrepareAgents();
        CVSynchManager synchs;
        collectWordAlternatives(&lists.records, &lists.words, &synchs, &s, &w, nullptr);
        markCharacterSets(&s);
        markCharacterSets(&w);
        synchs.associate(&s, &w);
        synchs.getSynch(&s, &w, CVSynchManager::kHalfArea);
        CopyFontsOfTwo(synchs, s, w);
        Superior().UpdateAdaptiveDictionary(&lists.words);
        CVoteRes voted;
        Superior().Decide(&voted, g_manager, &synchs, &s, &w, nullptr);
        Trace(LogModule::kVote, "Vote: Conduct_A");
        Superior().UpdateAdaptiveDictionary(nullptr);
        voted.write2Letters(result, true);
        // Needs the voted letters, because a record finds its word by area. It also comes before
        // the trimming: a record points to a letter of the container, and deleting letters would
        // move them.
        insertWordAlternatives(result, lists.records);
        PrepareAgents();
        trimLineEndSpaces(result);
        repairZoneRuns(result, page);
        if (SaveVotes()) SaveContainer(*result, "result2.lcs");
      }
      Superior().ResetAgents();
    } catch (...) {
      code = VoteExceptionCode("VoteUltoA/b", false);
    }
  }
  // A failed vote hands back an emptied result, not half-written letters.
  if (Failed(code)) result->Free();
  Log(LogModule::kVote, LogLevel::kInfo, "VoteUltoA() - quit (%x)", code);
  return code;
}

RECERR VoteUltoB(CLetterCont* result, CPage* page, void* check, CLetterCont* strong, CLetterCont* medium,
                 CLetterCont* weak) {
  Log(LogModule::kVote, LogLevel::kInfo, "VoteUltoB(result=%p,page=%p,check=%x,&strong=%p,&medium=%p,&weak=%p)",
      static_cast<const void*>(result), static_cast<const void*>(page), reinterpret_cast<uintptr_t>(check),
      static_cast<const void*>(strong), static_cast<const void*>(medium), static_cast<const void*>(weak));
  if (!result) {
    LogError(LogModule::kVote, "Parameter error");
    return API_PARAMETER_ERR;
  }
  // Null and empty passes count alike. The first three tests below take the cases with at most one
  // filled pass, the next three those with two, and what is left has all three.
  const bool s = !Empty(strong);
  const bool m = !Empty(medium);
  const bool w = !Empty(weak);
  // The medium pass is copied even when it is empty, whereas a null one leaves the result
  // untouched.
  if (!s && !w) {
    if (medium) result->CopyFrom(*medium);
    Trace(LogModule::kVote, "Copy (a)");
    return REC_OK;
  }
  if (!m && !w) {
    result->CopyFrom(*strong);
    Trace(LogModule::kVote, "Copy (b)");
    return REC_OK;
  }
  if (!s && !m) {
    result->CopyFrom(*weak);
    Trace(LogModule::kVote, "Copy (c)");
    return REC_OK;
  }
  // The stronger of the two filled passes takes the strong place, so the ranking survives.
  // VoteUltoA calls initVote itself.
  if (!s) return VoteUltoA(result, page, check, medium, weak);
  if (!m) return VoteUltoA(result, page, check, strong, weak);
  if (!w) return VoteUltoA(result, page, check, strong, medium);
  RETURN_IF_FAILED(initVote());
  RECERR code = REC_OK;
  {
    VoteLists lists;
    try {
      saveStyleWords(strong);
      saveStyleWords(medium);
      saveStyleWords(weak);
      Superior().ResetAgents();
      CVoteRes rs;
      CVoteRes rm;
      CVoteRes rw;
      rs.readLetters(*strong);
      rm.readLetters(*medium);
      rw.readLetters(*weak);
      // The indexes in CopyFontsOfThree refer to this order: 0 strong, 1 medium, 2 weak.
      CVoteRes* results[3] = {&rs, &rm, &rw};
      for (CVoteRes* res : results) {
        res->SetPage(page);
        res->SetCheck(check);
      }
      if (SaveVotes()) {
        VoteSaveResLcs(DumpName("strongres.lcs").c_str(), &rs, true);
        VoteSaveResLcs(DumpName("mediumres.lcs").c_str(), &rm, true);
        VoteSaveResLcs(DumpName("weakres.lcs").c_str(), &rw, true);
      }
      PrepareAgents();
      CVSynchManager synchs;
      collectWordAlternatives(&lists.records, &lists.words, &synchs, &rs, &rm, &rw);
      for (CVoteRes* res : results) markCharacterSets(res);
      synchs.associate(&rs, &rm);
      synchs.associate(&rs, &rw);
      synchs.associate(&rm, &rw);
      synchs.getSynch(&rs, &rm, CVSynchManager::kHalfArea);
      CopyFontsOfThree(synchs, results);
      Superior().UpdateAdaptiveDictionary(&lists.words);
      CVoteRes voted;
      Superior().Decide(&voted, g_manager, &synchs, &rs, &rm, &rw);
      Trace(LogModule::kVote, "Vote: Conduct_A");
      Superior().UpdateAdaptiveDictionary(nullptr);
      voted.write2Letters(result, true);
      insertWordAlternatives(result, lists.records);
      PrepareAgents();
      Superior().ResetAgents();
      trimLineEndSpaces(result);
      repairZoneRuns(result, page);
      if (SaveVotes()) SaveContainer(*result, "result3.lcs");
    } catch (...) {
      code = VoteExceptionCode("VoteUltoB/b", false);
    }
  }
  if (Failed(code)) result->Free();
  Log(LogModule::kVote, LogLevel::kInfo, "VoteUltoB() - quit (%x)", code);
  return code;
}

void VoteSaveResLcs(const char* path, const CVoteRes* res, bool markChanged) {
  CLetterCont cont;
  res->write2Letters(&cont, markChanged);
  WriteDump(cont, path);
}

void VoteSaveLettersLcs(const char* path, int count, LETTER* letters, const CLetterCont* model) {
  CLetterCont cont;
  // Copying the model and then dropping its letters keeps what else the container holds for the
  // dumped letters.
  if (model) {
    cont.CopyFrom(*model);
    cont.DeleteLetters();
  }
  // Attach receives a new array, so the caller keeps its own; a negative count gives an empty one.
  cont.Attach(std::vector<LETTER>(letters, letters + std::max(count, 0)));
  WriteDump(cont, path);
}

}  // namespace velmora
