/* The settings tree, by handle. These calls work before kRecInit too.

   The common results: STS_HANDLE_ERR for a handle that is no live node, STS_NOSETTING_ERR for a node without a setting,
   STS_REFERENCE_ERR for a reference without a target, STS_TYPE_ERR for a setting of another type, STS_READONLY_ERR from
   a setter, STS_RANGE_ERR for a bad index, name or text, and API_PARAMETER_ERR for a null output. A failing call leaves
   its outputs cleared. Texts and arrays that are handed out belong to the tree: they last until the value changes or
   the node is deleted. No thread may use a node while another deletes it. */
#ifndef VELMORA_SETTINGS_TREE_H
#define VELMORA_SETTINGS_TREE_H

#include <stdbool.h>
#include <velmora/errors.h>
#include <velmora/setting_types.h>

VELMORA_BEGIN_DECLS

/* ---- Nodes ---- */

/* The node at a dotted path below `root_of_query` (null: the root, which the empty path names). `has_setting` may be
   null. A missing node is STS_NOTFOUND_ERR, or for the "Existing" form a null handle. With "(Pending)" before the path,
   a missing node is made, to receive its setting later. */
RECERR kRecSettingGetHandle(HSETTING root_of_query, const char* symb_name, HSETTING* ret_handle, INTBOOL* has_setting);
RECERR kRecSettingGetExistingHandle(HSETTING root_of_query, const char* symb_name, HSETTING* ret_handle,
                                    INTBOOL* has_setting);

RECERR kRecSettingHasSetting(HSETTING node, INTBOOL* has_setting);
/* `*type` becomes an STSTYPES value; a reference answers for its target. */
RECERR kRecSettingGetType(HSETTING sett, int* type);
/* True when any bit of `flgs` is set. */
RECERR kRecSettingIsFlagSet(HSETTING sett, unsigned flgs, INTBOOL* is_set);
/* The node's own name, without those of its parents. */
RECERR kRecSettingGetName(HSETTING node, const char** the_name);
/* The child after `prev_child` (null: the first) in the order of their names, and null after the last. Hidden ones are
   listed only while Global.StsMan.ListHidden is set. */
RECERR kRecSettingGetNextChild(HSETTING the_parent, HSETTING prev_child, HSETTING* the_child);

/* A number that the tree keeps with each node for the caller; after a failure it reads 0xFFFFFFFF. */
RECERR kRecSettingGetReservedData(HSETTING node, unsigned* the_value);
RECERR kRecSettingSetReservedData(HSETTING node, unsigned the_value);

/* ---- Single values ---- */

/* For STS_INT, STS_ENUM and STS_BOOL. */
RECERR kRecSettingGetInt(int sid, HSETTING sett, int* the_value);
RECERR kRecSettingGetIntDefault(HSETTING sett, int* the_default);
RECERR kRecSettingSetInt(int sid, HSETTING sett, int new_value);

RECERR kRecSettingGetDouble(int sid, HSETTING sett, double* the_value);
RECERR kRecSettingGetDoubleDefault(HSETTING sett, double* the_default);
RECERR kRecSettingSetDouble(int sid, HSETTING sett, double new_value);

/* A getter needs a setting of its own width; a setter takes either, and null as the empty text. */
RECERR kRecSettingGetString(int sid, HSETTING sett, const char** the_value);
RECERR kRecSettingGetStringDefault(HSETTING sett, const char** the_default);
RECERR kRecSettingSetString(int sid, HSETTING sett, const char* new_value);
RECERR kRecSettingGetUString(int sid, HSETTING sett, const WCHAR** the_value);
RECERR kRecSettingGetUStringDefault(HSETTING sett, const WCHAR** the_default);
RECERR kRecSettingSetUString(int sid, HSETTING sett, const WCHAR* new_value);
/* The text of either width, and which it is. */
RECERR kRecSettingGetVString(int sid, HSETTING sett, const void** the_value, bool* is_wide);

