// The user-dictionary calls of the spell interface.
#include <velmora/errors.h>

#include <cstring>
#include <tuple>

#include "spell/spell.h"
#include "spell/spell_call.h"
#include "spell/user/user_dictionary.h"
#include "support/file.h"
#include "support/memory.h"
#include "support/text.h"

namespace velmora {
namespace {

// Bits of ChkAddUDWord's flag word.
constexpr uint32_t kAddText = 2;      // the word argument is a text of words, one a line
constexpr uint32_t kAddFile = 4;      // the word argument is the path of a UTF-16 word-list file
constexpr uint32_t kAddCaseMark = 8;  // each word of a list gets the flag 8
// The bits 0x100 to 0x10000, which are the rule bits from kRuleLower to kRuleSlash. kRuleLength
// (0x80) and kRuleList (0x20000) lie outside the mask, so a rule with either of them needs a text
// of its own.
constexpr uint32_t kPlaceholderBits = 0x1FF00;
// 8192 bytes make 4096 units, the room for one entry in ChkGetSectionContent, terminator included.
constexpr size_t kContentWordUnits = 8192 / sizeof(char16_t);

// `logged` holds the call's arguments, the dictionary handle first, as the trace shows them.
template <class... Logged, class Operation>
RECERR OnUserDictionary(const char* name, const char* format, const std::tuple<Logged...>& logged,
                        Operation&& operation) {
  // The handle is read from the logged tuple instead of being passed twice, so each caller must
  // put it first in its std::forward_as_tuple. That tuple holds references to the caller's
  // parameters, which live until the whole call returns.
  const HDICT handle = std::get<0>(logged);
  // The checks sit inside the body that SpellCall receives, not before it, so a refused handle
  // goes through SpellCall like any other result.
  const auto body = [&]() -> RECERR {
    // A null handle and a handle that is no live user dictionary give different codes:
    // CHK_NOMEMORY_ERR for the first, CHK_HANDLE_ERR for the second.
    if (!handle) return Refuse(name, CHK_NOMEMORY_ERR);
    if (!ChkUserDict::IsLiveUser(handle)) return Refuse(name, CHK_HANDLE_ERR);
    // The downcast depends on the IsLiveUser test before it; without that test another kind of
    // handle would be treated as a ChkUserDict.
    return operation(*static_cast<ChkUserDict*>(ChkDict::From(handle)));
  };
  // Unpacks the tuple into separate arguments, which must match the placeholders of `format` in
  // number and order.
  return std::apply([&](const auto&... args) { return SpellCall(name, format, body, args...); }, logged);
}

// Adds the lines of a text; what can be added is added, and the first failure is the result.
RECERR AddLines(ChkUserDict& dictionary, const char* section, std::u16string_view text, uint32_t flags) {
  // Of the call's flag word just the case mark reaches the entries. The bits 2 and 4 choose how
  // the argument is read and are dropped here, so flags 10 (2 + 8) store each word with 8, and
  // flags 2 store it with 0.
  const uint32_t word_flags = flags & kAddCaseMark ? kEntryCaseMark : kEntryPlain;
  RECERR first_failure = REC_OK;
  size_t start = 0;
  // `<=` lets the last round start right at the end of the text, where the search finds nothing
  // and the piece is empty. `start` then becomes size + 1, which ends the loop, also for an empty
  // text.
  while (start <= text.size()) {
    // Either character ends a line, so CR LF yields an empty piece between the two. For "ab\r\ncd"
    // the pieces are "ab" (0 to 2), "" (at 3) and "cd" (4 to 6); then `start` is 7 and the loop
    // ends.
    size_t end = text.find_first_of(u"\r\n", start);
    if (end == std::u16string_view::npos) end = text.size();
    const std::u16string_view piece = text.substr(start, end - start);
    // Skips blank lines and the gap inside a CR LF pair, which would otherwise be passed on as
    // empty words.
    if (!piece.empty()) {
      const RECERR result = dictionary.AddWord(section, piece, word_flags);
      if (Failed(result)) {
        Trace(LogModule::kSpell, "Adding the word '%s' failed (%x).", piece, result);
        // Later failures are traced but don't replace the first one, and the loop goes on. A
        // failed result therefore doesn't mean that the dictionary is unchanged.
        if (first_failure == REC_OK) first_failure = result;
      }
    }
    start = end + 1;
  }
  return first_failure;
}

// Reads the whole file into memory, brings its units into the machine's byte order, drops a byte
// order mark and hands the rest to AddLines. Nothing is added unless the file was read completely.
RECERR AddListFile(ChkUserDict& dictionary, const char* section, const char16_t* path_text, uint32_t flags) {
  const std::string path = ToUtf8(path_text);
  File file;
  if (const RECERR result = file.Open(path, OpenMode::kRead); Failed(result)) {
    Trace(LogModule::kSpell, "Word list file (%S) opening failed (%x).", path_text, result);
    return result;
  }
  const uint64_t length = file.Size();
  Bytes bytes(static_cast<size_t>(length));
  size_t read = 0;
  const RECERR result = file.ReadSome(bytes.data(), bytes.size(), &read);
  // A read that succeeds but delivers fewer bytes than the file's size counts as a failure too, so
  // that a partial list is never added; it is reported as FILE_EOF_ERR.
  if (Failed(result) || read != length) {
    Trace(LogModule::kSpell, "Word list file (%S) reading failed (%x, len:%d, readlen:%d).", path_text, result, length,
          read);
    return Failed(result) ? result : FILE_EOF_ERR;
  }
  // Whole units only: a file of 7 bytes gives 3 units, and the odd last byte is ignored.
  std::u16string text(read / 2, u'\0');
  // Copying the bytes avoids reading a byte buffer through a char16_t pointer, with its alignment
  // and aliasing rules. The test keeps an empty file from passing null pointers to memcpy.
  if (!text.empty()) std::memcpy(text.data(), bytes.data(), text.size() * sizeof(char16_t));
  // The byte order mark is U+FEFF; read in the wrong order it shows up as 0xFFFE. A file without a
  // mark is taken to be in the machine's own order.
  if (!text.empty() && text.front() == 0xFFFE) {
    // The file holds its units in the other byte order.
    for (char16_t& unit : text) unit = static_cast<char16_t>(unit << 8 | unit >> 8);
  }
  std::u16string_view words(text);
  // Swapping has turned a 0xFFFE mark into 0xFEFF by now, so this one test removes the mark for
  // both byte orders. Left in place, it would become part of the first word.
  if (!words.empty() && words.front() == 0xFEFF) words.remove_prefix(1);
  // A zero unit ends the list, and whatever follows it in the file is ignored.
  const size_t nul = words.find(u'\0');
  if (nul != std::u16string_view::npos) words = words.substr(0, nul);
  // Words added before or after a failing one stay in the dictionary; the failure is just passed
  // on.
  if (const RECERR added = AddLines(dictionary, section, words, flags); Failed(added)) {
    Trace(LogModule::kSpell, "Word list file (%S) parsing failed (%x).", path_text, added);
    return added;
  }
  return REC_OK;
}

}  // namespace

extern "C" RECERR ChkGetSectionAttributes(HDICT handle, const char* section, uint32_t* attributes) {
  return OnUserDictionary("ChkGetSectionAttributes", "hd=%p, section=%s, pAttrib=%p",
                          std::forward_as_tuple(handle, section, attributes),
                          [&](ChkUserDict& dictionary) { return dictionary.GetAttributes(section, attributes); });
}

extern "C" RECERR ChkSetSectionAttributes(HDICT handle, const char* section, uint32_t attributes) {
  return OnUserDictionary("ChkSetSectionAttributes", "hd=%p, section=%s, attrib=%i",
                          std::forward_as_tuple(handle, section, attributes),
                          [&](ChkUserDict& dictionary) { return dictionary.SetAttributes(section, attributes); });
}

extern "C" RECERR ChkReplaceWord(HDICT handle, const char* section, const WCHAR* word, WCHAR* replacement,
                                 uint64_t size, int* verdict, int* replaced) {
  return OnUserDictionary(
      "ChkReplaceWord", "hd=%p, szSectName=%s, pWord=%S, pRepWord=%p, bufsize=%i, pRetCode=%p, pWasRepl=%p",
      std::forward_as_tuple(handle, section, word, replacement, size, verdict, replaced), [&](ChkUserDict& dictionary) {
        return dictionary.Replace(section, word, replacement, static_cast<size_t>(size), verdict, replaced);
      });
}

extern "C" RECERR ChkGetLastReplacement(HDICT handle, const char* section, WCHAR* replacement, uint64_t size,
                                        int* replaced) {
  return OnUserDictionary(
      "ChkGetLastReplacement", "hd=%p, szSectName=%s, pRepWord=%p, bufsize=%i, pWasRepl=%p",
      std::forward_as_tuple(handle, section, replacement, size, replaced), [&](ChkUserDict& dictionary) {
        return dictionary.LastReplacement(section, replacement, static_cast<size_t>(size), replaced);
      });
}

extern "C" RECERR ChkGetSectNum(HDICT handle, uint64_t* count) {
  return OnUserDictionary("ChkGetSectNum", "hd=%p, pSectNum=%p", std::forward_as_tuple(handle, count),
                          [&](ChkUserDict& dictionary) {
                            // The count is optional: with a null pointer the call still succeeds
                            // and merely checks the handle.
                            if (count) *count = dictionary.SectionCount();
                            return REC_OK;
                          });
}

extern "C" RECERR ChkGetSect(HDICT handle, uint64_t index, char* name, uint64_t size) {
  return OnUserDictionary("ChkGetSect", "hd=%p, SectNum=%i, pSectName=%p, buflen=%i",
                          std::forward_as_tuple(handle, index, name, size), [&](ChkUserDict& dictionary) {
                            return dictionary.SectionNameAt(static_cast<size_t>(index), name,
                                                            static_cast<size_t>(size));
                          });
}

extern "C" RECERR ChkGetSectWordNum(HDICT handle, uint64_t section, uint64_t* count) {
  return OnUserDictionary("ChkGetSectWordNum", "hd=%p, SectNum=%i, pWordNum=%p",
                          std::forward_as_tuple(handle, section, count),
                          [&](ChkUserDict& dictionary) { return dictionary.WordCountAt(section, count); });
}

extern "C" RECERR ChkGetSectWord(HDICT handle, uint64_t section, uint64_t index, WCHAR* word, uint64_t size, int* flags,
                                 WCHAR* replacement, uint64_t replacement_size) {
  return OnUserDictionary(
      "ChkGetSectWord",
      "hd=%p, SectNum=%i, nWordIndex=%i, pWord=%p, iBufSize=%i, pFlag=%p, pRepWord=%p, iRepBufSize=%i",
      std::forward_as_tuple(handle, section, index, word, size, flags, replacement, replacement_size),
      [&](ChkUserDict& dictionary) {
        return dictionary.WordAt(static_cast<size_t>(section), static_cast<size_t>(index), word,
                                 static_cast<size_t>(size), flags, replacement, static_cast<size_t>(replacement_size));
      });
}

extern "C" RECERR ChkGetSectLatestInsertPos(HDICT handle, uint64_t section, uint32_t* position) {
  return OnUserDictionary(
      "ChkGetSectLatestInsertPos", "hd=%p, SectNum=%i, pInsPos=%p", std::forward_as_tuple(handle, section, position),
      [&](ChkUserDict& dictionary) { return dictionary.LatestInsertAt(static_cast<size_t>(section), position); });
}

extern "C" RECERR ChkGetSectionIndex(HDICT handle, const char* section, uint32_t* index) {
  return OnUserDictionary("ChkGetSectionIndex", "hd=%p, section=%s, pIndex=%p",
                          std::forward_as_tuple(handle, section, index), [&](ChkUserDict& dictionary) {
                            const ptrdiff_t found = dictionary.IndexOf(section);
                            // An unknown section is no error here: the call returns REC_OK and the
                            // index 0xFFFFFFFF, so callers must test the index and not the result.
                            if (index) *index = found < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(found);
                            return REC_OK;
                          });
}

// Adds one entry, or a list of words given as text or as a file, depending on the flag word. The
// order of the tests matters: first the empty word, then the accept-all value, then the list bits.
extern "C" RECERR ChkAddUDWord(HDICT handle, const char* section, const WCHAR* word, uint32_t flags) {
  return OnUserDictionary("ChkAddUDWord", "hd=%p, section=%s, pWord=%S, flag=%x",
                          std::forward_as_tuple(handle, section, word, flags), [&](ChkUserDict& dictionary) -> RECERR {
                            // A null word is treated like an empty one.
                            std::u16string_view text(word ? word : u"");
                            if (text.empty()) {
                              // An empty word passes only with a data rule made up entirely of
                              // placeholder bits. Flags 0x300 (lower and upper) pass and the text
                              // becomes "."; flags 0x380 are refused because 0x80 remains outside
                              // the mask. Flags 0 would mean an empty plain word and are refused
                              // as well.
                              if (flags == 0 || (flags & ~kPlaceholderBits) != 0) return CHK_EMPTYWORD_ERR;
                              text = u".";
                            }
                            // Must come before the list tests: 0xFFFFFFFF has the bits 2 and 4 set
                            // too, and the word would otherwise be split as a list.
                            if (flags == kEntryAcceptAll) return dictionary.AddWord(section, text, flags);
                            // With both list bits set, the text reading wins over the file
                            // reading.
                            if (flags & kAddText) return AddLines(dictionary, section, text, flags);
                            // `word` can't be null here although `text` is not what is passed: an
                            // empty or null word got past the test above only with flags inside
                            // 0x1FF00, which exclude the bit 4.
                            if (flags & kAddFile) return AddListFile(dictionary, section, word, flags);
                            return dictionary.AddWord(section, text, flags);
                          });
}

extern "C" RECERR ChkDeleteUDWord(HDICT handle, const char* section, const WCHAR* word, uint32_t flags) {
  // A null word is passed on as an empty one, without the "." that ChkAddUDWord puts in for an
  // empty rule. A rule added that way has to be named by "." here.
  return OnUserDictionary(
      "ChkDeleteUDWord", "hd=%p, section=%s, pWord=%S, flag=%x", std::forward_as_tuple(handle, section, word, flags),
      [&](ChkUserDict& dictionary) { return dictionary.DeleteWord(section, word ? word : u"", flags); });
}

extern "C" RECERR ChkIsUDChanged(HDICT handle, int* changed) {
  return OnUserDictionary("ChkIsUDChanged", "hd=%p, changed=%p", std::forward_as_tuple(handle, changed),
                          [&](ChkUserDict& dictionary) {
                            if (changed) *changed = dictionary.Changed() ? 1 : 0;
                            return REC_OK;
                          });
}

extern "C" RECERR ChkGetUDName(HDICT handle, char* file_name, uint64_t size) {
  return OnUserDictionary("ChkGetUDName", "hd=%p, szFileName=%p, iBufSize=%i",
                          std::forward_as_tuple(handle, file_name, size), [&](ChkUserDict& dictionary) {
                            // Besides skipping a missing buffer, this keeps `size - 1` below from
                            // wrapping around to a huge length when the size is 0.
                            if (!file_name || size == 0) return REC_OK;
                            const std::string& name = dictionary.FileName();
                            // One byte is kept for the terminator. A longer name is cut and the
                            // result is still REC_OK: "user.ud" in a buffer of 5 bytes becomes
                            // "user".
                            const size_t length = std::min<size_t>(name.size(), static_cast<size_t>(size) - 1);
                            std::memcpy(file_name, name.data(), length);
                            file_name[length] = 0;
                            return REC_OK;
                          });
}

extern "C" RECERR ChkSaveUD(HDICT handle, const char* file_name, int style, const char* recommended_code_page) {
  return OnUserDictionary(
      "ChkSaveUD", "hd=%p, strUDName=%s, udstyle=%i, pRecCodePage=%s",
      std::forward_as_tuple(handle, file_name, style, recommended_code_page),
      [&](ChkUserDict& dictionary) { return dictionary.Save(file_name, style, recommended_code_page); });
}

extern "C" RECERR ChkCreateUDSection(HDICT handle, const char* section) {
  return OnUserDictionary("ChkCreateUDSection", "hd=%p, pSectName=%s", std::forward_as_tuple(handle, section),
                          [&](ChkUserDict& dictionary) { return dictionary.CreateSection(section); });
}

extern "C" RECERR ChkDeleteUDSection(HDICT handle, const char* section) {
  return OnUserDictionary("ChkDeleteUDSection", "hd=%p, pSectName=%s", std::forward_as_tuple(handle, section),
                          [&](ChkUserDict& dictionary) { return dictionary.DeleteSection(section); });
}

extern "C" RECERR ChkGetFirstUDSection(HDICT handle, char* section, uint64_t size, uint64_t* count) {
  return OnUserDictionary("ChkGetFirstUDSection", "hd=%p, pSectName=%p, iBufSize=%i, nSect=%p",
                          std::forward_as_tuple(handle, section, size, count), [&](ChkUserDict& dictionary) {
                            // Written before the first section is fetched, so the caller has the
                            // count even if that step returns a warning or an error.
                            if (count) *count = dictionary.SectionCount();
                            return dictionary.FirstSection(section, static_cast<size_t>(size));
                          });
}

extern "C" RECERR ChkGetNextUDSection(HDICT handle, char* section, uint64_t size) {
  return OnUserDictionary(
      "ChkGetNextUDSection", "hd=%p, pSectName=%p, iBufSize=%i", std::forward_as_tuple(handle, section, size),
      [&](ChkUserDict& dictionary) { return dictionary.NextSection(section, static_cast<size_t>(size)); });
}

extern "C" RECERR ChkGetFirstUDWord(HDICT handle, const char* section, WCHAR* word, uint64_t size, int* flags,
                                    uint64_t* count) {
  return OnUserDictionary("ChkGetFirstUDWord", "hd=%p, pSectName=%s, pWord=%p, iBufSize=%i, pFlag=%p, nWord=%p",
                          std::forward_as_tuple(handle, section, word, size, flags, count),
                          [&](ChkUserDict& dictionary) -> RECERR {
                            // The index is looked up first because SectionAt needs a valid one; a
                            // cast -1 would be a huge index. An unknown section gives
                            // CHK_NOMORE_WARN, as if there were no words, and leaves `count`
                            // unwritten.
                            const ptrdiff_t index = dictionary.IndexOf(section);
                            if (index < 0) return CHK_NOMORE_WARN;
                            if (count) *count = dictionary.SectionAt(static_cast<size_t>(index)).EntryCount();
                            return dictionary.FirstWord(section, word, static_cast<size_t>(size), flags);
                          });
}

// Takes no section and no position: the walk begun by ChkGetFirstUDWord is continued from what the
// dictionary itself remembers.
extern "C" RECERR ChkGetNextUDWord(HDICT handle, WCHAR* word, uint64_t size, int* flags) {
  return OnUserDictionary(
      "ChkGetNextUDWord", "hd=%p, pWord=%p, iBufSize=%i, pFlag=%p", std::forward_as_tuple(handle, word, size, flags),
      [&](ChkUserDict& dictionary) { return dictionary.NextWord(word, static_cast<size_t>(size), flags); });
}

extern "C" RECERR ChkGetUDEnaChars(HDICT handle, const char* section, void** characters, int recompute) {
  return OnUserDictionary("ChkGetUDEnaChars", "hd=%p, section=%s, pEnaChars=%p, forcedetermine=%i",
                          std::forward_as_tuple(handle, section, characters, recompute),
                          [&](ChkUserDict& dictionary) -> RECERR {
                            if (!characters) return API_PARAMETER_ERR;
                            // Starts as null, so that the caller's pointer is set to null, not
                            // left undefined, if the dictionary supplies no list.
                            const char16_t* list = nullptr;
                            // Only the low byte of `recompute` counts: 1 forces a new list, 0x100
                            // does not. The caller receives the dictionary's pointer itself, as no
                            // copy is made here.
                            const RECERR result = dictionary.EnabledCharacters(section, (recompute & 0xFF) != 0, &list);
                            *characters = const_cast<char16_t*>(list);
                            return result;
                          });
}

// Joins the words of a section into one text, a line each, and reports the union of their flags in
// a form that ChkAddUDWord takes. Replacements are not part of the text.
extern "C" RECERR ChkGetSectionContent(HDICT handle, const char* section, WCHAR** text, uint32_t* attributes) {
  // Tested before anything else because both outputs are cleared next, ahead of the handle check.
  // A caller with a bad handle thus still finds a null text and attributes of 0.
  if (!text || !attributes) return Refuse("ChkGetSectionContent", API_PARAMETER_ERR);
  *text = nullptr;
  *attributes = 0;
  return OnUserDictionary("ChkGetSectionContent", "hd=%p, section=%s, pString=%p, pAttrib=%p",
                          std::forward_as_tuple(handle, section, text, attributes),
                          [&](ChkUserDict& dictionary) -> RECERR {
                            std::u16string content;
                            std::u16string word(kContentWordUnits, u'\0');
                            int flags = 0;
                            // Uses the same FirstWord and NextWord walk as ChkGetFirstUDWord and
                            // ChkGetNextUDWord, so a caller in the middle of such a walk must
                            // start it again after this call.
                            RECERR result = dictionary.FirstWord(section, word.data(), word.size(), &flags);
                            uint32_t union_of_flags = 0;
                            while (result == REC_OK) {
                              // c_str() makes the append stop at the terminator; appending `word`
                              // itself would copy all 4096 units of the buffer, with the remains
                              // of longer words before it.
                              content.append(word.c_str()).push_back(u'\n');
                              union_of_flags |= static_cast<uint32_t>(flags);
                              result = dictionary.NextWord(word.data(), word.size(), &flags);
                            }
                            // CHK_NOMORE_WARN is the regular end of the walk. Any other result
                            // gives up the collected content, and the outputs keep their cleared
                            // values.
                            if (result != CHK_NOMORE_WARN) return result;
                            // A section without words is a success with a null text, so callers
                            // must check the pointer even after REC_OK.
                            if (content.empty()) {
                              Trace(LogModule::kSpell, "Section content is an empty string!");
                            } else {
                              // Removes the line feed after the last word: "a\nb\n" becomes
                              // "a\nb".
                              content.pop_back();
                              *text = TextForCaller(content);
                              if (!*text) return CHK_NOMEMORY_ERR;
                            }
                            // Adds the text bit 2 for sections of plain words, so that text and
                            // attributes can go back into ChkAddUDWord as a list: 8 becomes 10 and
                            // 0 becomes 2. A union of 8 also arises from a mix of the flags 0 and
                            // 8. Other unions, such as 0x108, are returned unchanged.
                            if (union_of_flags == 8) union_of_flags = 10;
                            if (union_of_flags == 0) union_of_flags = 2;
                            *attributes = union_of_flags;
                            Trace(LogModule::kSpell, "The attrib: %x.", union_of_flags);
                            return REC_OK;
                          });
}

}  // namespace velmora
