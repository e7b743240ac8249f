// The exported calls that load, save and dump settings.
#include "core/settings/files.h"

#include <velmora/settings.h>

#include "api/settings/tree_call.h"
#include "core/settings/dump.h"
#include "support/api_output.h"
#include "support/settings/settings_file.h"
#include "support/text.h"

using namespace velmora;

namespace {

// An answer that is no failure of the call, and so does not become the thread's last error.
RECERR NoRegistry(ApiCall&& call) {
  // Must be declared before the call runs: its destructor puts the earlier error record back after
  // the return value has been formed. The caller still gets API_NOTAVAILABLE_ERR, but the thread's
  // last error stays what it was.
  const SavedError unchanged;
  return call.Run([] { return API_NOTAVAILABLE_ERR; });
}

}  // namespace

// Goes through LoadSettingsFile, while kRecSettingLoadU8 goes through MergeSettingsFile; the two
// are separate operations and not two names for one.
RECERR kRecLoadSettingsU8(int sid, const char* pFileName) {
  return ApiCall(sid, CoreCallSite("sid=%i, pFileName=%s"), sid, pFileName).Needs(pFileName).Run([&] {
    return LoadSettingsFile(pFileName);
  });
}

RECERR kRecLoadSettingsA(int sid, const char* pFileName) { return kRecLoadSettingsU8(sid, pFileName); }
RECERR kRecLoadSettingsW(int sid, const WCHAR* pFileName) { return kRecLoadSettingsU8(sid, Utf8Str(pFileName)); }

// Writes from the root with both the save-all and the append option off.
RECERR kRecSaveSettingsU8(int sid, const char* pFileName) {
  return ApiCall(sid, CoreCallSite("sid=%i, pFileName=%s"), sid, pFileName).Needs(pFileName).Run([&] {
    // Whatever went wrong in SaveSubtree, the caller sees FILE_OPEN_ERR with the file name
    // attached. kRecSettingSaveU8 passes on the original code instead.
    return Failed(SaveSubtree(StsManRoot(), pFileName, false, false)) ? SetError(FILE_OPEN_ERR, pFileName) : REC_OK;
  });
}

RECERR kRecSaveSettingsA(int sid, const char* pFileName) { return kRecSaveSettingsU8(sid, pFileName); }
RECERR kRecSaveSettingsW(int sid, const WCHAR* pFileName) { return kRecSaveSettingsU8(sid, Utf8Str(pFileName)); }

// A null profile name is turned away by Needs before UseProfile runs.
RECERR kRecUseProfileU8(int sid, const char* profile) {
  return ApiCall(sid, CoreCallSite("sid=%i, profile=%s"), sid, profile).Needs(profile).Run([&] {
    return UseProfile(profile);
  });
}

RECERR kRecUseProfileA(int sid, const char* profile) { return kRecUseProfileU8(sid, profile); }
RECERR kRecUseProfileW(int sid, const WCHAR* profile) { return kRecUseProfileU8(sid, Utf8Str(profile)); }

// The merging way to read a settings file; see kRecLoadSettingsU8 for the other.
RECERR kRecSettingLoadU8(int sid, const char* filename) {
  return ApiCall(sid, CoreCallSite("sid=%i, filename=%s"), sid, filename).Needs(filename).Run([&] {
    return MergeSettingsFile(filename);
  });
}

RECERR kRecSettingLoadA(int sid, const char* filename) { return kRecSettingLoadU8(sid, filename); }
RECERR kRecSettingLoadW(int sid, const WCHAR* filename) { return kRecSettingLoadU8(sid, Utf8Str(filename)); }

// The general form of kRecSaveSettingsU8: the caller picks the subtree and both options. Needs
// asks for the file name alone, since NodeOrRoot deals with the handle.
RECERR kRecSettingSaveU8(int sid, HSETTING root_of_subtree, const char* filename, INTBOOL save_all, INTBOOL append) {
  return ApiCall(sid, CoreCallSite("sid=%i, root_of_subtree=%p, filename=%s, save_all=%i, append=%i"), sid,
                 root_of_subtree, filename, save_all, append)
      .Needs(filename)
      .Run([&] { return SaveSubtree(NodeOrRoot(root_of_subtree), filename, save_all, append); });
}

RECERR kRecSettingSaveA(int sid, HSETTING root_of_subtree, const char* filename, INTBOOL save_all, INTBOOL append) {
  return kRecSettingSaveU8(sid, root_of_subtree, filename, save_all, append);
}

RECERR kRecSettingSaveW(int sid, HSETTING root_of_subtree, const WCHAR* filename, INTBOOL save_all, INTBOOL append) {
  return kRecSettingSaveU8(sid, root_of_subtree, Utf8Str(filename), save_all, append);
}

// The arguments serve the log only. The call object is built here, so the log shows this
// function's own arguments although the answer is the same for both registry calls.
RECERR kRecSettingLoadFromReg(int sid, void* rootKey, const char* subkey) {
  return NoRegistry(ApiCall(sid, CoreCallSite("sid=%i, rootKey=%p, subkey=%s"), sid, rootKey, subkey));
}

// Nothing is saved: like the loading call, it answers API_NOTAVAILABLE_ERR and leaves the last
// error alone.
RECERR kRecSettingSaveToReg(int sid, HSETTING root_of_subtree, void* rootKey, const char* subkey, INTBOOL save_all,
                            INTBOOL append) {
  return NoRegistry(ApiCall(sid,
                            CoreCallSite("sid=%i, root_of_subtree=%p, rootKey=%p, subkey=%s, save_all=%i, append=%i"),
                            sid, root_of_subtree, rootKey, subkey, save_all, append));
}

// The filters are not part of the logged arguments, which are the collection, the node and the
// file name.
RECERR kRecSettingDumpTree(int sid, HSETTING node, int type, bool negtype, int flgs, bool negflgs, int isdefault,
                           int format, const char* filename) {
  return ApiCall(sid, CoreCallSite("sid=%i, node=%p, filename=%s"), sid, node, filename).Needs(filename).Run([&] {
    // The six filter values are matched by position, so their order here must follow the order of
    // the fields in the structure that DumpSubtree takes.
    return DumpSubtree(NodeOrRoot(node), {type, negtype, flgs, negflgs, isdefault, format}, filename);
  });
}

// The result of Run is dropped on purpose of the signature: callers get REC_OK even when the dump
// fails. It uses the same dump that kRecRecognizeU8 makes under the tag "recognize".
RECERR kRecDumpAllSetting(const char* tag) {
  ApiCall(CoreCallSite("tag=%s"), tag).Run([&] { DumpAllSettings(ViewOf(tag)); });
  return REC_OK;
}

// A null function is not refused here; it is passed on as given.
RECERR kRecSetApiPOutputFormatFunc(API_OUTPUT_CB* pfunc) {
  return ApiCall(CoreCallSite("pfunc=%p"), pfunc).Run([&] { SetApiPOutputFormatFunc(pfunc); });
}