/* Any value as text. `*buffer_size` gives the buffer's size and receives the size needed, terminator included; a null
   buffer asks only for that, and one that is too small gives STS_RANGE_ERR. Setting a null text changes nothing. */
RECERR kRecSettingGetSymbolic(int sid, HSETTING sett, char* the_value, unsigned* buffer_size);
RECERR kRecSettingSetSymbolic(int sid, HSETTING sett, const char* new_value);

/* The named values of a setting that has them. Either output of kRecSettingGetEnumElement may be null. */
RECERR kRecSettingGetNumberOfEnumElements(HSETTING sett, int* num_of_values);
RECERR kRecSettingGetEnumElement(HSETTING sett, int index, const char** str_value, int* int_value);

/* `*is_default` is left alone on failure. */
RECERR kRecSettingIsDefault(int sid, HSETTING node, INTBOOL* is_default);
/* Resets one setting or a subtree (null: the whole tree), read-only settings too. The two forms do the same. */
RECERR kRecSettingSetToDefault(int sid, HSETTING sett, INTBOOL whole_subtree);
RECERR kRecSettingSetToDefaultPlusC(int sid, HSETTING sett, INTBOOL whole_subtree);

/* ---- Arrays. Their size is fixed; a whole array is set from that many elements. ---- */

RECERR kRecSettingGetSizeOfArray(HSETTING sett, int* the_size);

RECERR kRecSettingGetIntArray(int sid, HSETTING sett, const int** the_value);
RECERR kRecSettingGetIntArrayDefault(HSETTING sett, const int** the_default);
RECERR kRecSettingGetIntArrayAt(int sid, HSETTING sett, int index, int* the_value);
RECERR kRecSettingGetIntArrayDefaultAt(HSETTING sett, int index, int* the_default);
RECERR kRecSettingSetIntArray(int sid, HSETTING sett, const int* new_values);
RECERR kRecSettingSetIntArrayAt(int sid, HSETTING sett, int index, int new_value);

RECERR kRecSettingGetDoubleArray(int sid, HSETTING sett, const double** the_value);
RECERR kRecSettingGetDoubleArrayDefault(HSETTING sett, const double** the_default);
RECERR kRecSettingGetDoubleArrayAt(int sid, HSETTING sett, int index, double* the_value);
RECERR kRecSettingGetDoubleArrayDefaultAt(HSETTING sett, int index, double* the_default);
RECERR kRecSettingSetDoubleArray(int sid, HSETTING sett, const double* new_values);
RECERR kRecSettingSetDoubleArrayAt(int sid, HSETTING sett, int index, double new_value);

/* Resets one element. The two forms do the same. */
RECERR kRecSettingSetArrayToDefaultAt(int sid, HSETTING sett, int index);
RECERR kRecSettingSetArrayToDefaultAtPlusC(int sid, HSETTING sett, int index);

/* ---- Creating and deleting ----
   A setting is made, with its missing parents, at the path `symb_name` (no comma) below `root_of_creation` (null: the
   root), and gets STS_USER. Where a setting exists already it stays as it is, and its handle is given. Names and
   defaults are copied; null `def_values` are zeros. */

/* `type` is STS_INT, STS_BOOL or STS_ENUM. */
RECERR kRecSettingCreateInt(HSETTING* created_setting, int type, HSETTING root_of_creation, const char* symb_name,
                            unsigned flags, int def_value, const SEnumTypeElement* enum_elements);
RECERR kRecSettingCreateDouble(HSETTING* created_setting, HSETTING root_of_creation, const char* symb_name,
                               unsigned flags, double def_value);
RECERR kRecSettingCreateString(HSETTING* created_setting, HSETTING root_of_creation, const char* symb_name,
                               unsigned flags, const char* def_value);
RECERR kRecSettingCreateUString(HSETTING* created_setting, HSETTING root_of_creation, const char* symb_name,
                                unsigned flags, const WCHAR* def_value);
/* `type` is STS_INT_ARRAY, STS_BOOL_ARRAY, STS_ENUM_ARRAY or STS_SET. */
RECERR kRecSettingCreateIntArray(HSETTING* created_setting, int type, HSETTING root_of_creation, const char* symb_name,
                                 int size, unsigned flags, const int* def_values,
                                 const SEnumTypeElement* enum_elements);
