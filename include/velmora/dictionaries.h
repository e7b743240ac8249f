/* Multi-dictionary files: one or more word dictionaries of a language in one file, each a DAWG (a minimised trie of
   4-byte nodes) behind a 64-byte section header, all behind a 96-byte file header. These calls load, save, search and
   enumerate such files; the spell service reads its DAWG dictionaries through them.

   A _tagMDMD_Index belongs to its caller: DMD_InitMDMD or DMD_LoadMDMD fills it, DMD_ReleaseMDMD frees what it holds.
   A failed load leaves it released. The nodes and the builders of sections are opaque. Paths are UTF-8. */
#ifndef VELMORA_DICTIONARIES_H
#define VELMORA_DICTIONARIES_H

#include <stdbool.h>
#include <velmora/languages.h>
#include <velmora/types.h>

VELMORA_BEGIN_DECLS

/* The head of a file: the magic "DMD" and the version, then the names of the language (empty for any language) and
   a description. */
typedef struct _tagDMD_Header {
  char magic[3];
  uint8_t version;
  uint32_t unused;
  char language[24];
  char description[64];
} _tagDMD_Header;

/* Types of section. 1 to 4 and 100 to 104 hold DAWGs. */
typedef enum DMDSECT_TYPE VELMORA_INT_ENUM {
  DMDSECT_NONE = 0,
  DMDSECT_MAIN = 1,   /* a language's main word list */
  DMDSECT_SECOND = 2, /* a second word list of the language */
  DMDSECT_DAWG3 = 3,
  DMDSECT_EXTRA = 4 /* an extra list, used in English dictionaries */
} DMDSECT_TYPE;

/* The head of a section, followed in the file by `size` bytes of data: `table_words` index-table words, then the
   nodes, the first of them the root. A node is a 16-bit head (bits 0-13 the character, bit 14 the last of its
   siblings, bit 15 the end of a word) and a signed 16-bit link to its first child: a forward offset in nodes, 0 for
   none, or minus the index-table slot that holds the child's index. */
typedef struct _tagDMD_SectHeader {
  uint32_t type; /* a DMDSECT_TYPE */
  uint32_t size;
  uint32_t pass_through; /* kept for the writer; not interpreted */
  uint8_t char_bits;     /* 14 for the current node form, 10 for the older packed one */
  uint8_t link_bits;     /* 16 for the current form, 20 for the older one */
  uint16_t table_words;
  uint8_t unused[16];
  char name[32];
} _tagDMD_SectHeader;

/* A node of a section, and the builder of a section's node array. */
typedef struct DAWG_NODE DAWG_NODE;
typedef struct DMD_IdxTableHandler DMD_IdxTableHandler;

/* A section of a loaded index. */
typedef struct _tagMDMD_SectEntry {
  _tagDMD_SectHeader header;
  DMD_IdxTableHandler* handler; /* owned; null for a section appended by DMD_AddSectionToMDMD */
  DAWG_NODE* root;
  uint32_t nodes; /* the nodes from the root on */
} _tagMDMD_SectEntry;

/* A file in memory. */
typedef struct _tagMDMD_Index {
  _tagDMD_Header header;
  _tagMDMD_SectEntry* entries;
  int entry_count;
  uint8_t* body; /* every section, header and data, as in the file */
  int body_size;
} _tagMDMD_Index;

/* The longest word that DMD_EnumerateDict hands out, in characters. */
#define DMD_MAX_WORD 255

/* True for the types that hold DAWGs. */
bool DMD_IsDawg(DMDSECT_TYPE type);
/* An empty index: no sections, the magic and version 1 in the header. Null: nothing. */
void DMD_InitMDMD(_tagMDMD_Index* index);
/* Frees the sections and the body; the header stays. Null: nothing. */
void DMD_ReleaseMDMD(_tagMDMD_Index* index);
/* Reads the file's header alone; FILE_READ_ERR when it is short or lacks the magic. */
RECERR DMD_LoadHeader(const char* path, _tagDMD_Header* header);
/* Loads a whole file and builds its sections. MEM_NULLPTR_ERR for a null index, FILE_OPEN_ERR when the file cannot
   be opened, FILE_READ_ERR when it is short, lacks the magic, or holds a section or node that points outside it. */
RECERR DMD_LoadMDMD(const char* path, _tagMDMD_Index* index);
/* Builds the sections anew from the index's body, as DMD_LoadMDMD does. */
RECERR DMD_ReconstructIndex(_tagMDMD_Index* index);
/* Appends a section built by `handler` (which the caller keeps): its type, the byte count of its nodes, a value kept
   for the writer and a name of at most 31 bytes (null for none). After a failure the index is fit only for
   DMD_ReleaseMDMD. */
RECERR DMD_AddSectionToMDMD(_tagMDMD_Index* index, DMDSECT_TYPE type, unsigned node_bytes, unsigned pass_through,
                            char* name, DMD_IdxTableHandler* handler);
/* Writes the header, then the body. */
RECERR DMD_SaveMDMD(_tagMDMD_Index* index, const char* path);
/* *entry := the first section of the type (and, when `name` is not null, of that name); null, with REC_OK, when none
   matches. API_PARAMETER_ERR for a null index or DMDSECT_NONE. */
RECERR DMD_FindSectionInMDMD(_tagMDMD_Index* index, DMDSECT_TYPE type, char* name, _tagMDMD_SectEntry** entry);
/* The language that the header names; LANG_AUTO for an empty name. */
RECERR DMD_GetLanguageFromHeader(_tagDMD_Header* header, LANGUAGES* language);
/* Calls `callback` with every word of every DAWG section, depth first and with `context`; the word buffer is the
   library's and holds the word only during the call. A callback that answers a negative value makes the result
   CHK_SPELLER_ERR, but the walk goes on over every word. One enumeration runs at a time in the process; others wait. */
RECERR DMD_EnumerateDict(_tagMDMD_Index* index, int (*callback)(WCHAR* word, void* context), void* context);

VELMORA_END_DECLS

#endif
