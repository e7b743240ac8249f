// The punctuation dictionary and the per-thread client of the word machines.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "spell/machines/client.h"
#include "spell/machines/combine.h"
#include "support/log.h"

namespace velmora {
namespace {

// The sizes of the ten lists.
constexpr size_t kListSizes[PUNC_DICT::kLists] = {109, 4, 340, 49, 62, 168, 225, 596, 24, 56};

using List = std::vector<std::u16string>;

// Keeps the order of arrival, so earlier entries win when places run short. A full list or a
// repeated entry is passed over silently. The size is tested first, which spares the linear search
// once the list is full.
void AddUnique(List& list, const std::u16string& entry, size_t size) {
  if (list.size() < size && std::find(list.begin(), list.end(), entry) == list.end()) list.push_back(entry);
}

// The entries, then two-part entries of `firsts` and `seconds`, up to the list's size.
List Build(size_t size, const List& entries, const List& firsts, const List& seconds) {
  // The plain entries go in first, so pairs get just the places left over. Pairs come in the order
  // of firsts, then seconds, which makes the order of those lists decide what is cut.
  List list;
  for (const std::u16string& entry : entries) AddUnique(list, entry, size);
  for (const std::u16string& first : firsts) {
    for (const std::u16string& second : seconds) AddUnique(list, first + second, size);
  }
  return list;
}

// Joins each prefix with each word, prefix by prefix, with no limit and no check for duplicates;
// the caller passes the results through AddUnique.
List Prefixed(const List& prefixes, const List& words) {
  List all;
  for (const std::u16string& prefix : prefixes) {
    for (const std::u16string& word : words) all.push_back(prefix + word);
  }
  return all;
}

// Punctuation before a word.
List BeforeWord() {
  // The longer entries, such as a bracket with a quote, have a sure place here, whereas pairs
  // built from openers may be cut. "..." could not be built from two openers at all.
  const List singles = {u"!",   u"\"", u"#",  u"&",  u"'",  u"(",  u"*",    u"+",   u"-",  u".",   u"/",  u":",   u";",
                        u"<",   u"=",  u">",  u"?",  u"@",  u"[",  u"\\",   u"^",   u"_",  u"`",   u"{",  u"|",   u"~",
                        u"¡",   u"¿",  u"«",  u"»",  u"„",  u"‚",  u"‹",    u"›",   u"†",  u"‡",   u"•",  u"‘",   u"’",
                        u"“",   u"”",  u"…",  u"–",  u"—",  u"§",  u"¶",    u"...", u"(«", u"(\"", u"('", u"[\"", u"«(",
                        u"\"(", u"'(", u"„(", u"(„", u"((", u"[[", u"\"\"", u"''",  u"--", u"**"};
  const List openers = {u"(", u"[", u"{", u"«", u"\"", u"'", u"„", u"‚", u"“", u"‘", u"¿", u"¡", u"-", u"*", u"…"};
  // The 62 singles leave 47 of the 109 places. The 15 openers could give 225 pairs, so the list
  // fills up among the pairs that start with «. Reordering openers changes which pairs are in the
  // dictionary.
  return Build(kListSizes[0], singles, openers, openers);
}

// Punctuation after a word.
List AfterWord() {
  const List singles = {u"!",  u"!!!", u"?!", u"!?", u"??", u"!!", u".", u"...", u",", u";",  u":", u")",
                        u"),", u").",  u"».", u"®",  u"™",  u"]",  u"}", u"\"",  u"'", u"»",  u"”", u"’",
                        u"›",  u"…",   u"*",  u"%",  u"†",  u"‡",  u"°", u"-",   u"/", u"’s", u"'s"};
  const List closers = {u"!", u"?", u".", u",", u";", u":", u")", u"]", u"}", u"\"",
                        u"'", u"»", u"”", u"’", u"›", u"®", u"™", u"…", u"*", u"-"};
  // The 20 closers make 400 pairs for 340 places, 35 of them taken by singles, so Build returns a
  // full list.
  List list = Build(kListSizes[2], singles, closers, closers);
  for (const std::u16string& first : closers) {
    for (const std::u16string& second : closers) {
      for (const char16_t* third : {u".", u",", u")", u"\""}) AddUnique(list, first + second + third, kListSizes[2]);
    }
  }
  return list;
}

// Punctuation after a number or a unit.
List AfterNumber() {
  const List singles = {u"%", u"%)", u"%.", u")", u",", u".",  u"°", u"°)", u"½", u"¼", u"¢", u"†", u"‰", u"]",
                        u";", u":",  u"!",  u"?", u"'", u"\"", u"¾", u"*",  u"”", u"’", u"»", u"-", u"/", u"+"};
  const List firsts = {u"%", u"‰", u"°", u")", u"]", u"½", u"¼", u"¾", u"¢", u"'", u"\"", u"”", u"*", u"+", u"."};
  const List seconds = {u")", u".", u",", u";", u":", u"!", u"?", u"]", u"\"", u"”", u"'", u"-", u"/"};
  // The 28 singles leave 140 of the 168 places. Three pairs, %) and %. and °), are already there,
  // so the first eleven entries of firsts yield 11 * 13 - 3 = 140 new pairs and fill the list
  // exactly.
  return Build(kListSizes[5], singles, firsts, seconds);
}

// Prefixes of a number: signs, currencies, abbreviations.
List NumberPrefixes() {
  const List singles = {
      u"#",     u"$",    u"€",    u"£",    u"¥",    u"+",    u"-",    u"±",     u"~",     u"≈",    u"<",    u">",
      u"≤",     u"≥",    u"=",    u"№",    u"§",    u"¤",    u"US$",  u"CA$",   u"A$",    u"NZ$",  u"HK$",  u"S$",
      u"R$",    u"Fr.",  u"CHF",  u"EUR",  u"USD",  u"GBP",  u"JPY",  u"DM",    u"Kč",    u"zł",   u"kr",   u"Rs",
      u"Rs.",   u"No",   u"No.",  u"No.:", u"Nr",   u"Nr.",  u"Nr.:", u"Nº",    u"N°",    u"n°",   u"Tel",  u"Tel.",
      u"Tel.:", u"Fax",  u"Fax:", u"Art",  u"Art.", u"Abs.", u"Bd.",  u"Vol.",  u"p.",    u"pp.",  u"S.",   u"Nos.",
      u"ca.",   u"Fig.", u"fig.", u"Tab.", u"Ref.", u"ISBN", u"ISSN", u"Kap.",  u"Seite", u"page", u"Page", u"Jan",
      u"Feb",   u"Mar",  u"Apr",  u"May",  u"Jun",  u"Jul",  u"Aug",  u"Sep",   u"Oct",   u"Nov",  u"Dec",  u"Jan.",
      u"Feb.",  u"Mar.", u"Apr.", u"Jun.", u"Jul.", u"Aug.", u"Sep.", u"Sept.", u"Oct.",  u"Nov.", u"Dec.", u"Mon",
      u"Tue",   u"Wed",  u"Thu",  u"Fri",  u"Sat",  u"Sun"};
  const List signs = {u"+", u"-", u"±", u"~", u"<", u">", u"(", u"[", u"=", u"≈"};
  const List currencies = {u"$", u"€", u"£", u"¥", u"#", u"US$", u"EUR", u"USD", u"CHF", u"DM", u"Fr.", u"kr"};
  // The 102 singles and 10 * 12 = 120 pairs of sign and currency make 222 entries, three short of
  // the 225.
  List list = Build(kListSizes[6], singles, signs, currencies);
  for (const std::u16string& currency : currencies) {
    // The reverse order, currency before sign, takes the three places left: $+, $- and $±. Adding
    // a single or a sign above would push these out.
    for (const std::u16string& sign : signs) AddUnique(list, currency + sign, kListSizes[6]);
  }
  return list;
}

// Suffixes of a number: units, ordinal endings, month and day names.
List NumberSuffixes() {
  List singles = {u"th",   u"nd",  u"rd", u"st",   u"e",   u"er",  u"ère", u"ème",     u"º",        u"ª",     u"te",
                  u"ten",  u"ter", u"km", u"mm",   u"cm",  u"MHz", u"dpi", u"percent", u"year-old", u"years", u"year",
                  u"km/h", u"m²",  u"m³", u"°C",   u"°F",  u"K",   u"h",   u"min",     u"s",        u"ms",    u"kg",
                  u"g",    u"mg",  u"l",  u"ml",   u"dl",  u"kW",  u"kWh", u"W",       u"V",        u"A",     u"Hz",
                  u"kHz",  u"GHz", u"KB", u"MB",   u"GB",  u"TB",  u"bit", u"bits",    u"px",       u"pt",    u"in",
                  u"ft",   u"yd",  u"mi", u"lb",   u"lbs", u"oz",  u"mph", u"pc",      u"pcs",      u"Stk",   u"Std",
                  u"Uhr",  u"am",  u"pm", u"a.m.", u"p.m."};
  // The names join singles before Build runs, so they come ahead of the generated units and are
  // not cut by the size.
  for (const char16_t* month :
       {u"January",   u"February", u"March",      u"April",      u"May",       u"June",      u"July",      u"August",
        u"September", u"October",  u"November",   u"December",   u"Januar",    u"Februar",   u"März",      u"Mai",
        u"Juni",      u"Juli",     u"Oktober",    u"Dezember",   u"janvier",   u"février",   u"mars",      u"avril",
        u"mai",       u"juin",     u"juillet",    u"août",       u"septembre", u"octobre",   u"novembre",  u"décembre",
        u"Janvier",   u"Février",  u"Mars",       u"Avril",      u"Juin",      u"Juillet",   u"Août",      u"Septembre",
        u"Octobre",   u"Novembre", u"Décembre",   u"enero",      u"febrero",   u"marzo",     u"abril",     u"mayo",
        u"junio",     u"julio",    u"agosto",     u"septiembre", u"octubre",   u"noviembre", u"diciembre", u"gennaio",
        u"febbraio",  u"aprile",   u"maggio",     u"giugno",     u"luglio",    u"settembre", u"ottobre",   u"dicembre",
        u"Monday",    u"Tuesday",  u"Wednesday",  u"Thursday",   u"Friday",    u"Saturday",  u"Sunday",    u"Montag",
        u"Dienstag",  u"Mittwoch", u"Donnerstag", u"Freitag",    u"Samstag",   u"Sonntag",   u"lundi",     u"mardi",
        u"mercredi",  u"jeudi",    u"vendredi",   u"samedi",     u"dimanche"}) {
    singles.push_back(month);
  }
  const List prefixes = {u"k", u"M", u"G", u"T", u"m", u"µ", u"n", u"c", u"d", u"h", u"p"};
  const List units = {u"m", u"g",   u"s",    u"l",   u"L",   u"Hz", u"W", u"V", u"A", u"B",  u"b",  u"Pa", u"J", u"N",
                      u"t", u"bit", u"byte", u"bar", u"mol", u"cd", u"F", u"H", u"Ω", u"Wh", u"VA", u"lm", u"lx"};
  // Some generated units, such as km, kg and pt, are already among the singles and take no second
  // place.
  List list = Build(kListSizes[7], singles, prefixes, units);
  // Goes through the units again to add a power or a rate: km gives km² and km³ first, while km/h
  // is skipped because it is a single. The places run out among the units that start with M, so
  // later prefixes get no such forms.
  for (const std::u16string& unit : Prefixed(prefixes, units)) {
    for (const char16_t* power : {u"²", u"³", u"/s", u"/h", u"/m"}) AddUnique(list, unit + power, kListSizes[7]);
  }
  return list;
}

// Takes the entries as written, with no check for size or duplicates. The range constructor of the
// vector makes a string from each view.
List FromUnits(std::initializer_list<std::u16string_view> entries) { return List(entries.begin(), entries.end()); }

// Built on the first call and shared by all threads: C++ runs the initializer of a local static
// once, even when threads arrive together. The lists are const afterwards, so reading them needs
// no lock.
const std::vector<List>& AllLists() {
  static const std::vector<List> lists = [] {
    std::vector<List> made(PUNC_DICT::kLists);
    made[0] = BeforeWord();
    // The lists written out in full do not pass through Build, so kListSizes does not limit them.
    // Their lengths agree with it: 4, 49, 62, 24 and 56 entries for lists 1, 3, 4, 8 and 9. A
    // change to one of them should be carried over to the table.
    made[1] = FromUnits({u"-", u"...", u"/", u":"});
    made[2] = AfterWord();
    made[3] = FromUnits({u"!@", u"\"",  u"\"(", u"\"=\")+", u"%%", u"'",    u"'&",  u"(",    u"(\"", u"(+",
                         u"(-", u"(.",  u"(<",  u"(>",      u"([", u"(~",   u")",   u"*",    u"**-", u"+",
                         u"++", u"+++", u"+.",  u"-",       u"-(", u"-.",   u".",   u"/",    u":",   u";",
                         u"<",  u"<-",  u"=",   u">",       u"[",  u"\\+-", u"\\-", u"\\--", u"^",   u"_",
                         u"{",  u"~",   u"~(",  u"~-",      u"~.", u"~=",   u"©",   u"«",    u"»"});
    made[4] = FromUnits({u"%",   u"'",  u"(",   u"(.",  u")",    u")&", u")(",    u"))+", u")**", u")**(", u")+",
                         u"),(", u")-", u")-(", u").",  u")/",   u")=", u")=-",   u")=.", u")~(", u"*(",   u"**,",
                         u"+",   u"+,", u"+-",  u"+:",  u",",    u",-", u",...,", u"-",   u"-'",  u"-.",   u".",
                         u".'",  u".-", u"..",  u"...", u"...+", u"./", u"/",     u"/%",  u"/(",  u"/-",   u"/.",
                         u":",   u";",  u"=",   u"=-",  u"?-",   u"E+", u"E-",    u"[",   u"\\",  u"],[",  u"]-",
                         u"_",   u"{",  u"};(", u"~",   u"°",    u"°,", u"½/"});
    made[5] = AfterNumber();
    made[6] = NumberPrefixes();
    made[7] = NumberSuffixes();
    made[8] = FromUnits({u" ",  u"(", u"*",  u"-", u"-(", u".", u".\"", u".(", u".)", u"..", u"...", u".{",
                         u".~", u"/", u"/-", u":", u";(", u"=", u"=\"", u"[",  u"][", u"{",  u"{.",  u"®"});
    made[9] = FromUnits({u" ",  u"\"",  u"\"-", u"\"/", u"%",  u"%-", u"%/", u"'",  u"(",   u")",   u")(",  u")+",
                         u"),", u")-",  u").",  u").-", u")/", u")=", u"*",  u"**", u"*-",  u"+",   u"+-",  u",",
                         u",-", u",-(", u"-",   u"-(",  u"->", u".",  u".)", u".-", u".-+", u".--", u".-/", u"...",
                         u".<", u".°",  u"/",   u"/(",  u":",  u":+", u";",  u"<",  u"=",   u"==",  u">",   u"@",
                         u"[",  u"\\",  u"],",  u"},",  u"~",  u"~(", u"°",  u"°)"});
    return made;
  }();
  return lists;
}

// One client for each thread, destroyed when the thread ends; its destructor then deletes the
// singletons.
thread_local std::unique_ptr<PFSM_CLIENT> thread_client;

}  // namespace

// The index must be 0 to 9, as it is not checked. The reference is to the shared static lists and
// stays good after the call.
const std::vector<std::u16string>& PunctuationList(int k) { return AllLists()[static_cast<size_t>(k)]; }

// Copies the shared lists into this dictionary's own tries. built_ makes a second call do nothing,
// so words are not added twice.
void PUNC_DICT::init() {
  if (built_) return;
  for (int k = 0; k < kLists; ++k) {
    // Inside the class, List(k) is the member that gives trie number k, not the vector alias of
    // this file.
    for (const std::u16string& entry : PunctuationList(k)) List(k).add_word_nocheck(entry.c_str());
  }
  built_ = true;
}

// Empties the tries and resets built_, so that a later init fills them again. A TRIE_PFSM keeps a
// bare pointer to its node, so machines over these tries should be let go first.
void PUNC_DICT::clear() {
  if (!built_) return;
  built_ = false;
  for (TRIE& list : lists_) list.clear();
}

PFSM_CLIENT::PFSM_CLIENT() : punctuation_(new PUNC_DICT()) {
  // The cast keeps the low 32 bits of the address, enough to match this line with the one from the
  // destructor.
  Log(LogModule::kSpell, LogLevel::kTrace, "new PFSM %#x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)));
}

PFSM_CLIENT::~PFSM_CLIENT() {
  Log(LogModule::kSpell, LogLevel::kTrace, "dtor PFSM %#x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)));
  // Harmless after an earlier ClearPFSMs: the empty slots are skipped, and deleting a null
  // punctuation_ does nothing.
  ClearPFSMs("destruct");
}

// Makes a singleton when it is first asked for and returns the same pointer afterwards. The slot
// is a reference into singletons_, so assigning to it stores the machine there.
PFSM* PFSM_CLIENT::Get(Singleton which) {
  PFSM*& slot = singletons_[which];
  if (slot) return slot;
  // Indexed by the enum value, so the names must stay in the order of Singleton.
  static constexpr const char* kNames[] = {"null", "fail", "ok", "digit", "rep digit", "alpha", "rep alpha", "char"};
  switch (which) {
    case kNull: slot = new NULL_PFSM(); break;
    case kFail: slot = new FAIL_PFSM(); break;
    case kOk: slot = new OK_PFSM(); break;
    case kDigit: slot = new DIGIT_PFSM(); break;
    case kRepeatDigit: slot = new REPEAT_DIGIT_PFSM(); break;
    case kAlpha: slot = new ALPHA_PFSM(); break;
    case kRepeatAlpha: slot = new REPEAT_ALPHA_PFSM(); break;
    // Takes the values not named above; the machine accepts a newline.
    default: slot = new CHAR_PFSM(u'\n'); break;
  }
  // The slot is a bare pointer that adds no reference. Without protection, the last handle a
  // caller drops could delete the machine and leave the slot pointing at freed memory.
  PFSM::protect(slot);
  Log(LogModule::kSpell, LogLevel::kTrace, "sngltn PFSM '%s'", kNames[which]);
  return slot;
}

// Deletes the singletons whatever their reference counts, so no handle to one may outlive this
// call. Slots are set to null, which lets Get make new machines later.
void PFSM_CLIENT::ClearPFSMs(const char* why) {
  unsigned held = 0;
  for (int i = 0; i < kSingletons; ++i) {
    PFSM*& slot = singletons_[static_cast<size_t>(i)];
    if (!slot) continue;
    // A bit for each slot in use, for the log: with slots 0 and 2 filled it is 1 + 4 = 5.
    held |= 1u << i;
    // Lifts the protection that Get set, before the machine is deleted directly rather than
    // through release.
    PFSM::unprotect(slot);
    delete slot;
    slot = nullptr;
  }
  Log(LogModule::kSpell, LogLevel::kTrace, "%s PFSM %x", why, held);
  delete punctuation_;
  punctuation_ = nullptr;
}

// Creates the calling thread's client on first use. The reference is good until that thread ends
// and must not be handed to another one: neither the client nor the reference counts are guarded
// by a lock.
PFSM_CLIENT& ThreadPfsmClient() {
  if (!thread_client) thread_client = std::make_unique<PFSM_CLIENT>();
  return *thread_client;
}

}  // namespace velmora