RECERR kRecSettingCreateDoubleArray(HSETTING* created_setting, HSETTING root_of_creation, const char* symb_name,
                                    int size, unsigned flags, const double* def_values);

/* STS_READONLY_ERR for a root, a setting of the library's own, or a node with children. */
RECERR kRecSettingDelete(HSETTING node);
/* Deletes all of a subtree but the library's own settings. STS_READONLY_ERR for a root. */
RECERR kRecSettingDeleteSubtree(HSETTING root_of_subtree);
/* The same, but it never fails: null is the whole tree, and a stale handle deletes nothing. `flag` has no effect. */
RECERR kRecSettingDeleteUserNodes(HSETTING start_node, INTBOOL flag);

/* Copies a subtree, with its values in the thread's current collection, to a sibling with a new name (no dot). */
RECERR kRecSettingClone(HSETTING root_of_cloning, const char* new_symb_name);
/* Null for a node that is no clone or whose origin is gone; left alone on failure. */
RECERR kRecSettingGetCloneOrigin(HSETTING clone_node, HSETTING* origin_node);

/* STS_RANGE_ERR when a collection is not in use or there is nothing to copy. */
RECERR kRecSettingCopyValues(HSETTING node, int from_sid, int to_sid, INTBOOL whole_subtree);

/* ---- Files ---- */

/* Reads a settings file over the collection's present values. A malformed line gives API_SYNTAX_ERR and a value that
   does not fit STS_RANGE_ERR; the last error's info names the line. API_SETTINGS_WARN: unknown or read-only keys were
   passed over. STS_NOTHINGLOADED_WARN: the file has no entry. */
RECERR kRecSettingLoadU8(int sid, const char* filename);
RECERR kRecSettingLoadA(int sid, const char* filename);
RECERR kRecSettingLoadW(int sid, const WCHAR* filename);

/* Writes the changed settings of a subtree (null: the whole tree), or with `save_all` every one; never a password. */
RECERR kRecSettingSaveU8(int sid, HSETTING root_of_subtree, const char* filename, INTBOOL save_all, INTBOOL append);
RECERR kRecSettingSaveA(int sid, HSETTING root_of_subtree, const char* filename, INTBOOL save_all, INTBOOL append);
RECERR kRecSettingSaveW(int sid, HSETTING root_of_subtree, const WCHAR* filename, INTBOOL save_all, INTBOOL append);

/* There is no registry on this platform: API_NOTAVAILABLE_ERR. */
RECERR kRecSettingLoadFromReg(int sid, void* rootKey, const char* subkey);
RECERR kRecSettingSaveToReg(int sid, HSETTING root_of_subtree, void* rootKey, const char* subkey, INTBOOL save_all,
                            INTBOOL append);

/* ---- Diagnostics ---- */

/* The columns of a dump, beside the key. */
enum { STS_DUMP_TYPE = 1, STS_DUMP_FLAGS = 2, STS_DUMP_VALUE = 4, STS_DUMP_DEFAULT = 8 };

/* Lists the settings of a subtree (null: the whole tree) that are of `type`, have a bit of `flgs`, and are (1) or are
   not (0) at their default. -1 selects any; `negtype` and `negflgs` reverse their tests. Passwords are masked. */
RECERR kRecSettingDumpTree(int sid, HSETTING node, int type, bool negtype, int flgs, bool negflgs, int isdefault,
                           int format, const char* filename);

/* When Global.StsDumpPath names a folder, dumps all settings and the changed ones into two files there. */
RECERR kRecDumpAllSetting(const char* tag);

/* `pfunc` (null: none) is given the level and the text of each line that the log writes about an exported call. */
typedef RECERR API_OUTPUT_CB(int level, const char* text);
RECERR kRecSetApiPOutputFormatFunc(API_OUTPUT_CB* pfunc);

VELMORA_END_DECLS

#endif
