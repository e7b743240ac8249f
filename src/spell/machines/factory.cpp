/*
 * Combines small state machines into larger ones that accept dictionary words, numbers and runs of
 * letters, and walks a text through them one character at a time. The set-up drops the old
 * machines, sorts the DMD sections and the first trie into buckets by language, keeps one machine
 * for each punctuation list and then builds the three top machines. The getters build on first use
 * and cache in fields_, so buckets and lists must be in place before the first getter runs. The
 * punctuation lists belong to the thread's client, and a user count tells when the last factory
 * has left them.
 */
#include "spell/machines/factory.h"

#include <atomic>
#include <iterator>

#include <velmora/errors.h>

#include "spell/machines/client.h"
#include "spell/machines/combine.h"
#include "spell/machines/trie.h"

namespace velmora {
namespace {

constexpr WCHAR kBullet = 0x2022;
constexpr WCHAR kApostrophe = u'\'';
constexpr int kGermanCompoundParts = 10;

// Elision vowels.
constexpr const WCHAR* kFrenchS1 = u"oôaâueéêiî";
constexpr const WCHAR* kFrenchS2 = u"oôaâueéêiîy";
constexpr const WCHAR* kFrenchS3 = u"oôaâueéêiîh";
constexpr const WCHAR* kFrenchS4 = u"oôaâueéêiîhy";
constexpr const WCHAR* kItalianS1 = u"oôaâueéêèiîh";
constexpr const WCHAR* kItalianS2 = u"eéêè";
constexpr const WCHAR* kItalianS3 = u"eéêèaâ";

// One elision: the text before the apostrophe, and the letters of which one must follow it. The
// sets differ by prefix: d takes kFrenchS4, with h and y, while j takes kFrenchS2, with y but
// without h.
struct Elision {
  const WCHAR* prefix;
  const WCHAR* vowels;
};
constexpr Elision kFrenchElisions[] = {{u"jusqu", kFrenchS1},  {u"presqu", kFrenchS1}, {u"puisqu", kFrenchS1},
                                       {u"quelqu", kFrenchS1}, {u"quoiqu", kFrenchS1}, {u"d", kFrenchS4},
                                       {u"j", kFrenchS2},      {u"m", kFrenchS2},      {u"n", kFrenchS2},
                                       {u"qu", kFrenchS2},     {u"s", kFrenchS2},      {u"t", kFrenchS2},
                                       {u"lorsqu", kFrenchS3}, {u"l", kFrenchS4}};
constexpr Elision kItalianElisions[] = {
    {u"vent", kItalianS3}, {u"tutt", kItalianS1},  {u"s", kItalianS1},   {u"c", kItalianS2},   {u"n", kItalianS3},
    {u"sull", kItalianS1}, {u"quell", kItalianS1}, {u"all", kItalianS1}, {u"un", kItalianS1},  {u"nell", kItalianS1},
    {u"d", kItalianS1},    {u"dall", kItalianS1},  {u"l", kItalianS1},   {u"dell", kItalianS1}};

constexpr int kLangEnglish = 0, kLangGerman = 1, kLangFrench = 2, kLangSpanish = 10, kLangItalian = 13;

PFSM* Single(PFSM_CLIENT::Singleton which) { return SingletonMachine(which); }
PFSM* Seq(PFSM* a, PFSM* b) { return new SEQ_PFSM(a, b); }
PFSM* Alt(PFSM* a, PFSM* b) { return new ALT_PFSM(a, b); }
PFSM* Opt(PFSM* a) { return new OPT_PFSM(a); }
PFSM* OptSeq(PFSM* a, PFSM* b) { return new OPT_SEQ_PFSM(a, b); }
PFSM* OptAlt(PFSM* a, PFSM* b) { return new OPT_ALT_PFSM(a, b); }
PFSM* Repeat(PFSM* a) { return new REPEAT_PFSM(a); }
PFSM* Dyn(PFSM* a) { return new DYN_CASE_ADAPTOR_PFSM(a, 0); }

// Gives null unless the section exists, has a size above zero and has a root, so callers can build
// a machine on the root without further tests. The result code is not looked at; entry starts as
// null for that reason.
_tagMDMD_SectEntry* Section(_tagMDMD_Index* index, DMDSECT_TYPE type) {
  _tagMDMD_SectEntry* entry = nullptr;
  DMD_FindSectionInMDMD(index, type, nullptr, &entry);
  return entry && entry->header.size > 0 && entry->root ? entry : nullptr;
}

}  // namespace

PFSM_FACTORY::PFSM_FACTORY() {
  // A thread's lists are rebuilt by the next set-up, unless another factory still has machines on them.
  PUNC_DICT* punctuation = ThreadPfsmClient().Punctuation();
  if (punctuation && punctuation->users == 0) punctuation->clear();
}

PFSM_FACTORY::~PFSM_FACTORY() { clear(); }

// The machines go first and the claim on the lists second, because the punctuation machines are
// built on the nodes of those lists and the last user's departure clears them.
void PFSM_FACTORY::clear() {
  PUNC_DICT* punctuation = ThreadPfsmClient().Punctuation();
  if (!punctuation) return;
  clear_cache(true);
  LeavePunctuation();
}

// The flag makes a factory count once however often it is set up, which keeps the single decrement
// in LeavePunctuation in balance.
void PFSM_FACTORY::UsePunctuation() {
  PUNC_DICT* punctuation = ThreadPfsmClient().Punctuation();
  if (!punctuation || uses_punctuation_) return;
  uses_punctuation_ = true;
  ++punctuation->users;
}

void PFSM_FACTORY::LeavePunctuation() {
  PUNC_DICT* punctuation = ThreadPfsmClient().Punctuation();
  if (!punctuation || !uses_punctuation_) return;
  uses_punctuation_ = false;
  if (--punctuation->users == 0) punctuation->clear();
}

// Each field is emptied before its machine is dropped. A machine that is also part of another one
// still has that reference after unprotect, so reserve_release leaves it to its other holder.
void PFSM_FACTORY::clear_cache(bool release) {
  PFSM* fail = ThreadPfsmClient().Get(PFSM_CLIENT::kFail);
  for (PFSM*& field : fields_) {
    PFSM* machine = std::atomic_ref(field).exchange(nullptr);
    if (!machine || !release) continue;
    // The fail machine is shared through the client and was only counted by Keep, not marked as
    // protected, so it gets a plain release here.
    if (machine == fail) {
      PFSM::release(machine);
      continue;
    }
    PFSM::unprotect(machine);
    PFSM::reserve_release(machine);
  }
}

// Adds one reference for the field. A machine already in the slot is not counted again, but a
// different earlier occupant is not released, so the field must be empty beforehand; the getters
// test for that and the set-up clears the cache first.
PFSM* PFSM_FACTORY::Keep(int field, PFSM* machine) {
  PFSM*& slot = fields_[static_cast<size_t>(field)];
  if (slot == machine) return machine;
  // This test must match the one in clear_cache, which undoes whichever of the two branches was
  // taken here.
  if (machine == ThreadPfsmClient().Get(PFSM_CLIENT::kFail)) {
    PFSM::reserve(machine);
  } else {
    PFSM::protect(machine);
  }
  slot = machine;
  return machine;
}

// The first machine becomes the bucket itself; later ones wrap it in an alternative with the
// newest in front. Adding A, B and C in turn gives C, then B, then A.
void PFSM_FACTORY::Prepend(PFSM*& bucket, PFSM* machine) { bucket = bucket ? Alt(machine, bucket) : machine; }

void PFSM_FACTORY::setup(LANGUAGES language, _tagMDMD_Index** indexes, int count, TRIE* first, TRIE* second) {
  // The old machines have to go before the lists and buckets change, and Keep relies on finding
  // the fields empty.
  clear_cache(true);
  language_ = language;
  PUNC_DICT* punctuation = ThreadPfsmClient().Punctuation();
  if (!punctuation) return;
  punctuation->init();
  UsePunctuation();
  convert_core_dawgs(language, indexes, count, first, second);
  convert_compound_dawgs(language, indexes, count);
  // These fields must be filled before the getters below, which return null while W(0) is missing.
  // The id carries the list number k, and word_accepted_ex uses it to tell joiners and affixes
  // apart.
  for (int k = 0; k < PUNC_DICT::kLists; ++k) {
    Keep(kW0 + k, new NE_TRIE_PFSM(punctuation->List(k).get_head(), kIdPunctuation + static_cast<unsigned>(k)));
  }
  get_dict_machine();
  get_number_machine();
  get_alpha_machine();
}

void PFSM_FACTORY::convert_core_dawgs(LANGUAGES language, _tagMDMD_Index** indexes, int count, TRIE* first,
                                      TRIE* second) {
  // The second trie stays out of the language buckets: get_dict_machine adds it as a separate
  // alternative, so its words get no possessive, elision or compound parts.
  if (second) Keep(kSecondTrie, new NE_TRIE_PFSM(second->get_head(), kIdSecondTrie));
  PFSM *other = nullptr, *english = nullptr, *german = nullptr, *french = nullptr, *italian = nullptr;
  // Counting down while prepending leaves the machines of the first index in front.
  for (int i = count - 1; i >= 0; --i) {
    _tagMDMD_Index* index = indexes ? indexes[i] : nullptr;
    _tagMDMD_SectEntry* main = index ? Section(index, DMDSECT_MAIN) : nullptr;
    if (!main) continue;
    LANGUAGES found = LANG_NO;
    if (REC_FAILED(DMD_GetLanguageFromHeader(&index->header, &found))) found = LANG_NO;
    PFSM** bucket = nullptr;
    // A file is used if its language matches the setting or the setting is LANG_AUTO. A file
    // without a language also joins the English bucket under a specific setting. With German set,
    // a German file goes to german, an unmarked one to english, and a French one is skipped.
    if (language == LANG_AUTO || language == found) {
      switch (static_cast<int>(found)) {
        case LANG_NO:
        case kLangEnglish: bucket = &english; break;
        case kLangGerman: bucket = &german; break;
        case kLangFrench:
        // Spanish shares the French bucket, so its words later pass through the French elisions as
        // well.
        case kLangSpanish: bucket = &french; break;
        case kLangItalian: bucket = &italian; break;
        default: bucket = &other; break;
      }
    } else if (language != LANG_NO && found == LANG_NO) {
      bucket = &english;
    } else {
      continue;
    }
    const unsigned id = static_cast<unsigned>(static_cast<int>(found));
    Prepend(*bucket, new NE_DAWG_PFSM(main->root, id));
    if (_tagMDMD_SectEntry* more = Section(index, DMDSECT_SECOND)) Prepend(*bucket, new NE_DAWG_PFSM(more->root, id));
    if (found == kLangEnglish) {
      // The extra section carries an id of its own, by which word_accepted_ex can report
      // kWordExtraEnglish instead of the plain language.
      if (_tagMDMD_SectEntry* extra = Section(index, DMDSECT_EXTRA)) {
        Prepend(*bucket, new NE_DAWG_PFSM(extra->root, kIdExtraEnglish));
      }
    }
  }
  if (tnd_pfsm_is_set_up()) Prepend(other, new TND_PFSM());
  // An empty trie is left out because a filled English bucket has effects elsewhere: it turns on
  // the possessive 's in both the word and the letter machines.
  if (first && !first->get_head()->children.empty())
    Prepend(english, new NE_TRIE_PFSM(first->get_head(), kIdFirstTrie));
  if (other) Keep(kOtherLanguages, other);
  if (english) Keep(kEnglish, english);
  if (german) Keep(kGerman, german);
  if (french) Keep(kFrenchSpanish, french);
  if (italian) Keep(kItalian, italian);
}

// Collects the sections that may follow a joiner inside a compound. Unlike the core buckets, a
// file whose language cannot be read is skipped, and the second section and the tries take no
// part.
void PFSM_FACTORY::convert_compound_dawgs(LANGUAGES language, _tagMDMD_Index** indexes, int count) {
  PFSM *compounds = nullptr, *german = nullptr;
  for (int i = 0; i < count; ++i) {
    _tagMDMD_Index* index = indexes ? indexes[i] : nullptr;
    _tagMDMD_SectEntry* main = index ? Section(index, DMDSECT_MAIN) : nullptr;
    if (!main) continue;
    LANGUAGES found = LANG_NO;
    if (REC_FAILED(DMD_GetLanguageFromHeader(&index->header, &found))) continue;
    if (language != LANG_AUTO && language != found) continue;
    const unsigned id = static_cast<unsigned>(static_cast<int>(found));
    // German parts are kept apart because get_root_word_machine also needs them alone, behind its
    // own joint.
    if (found == kLangGerman) {
      Prepend(german, new NE_DAWG_PFSM(main->root, id));
      continue;
    }
    Prepend(compounds, new NE_DAWG_PFSM(main->root, id));
    if (found == kLangEnglish) {
      if (_tagMDMD_SectEntry* extra = Section(index, DMDSECT_EXTRA)) {
        Prepend(compounds, new NE_DAWG_PFSM(extra->root, kIdExtraEnglish));
      }
    }
  }
  if (compounds) Keep(kCompounds, compounds);
  if (german) Keep(kGermanCompounds, german);
}

// After the apostrophe two machines read the same letters: the word machine, and a check that the
// first letter is in the set, in either case, with no demand on the rest. For l'homme, h is in
// kFrenchS4 and homme must be a word of the machine.
PFSM* PFSM_FACTORY::Elided(PFSM* machine, const WCHAR* vowels) {
  return Seq(new CHAR_PFSM(kApostrophe),
             new PAR_PFSM(machine, Seq(new ANY_CASE_ADAPTOR_PFSM(new CHARSET_PFSM(vowels)), Single(PFSM_CLIENT::kOk))));
}

// The result starts as the machine itself, so words without an elision pass too. Each prefix then
// adds an alternative that shares this one machine rather than a copy.
PFSM* PFSM_FACTORY::French(PFSM* machine) {
  PFSM* result = machine;
  for (const Elision& form : kFrenchElisions)
    result = Alt(result, Seq(Dyn(make_charseq(form.prefix)), Elided(machine, form.vowels)));
  return result;
}

PFSM* PFSM_FACTORY::Italian(PFSM* machine) {
  PFSM* result = machine;
  for (const Elision& form : kItalianElisions) {
    result = Alt(result, Seq(Dyn(make_charseq(form.prefix)), Elided(machine, form.vowels)));
  }
  return result;
}

// Groups of digits joined by characters of list 4. Each group needs at least one digit, so a
// joiner at either end is not part of the number.
PFSM* PFSM_FACTORY::get_basic_number_machine() {
  if (PFSM* cached = Field(kBasicNumber)) return cached;
  const auto digits = [] { return Seq(Single(PFSM_CLIENT::kDigit), Single(PFSM_CLIENT::kRepeatDigit)); };
  return Keep(kBasicNumber, Seq(digits(), Repeat(Seq(W(4), digits()))));
}

// Builds the single-word machine from the buckets, which must be final by now because the result
// is cached. The German, English and other buckets are gathered in start, and the elisions are
// wrapped around the French or Italian bucket.
PFSM* PFSM_FACTORY::get_root_word_machine() {
  if (PFSM* cached = Field(kRootWord)) return cached;
  PFSM* start = Field(kOtherLanguages);
  if (Field(kGerman) && Field(kGermanCompounds)) {
    // A joint is a bar, then optionally one of e, n or s as a linking letter, then a further
    // German part; a word may have up to kGermanCompoundParts of them.
    PFSM* joint =
        Seq(Seq(new CHAR_PFSM(u'|'), Opt(new CHARSET_PFSM(u"ens"))), new INITIAL_ADAPTOR_PFSM(Field(kGermanCompounds)));
    PFSM* german = Seq(Field(kGerman), new UPTO_PFSM(joint, kGermanCompoundParts));
    start = start ? Alt(german, start) : german;
  }
  if (Field(kEnglish)) {
    PFSM* english = Seq(Field(kEnglish), Opt(make_charseq(u"'s")));
    start = start ? Alt(english, start) : english;
  }
  PFSM* root = nullptr;
  if (Field(kFrenchSpanish)) {
    PFSM* french = French(Dyn(Field(kFrenchSpanish)));
    root = start ? Alt(french, Dyn(start)) : french;
  } else if (Field(kItalian)) {
    PFSM* italian = Italian(Dyn(Field(kItalian)));
    root = start ? Alt(italian, Dyn(start)) : italian;
  } else {
    // With no dictionary at all the field holds the shared fail machine, which is why Keep and
    // clear_cache treat that machine separately.
    root = start ? Dyn(start) : Single(PFSM_CLIENT::kFail);
  }
  return Keep(kRootWord, root);
}

// Mirrors the word machine without dictionaries: one or more letters, with the possessive and the
// elisions switched on by the same buckets, and parts joined by list 1.
PFSM* PFSM_FACTORY::get_root_alpha_machine() {
  if (PFSM* cached = Field(kRootLetters)) return cached;
  const auto letters = [&]() -> PFSM* {
    PFSM* plain = Seq(Single(PFSM_CLIENT::kAlpha), Single(PFSM_CLIENT::kRepeatAlpha));
    if (Field(kEnglish)) return Alt(Seq(plain, Opt(make_charseq(u"'s"))), plain);
    return plain;
  };
  const auto part = [&]() -> PFSM* {
    if (Field(kFrenchSpanish)) return Alt(French(Dyn(letters())), Dyn(letters()));
    if (Field(kItalian)) return Alt(Italian(Dyn(letters())), Dyn(letters()));
    return Dyn(letters());
  };
  return Keep(kRootLetters, Seq(part(), Repeat(Seq(W(1), part()))));
}

// The first part may use everything the root word machine allows, while the parts after a list 1
// joiner come from the compound sections. Without such sections the root machine serves for them
// too.
PFSM* PFSM_FACTORY::get_compound_dict_machine() {
  if (PFSM* cached = Field(kCompoundWord)) return cached;
  PFSM* root = get_root_word_machine();
  PFSM* parts = Field(kGermanCompounds) && Field(kCompounds) ? Alt(Field(kGermanCompounds), Field(kCompounds))
                : Field(kGermanCompounds)                    ? Field(kGermanCompounds)
                : Field(kCompounds)                          ? Field(kCompounds)
                                                             : root;
  return Keep(kCompoundWord, Seq(root, Repeat(Seq(W(1), Dyn(parts)))));
}

PFSM* PFSM_FACTORY::get_dict_machine() {
  if (PFSM* cached = Field(kDictionary)) return cached;
  // No punctuation machines means that the set-up has not been completed; the null result makes
  // word_accepted refuse every text.
  if (!W(0)) return nullptr;
  PFSM* basic = get_basic_number_machine();
  // After the word comes either a mark from list 2 or a joiner from list 1 with a number and its
  // optional affixes, so a word followed by a joined number still passes here.
  PFSM* tail = OptAlt(W(2), Seq(Seq(Seq(Seq(W(1), OptSeq(W(6), W(8))), basic), OptSeq(Opt(W(9)), W(7))), Opt(W(5))));
  PFSM* body = Seq(get_compound_dict_machine(), tail);
  if (Field(kSecondTrie)) body = Alt(body, Seq(Field(kSecondTrie), Opt(W(2))));
  // A bullet standing alone counts as a dictionary entry.
  return Keep(kDictionary, Alt(Seq(Opt(W(0)), body), new CHAR_PFSM(kBullet)));
}

// The reverse of the dictionary machine: number parts come first, joined by list 1, and a compound
// word may follow after a further joiner.
PFSM* PFSM_FACTORY::get_number_machine() {
  if (PFSM* cached = Field(kNumber)) return cached;
  if (!W(0)) return nullptr;
  PFSM* basic = get_basic_number_machine();
  const auto number_part = [&] { return Seq(Seq(Opt(Seq(W(6), Opt(W(8)))), basic), OptSeq(Opt(W(9)), W(7))); };
  PFSM* numbers = Seq(Opt(W(3)), Seq(number_part(), Repeat(Seq(W(1), number_part()))));
  return Keep(kNumber, Seq(numbers, OptAlt(W(5), Seq(Seq(W(1), get_compound_dict_machine()), Opt(W(2))))));
}

PFSM* PFSM_FACTORY::get_alpha_machine() {
  if (PFSM* cached = Field(kLetterWord)) return cached;
  if (!W(0)) return nullptr;
  PFSM* basic = get_basic_number_machine();
  PFSM* tail = OptAlt(W(2), Seq(Seq(Seq(Seq(W(1), OptSeq(W(6), W(8))), basic), OptSeq(Opt(W(9)), W(7))), Opt(W(5))));
  return Keep(kLetterWord, Seq(Seq(Opt(W(0)), get_root_alpha_machine()), tail));
}

// Follows one state per character and accepts if the last one is an end state. Null, empty text
// and a missing machine are refused.
bool PFSM_FACTORY::word_accepted(const WCHAR* text, PFSM* machine) {
  if (!text || !*text || !machine) return false;
  PFSM_HANDLE current(machine);
  for (; *text; ++text) {
    PFSM* next = current.advance(*text);
    if (!next) return false;
    // The handle holds the new state before it lets the old one go, so a successor owned by its
    // predecessor survives the step.
    current = PFSM_HANDLE(next);
  }
  return current.at_end();
}

bool PFSM_FACTORY::dictionary_word(const WCHAR* text) { return word_accepted(text, get_dict_machine()); }
bool PFSM_FACTORY::number_word(const WCHAR* text) { return word_accepted(text, get_number_machine()); }

int PFSM_FACTORY::dictionary_word_ex(const WCHAR* text, LANGUAGES* language, int* count) {
  return word_accepted_ex(text, get_dict_machine(), language, count);
}

int PFSM_FACTORY::number_word_ex(const WCHAR* text, LANGUAGES* language, int* count) {
  return word_accepted_ex(text, get_number_machine(), language, count);
}

// Walks like word_accepted, but also tallies characters by the id of the machine that took them. A
// refused text leaves LANG_NO and a count of zero; an accepted one without a known language
// reports LANG_AUTO.
int PFSM_FACTORY::word_accepted_ex(const WCHAR* text, PFSM* machine, LANGUAGES* language, int* count) {
  if (language) *language = LANG_NO;
  if (count) *count = 0;
  if (!text || !*text || !machine) return kWordRefused;
  int dictionary = 0, digits = 0, letters = 0, separators = 0, affixes = 0, counted = 0;
  int kind = kWordUnknownLanguage;
  int found_language = LANG_AUTO;
  PFSM_HANDLE current(machine);
  for (const WCHAR* c = text; *c; ++c) {
    PFSM* next = current.advance(*c);
    if (!next) return kWordRefused;
    current = PFSM_HANDLE(next);
    const bool last = c[1] == 0;
    if (last && !current.at_end()) return kWordRefused;
    // The last character asks which machine accepts the end, since several alternatives may still
    // be alive and not all of them need be at an end.
    const int id = static_cast<int>(last ? next->whos_at_end() : next->get_type());
    const bool separator = *c == u'-' || *c == u'/' || *c == u':';
    switch (id) {
      case kIdDigits: ++digits, ++counted; break;
      case kIdLetters: ++letters, ++counted; break;
      case kIdExtraEnglish:
        if (separator) {
          ++separators;
        } else {
          if (kind == kWordUnknownLanguage) kind = kWordExtraEnglish;
          ++dictionary, ++counted;
          found_language = kLangEnglish;
        }
        break;
      case kIdFirstTrie:
        if (kind == kWordUnknownLanguage) kind = kWordFirstTrie;
        ++dictionary, ++counted;
        break;
      case kIdSecondTrie:
        if (kind == kWordUnknownLanguage) kind = kWordSecondTrie;
        ++dictionary, ++counted;
        break;
      case kIdPunctuation + 1:
        // A joiner counts once a dictionary letter has been seen, so one that follows a number
        // does not turn the text into a compound.
        if (dictionary > 0) ++separators;
        break;
      case kIdPunctuation + 6:
      case kIdPunctuation + 7: ++affixes, ++counted; break;
      default:
        if (id < static_cast<int>(kIdDigits)) {
          if (separator) {
            ++separators;
          } else {
            // The first dictionary letter fixes the language; later parts in another language do
            // not change it.
            if (dictionary == 0 && id != LANG_NO && kind != kWordExtraEnglish) {
              found_language = id;
              kind = kWordLanguage;
            }
            ++dictionary, ++counted;
          }
        }
        break;
    }
  }
  // Mixed texts and plain letter runs stay kWordOther. Nine dictionary letters with one separator
  // give kWordCompound; two digits with one affix give kWordAffixedNumber and a count of 3.
  int result = kWordOther;
  if (dictionary == 0 && digits > 0) {
    result = affixes > 0 ? kWordAffixedNumber : kWordNumber;
  } else if (dictionary > 0 && digits == 0) {
    result = separators > 0 ? kWordCompound : kind;
  }
  if (language) *language = static_cast<LANGUAGES>(found_language);
  if (count) *count = counted;
  (void)letters;
  return result;
}

}  // namespace velmora
