// Word-acceptor machines, their combinations, the punctuation lists and the word-machine factory.
#include <gmock/gmock.h>

#include <cstring>
#include <memory>

#include "spell/machines/client.h"
#include "spell/machines/combine.h"
#include "spell/machines/factory.h"
#include "spell/machines/trie.h"
#include "tests/support/library.h"

namespace velmora {
namespace {

// Whether the machine accepts the whole text.
bool Accepts(PFSM* machine, std::u16string_view text) {
  // Tests pass the same get_machine() to this function again and again, so walking from a machine
  // must leave it usable. Each successor goes into a handle before the next step.
  PFSM_HANDLE current(machine);
  for (const char16_t c : text) {
    PFSM* next = current.advance(c);
    // A null successor is a dead end, so the rest of the text is not read. "123" against at most
    // two digits stops here, at the 3.
    if (!next) return false;
    current = PFSM_HANDLE(next);
  }
  // Running out of text is not enough: "12" against digits followed by a percent sign gets this
  // far and is still refused, because the last state needs more input.
  return current.at_end();
}

// A DMD index in memory with one main section of the words.
class Dictionary {
 public:
  // The words pass through three forms: the trie collects them, dump_compacted writes them to the
  // handler, and the index takes the handler as its one section. All words must be in the trie
  // before the dump.
  Dictionary(const char* language, std::initializer_list<std::u16string_view> words) {
    // A string_view need not end in a zero, so each word is copied into a string before its
    // c_str() is taken.
    for (const std::u16string_view word : words) trie_.add_word(std::u16string(word).c_str());
    const int count = trie_.dump_compacted(&handler_);
    DMD_InitMDMD(&index_);
    std::strcpy(index_.header.language, language);
    char name[] = "words";
    // The third argument is four times the count that the dump returned, so a count of 10 passes
    // 40. The handler goes in by address, which is why it is a member and not a local of the
    // constructor.
    DMD_AddSectionToMDMD(&index_, DMDSECT_MAIN, 4 * static_cast<unsigned>(count), 0, name, &handler_);
  }
  // The destructor body runs before the members are destroyed, so handler_ and trie_ still exist
  // while the index is released.
  ~Dictionary() { DMD_ReleaseMDMD(&index_); }
  _tagMDMD_Index* Index() { return &index_; }
  // Entry 0 exists because the constructor adds one section. Tests declare the Dictionary before
  // the handles built on this root, so the handles are destroyed first.
  DAWG_NODE* Root() { return index_.entries[0].root; }

 private:
  TRIE trie_;
  DMD_IdxTableHandler handler_;
  _tagMDMD_Index index_{};
};

class Machines : public testing::Test {
 protected:
  // The test framework builds a new fixture for each test, so each one runs with the library
  // started. Locals of a test body are gone before this member is destroyed.
  const test::StartedLibrary library_{INIT_CHARACTERS};
};

TEST_F(Machines, FollowCharacterSequencesAndTries) {
  auto* sequence = new CHARSEQ_PFSM(u"ab");
  PFSM_HANDLE held(sequence);
  PFSM* after_a = sequence->advance(u'a');
  // Asking twice for the same letter must give the same successor object, not an equal copy.
  EXPECT_EQ(sequence->advance(u'a'), after_a);
  PFSM* after_b = after_a->advance(u'b');
  // After the last letter the successor is the shared kNull machine, which accepts at once and can
  // be compared by address.
  EXPECT_EQ(after_b, SingletonMachine(PFSM_CLIENT::kNull));
  EXPECT_TRUE(after_b->at_end());
  // The zero that ends the literal is not part of the sequence, so it leads nowhere from the
  // start.
  EXPECT_EQ(sequence->advance(0), nullptr);
  EXPECT_FALSE(sequence->would_accept(0));

  TRIE trie;
  trie.add_word(u"foot");
  PFSM_HANDLE word(new NE_TRIE_PFSM(trie.get_head(), kIdFirstTrie));
  EXPECT_TRUE(Accepts(word.get_machine(), u"foot"));
  EXPECT_TRUE(Accepts(word.get_machine(), u"fo-\not"));  // a hyphen at a line end continues the word
  EXPECT_FALSE(Accepts(word.get_machine(), u"fo-ot"));
  EXPECT_FALSE(Accepts(word.get_machine(), u""));
}

TEST_F(Machines, HintAtTheLettersTheyMayAccept) {
  const ADVANCE_HINT hint(u"aé€Zçñ");
  EXPECT_TRUE(hint.has_choice(u'a'));
  EXPECT_TRUE(hint.has_choice(u'Z'));
  EXPECT_TRUE(hint.has_choice(u'é') && hint.has_choice(u'ç') && hint.has_choice(u'ñ'));
  EXPECT_FALSE(hint.has_choice(u'€'));
  EXPECT_FALSE(hint.has_choice(u'['));
  // Six characters go in and five are kept, since the euro sign is not a letter. Choices do not
  // follow the input order: é is at 0, while a, given first, is at 3. An index equal to the count
  // gives kPastEnd.
  EXPECT_EQ(hint.get_count(), 5);
  EXPECT_EQ(hint.get_choice(0), u'é');
  EXPECT_EQ(hint.get_choice(3), u'a');
  EXPECT_EQ(hint.get_choice(hint.get_count()), ADVANCE_HINT::kPastEnd);
  EXPECT_STREQ(PFSM::flavor_name(PF_SIZE_OF_FLAVOR), "SIZE_OF_FLAVOR");
  EXPECT_STREQ(PFSM::flavor_name(static_cast<FLAVOR>(32)), "<unknown.flavor>");
}

TEST_F(Machines, CombineAsRegularExpressions) {
  PFSM_HANDLE both(new PAR_PFSM(SingletonMachine(PFSM_CLIENT::kOk), new DIGIT_PFSM()));
  // Only the digit branch can take the 7, and the result is the shared kNull itself, not a new
  // parallel machine around it.
  EXPECT_EQ(both.advance(u'7'), SingletonMachine(PFSM_CLIENT::kNull));

  PFSM_HANDLE percent(new SEQ_PFSM(SingletonMachine(PFSM_CLIENT::kRepeatDigit), new CHAR_PFSM(u'%')));
  PFSM* after_one = percent.advance(u'1');
  // The repeat loops on one state: a further digit returns the same object, so a long number
  // builds no chain of machines.
  EXPECT_EQ(after_one->advance(u'2'), after_one);
  EXPECT_TRUE(Accepts(percent.get_machine(), u"12%"));
  EXPECT_FALSE(Accepts(percent.get_machine(), u"12"));
  PFSM_HANDLE optional(new OPT_SEQ_PFSM(new DIGIT_PFSM(), new CHAR_PFSM(u'%')));
  // The start state already accepts, because the whole optional sequence may be absent. The plain
  // sequence above it still needs its percent sign.
  EXPECT_TRUE(optional.at_end());
  EXPECT_FALSE(percent.at_end());

  PFSM_HANDLE up_to(new UPTO_PFSM(new DIGIT_PFSM(), 2));
  EXPECT_TRUE(Accepts(up_to.get_machine(), u""));
  EXPECT_TRUE(Accepts(up_to.get_machine(), u"1"));
  EXPECT_TRUE(Accepts(up_to.get_machine(), u"12"));
  EXPECT_FALSE(Accepts(up_to.get_machine(), u"123"));

  PFSM_HANDLE repeated(new REPEAT_PFSM(new CHARSEQ_PFSM(u"ab")));
  EXPECT_TRUE(Accepts(repeated.get_machine(), u"ababab"));
  // The third letter begins a second "ab" that never finishes, so the text ends inside a
  // repetition.
  EXPECT_FALSE(Accepts(repeated.get_machine(), u"aba"));

  STRING_PRINTER printer;
  up_to.get_machine()->print(&printer);
  // The walks above have not changed the start machine: it still prints with its full bound of
  // two.
  EXPECT_STREQ(printer.get_string(), "<d>{,2}");
}

TEST_F(Machines, AdaptTheCaseOfDictionaryWords) {
  Dictionary names("English", {u"paris", u"Paris", u"london"});
  PFSM_HANDLE any_case(new DYN_CASE_ADAPTOR_PFSM(new NE_DAWG_PFSM(names.Root(), 0)));
  // Only "london" is listed, so London and LONDON are accepted through the adaptor. Capitals may
  // stand for small letters at the start or throughout.
  for (const std::u16string_view word : {u"paris", u"Paris", u"PARIS", u"London", u"LONDON"}) {
    EXPECT_TRUE(Accepts(any_case.get_machine(), word)) << std::string(word.begin(), word.end());
  }
  // Two capitals followed by small letters, a capital in the middle, and a small first letter
  // before capitals fit neither form.
  for (const std::u16string_view word : {u"PAris", u"PaRis", u"lONDON"}) {
    EXPECT_FALSE(Accepts(any_case.get_machine(), word)) << std::string(word.begin(), word.end());
  }
  // After a capital that matched a lower-case entry, a further capital may start the all-capitals form even when
  // the entry's machine gives the same successor for both cases of it.
  PFSM_HANDLE p_then_letters(
      new DYN_CASE_ADAPTOR_PFSM(new SEQ_PFSM(new CHAR_PFSM(u'p'), new REPEAT_CHARSET_PFSM(u"Aab"))));
  // The set holds A, a and b but no B. In PAB the B must be read as b, which needs the
  // all-capitals form; in PAb the A matches as itself and b follows in its own case.
  for (const std::u16string_view word : {u"pab", u"PAB", u"PAb", u"Pab"}) {
    EXPECT_TRUE(Accepts(p_then_letters.get_machine(), word)) << std::string(word.begin(), word.end());
  }
  // The small a rules out the all-capitals form, so B is looked up as it stands and is not in the
  // set.
  EXPECT_FALSE(Accepts(p_then_letters.get_machine(), u"PaB"));
  // The capital of the Catalan l with middle dot is no letter of the script tables, yet it has a small partner.
  TRIE catalan;
  catalan.add_word_nocheck(u"co\uF6C0egi");
  PFSM_HANDLE capitals(new DYN_CASE_ADAPTOR_PFSM(new NE_TRIE_PFSM(catalan.get_head(), 0)));
  for (const std::u16string_view word : {u"co\uF6C0egi", u"Co\uF6C0egi", u"CO\uF6BFEGI"}) {
    EXPECT_TRUE(Accepts(capitals.get_machine(), word)) << std::string(word.begin(), word.end());
  }
  PFSM_HANDLE initial(new INITIAL_ADAPTOR_PFSM(new NE_DAWG_PFSM(names.Root(), 0)));
  // The dictionary lists both spellings, so the refusal of the capitalised one comes from the
  // adaptor.
  EXPECT_FALSE(Accepts(initial.get_machine(), u"Paris"));
  EXPECT_TRUE(Accepts(initial.get_machine(), u"paris"));
}

TEST_F(Machines, PrintIntoStrings) {
  STRING_PRINTER printer;
  EXPECT_STREQ(printer.get_string(), "");
  printer.putc('a');
  printer.putc(0);
  printer.putc('b');
  printer.putn(-120);
  printer.putn(0);
  // The zero character prints as @, and the end reads as -120 followed directly by 0, since putn
  // adds no separator.
  EXPECT_STREQ(printer.get_string(), "a@b-1200");
  // The caller owns the copy and must free it as an array, hence unique_ptr<char[]>.
  std::unique_ptr<char[]> copy(printer.new_string());
  EXPECT_STREQ(copy.get(), "a@b-1200");
}

TEST_F(Machines, BuildThePunctuationListsOnce) {
  PUNC_DICT punctuation;
  // One size per list, in list order. Adding or removing an entry of a list means changing its
  // number here.
  constexpr int kSizes[] = {109, 4, 340, 49, 62, 168, 225, 596, 24, 56};
  for (int k = 0; k < PUNC_DICT::kLists; ++k) EXPECT_EQ(PunctuationList(k).size(), size_t(kSizes[k])) << k;
  punctuation.init();
  const int nodes = punctuation.List(7).count();
  punctuation.init();
  // A second init must add nothing. After clear one node is left, and another init must reach the
  // same count as the first.
  EXPECT_EQ(punctuation.List(7).count(), nodes);
  EXPECT_EQ(punctuation.List(8).get_head()->try_find_it(u' '), nullptr);
  EXPECT_EQ(punctuation.List(9).get_head()->try_find_it(u' '), nullptr);
  punctuation.clear();
  EXPECT_EQ(punctuation.List(7).count(), 1);
  punctuation.init();
  EXPECT_EQ(punctuation.List(7).count(), nodes);
}

// A word factory set up over one dictionary, for every language.
struct FactoryOver {
  explicit FactoryOver(Dictionary& dictionary) : index(dictionary.Index()) {
    // setup takes an array of index pointers, here the single member index with a count of 1.
    // Keeping the pointer as a member lets its address stay valid as long as the factory.
    factory.setup(LANG_AUTO, &index, 1, nullptr, nullptr);
  }
  _tagMDMD_Index* index;
  PFSM_FACTORY factory;
};

TEST_F(Machines, FactoryTellsWordsNumbersAndTheirKinds) {
  Dictionary english("English", {u"house", u"mouse", u"cat"});
  FactoryOver over(english);
  PFSM_FACTORY& factory = over.factory;
  EXPECT_TRUE(factory.dictionary_word(u"house"));
  EXPECT_TRUE(factory.dictionary_word(u"House"));
  EXPECT_TRUE(factory.dictionary_word(u"house's"));
  EXPECT_TRUE(factory.dictionary_word(u"(house),"));
  EXPECT_TRUE(factory.dictionary_word(u"\x2022"));
  EXPECT_FALSE(factory.dictionary_word(u"horse"));
  LANGUAGES language = LANG_AUTO;
  int count = -1;
  // Both outputs start with other values, LANG_AUTO and -1, to show that a refusal writes them
  // too.
  EXPECT_EQ(factory.word_accepted_ex(u"", factory.get_dict_machine(), &language, &count), kWordRefused);
  EXPECT_EQ(language, LANG_NO);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(factory.dictionary_word_ex(u"house", &language, &count), kWordLanguage);
  EXPECT_EQ(language, LANG_ENG);
  EXPECT_EQ(factory.number_word_ex(u"12345", &language, &count), kWordNumber);
  EXPECT_EQ(count, 5);
  // Both halves are listed but the joined word is not, so the verdict is kWordCompound and not
  // kWordLanguage.
  EXPECT_EQ(factory.dictionary_word_ex(u"house-cat", &language, &count), kWordCompound);
  EXPECT_TRUE(factory.number_word(u"1,000.50"));

  PFSM_FACTORY empty;
  empty.setup(LANG_AUTO, nullptr, 0, nullptr, nullptr);
  EXPECT_FALSE(empty.dictionary_word(u"house"));
  // Numbers need no dictionary: a factory set up with none still accepts them.
  EXPECT_TRUE(empty.number_word(u"42"));
  // Clearing or destroying one factory leaves the punctuation lists that another still reads.
  empty.clear();
  EXPECT_TRUE(factory.dictionary_word(u"(house),"));
  {
    PFSM_FACTORY passing;
    passing.setup(LANG_ENG, &over.index, 1, nullptr, nullptr);
  }
  EXPECT_TRUE(factory.dictionary_word(u"(house),"));
  EXPECT_TRUE(factory.number_word(u"$12.50"));
}

TEST_F(Machines, FactoryElidesFrenchWords) {
  Dictionary french("French", {u"homme", u"alors", u"il", u"table"});
  FactoryOver over(french);
  PFSM_FACTORY& factory = over.factory;
  for (const std::u16string_view word : {u"homme", u"l'homme", u"L'Homme", u"jusqu'alors", u"qu'il"}) {
    EXPECT_TRUE(factory.dictionary_word(std::u16string(word).c_str())) << std::string(word.begin(), word.end());
  }
  // "table" is listed, but elision needs a word like "homme" or "alors" after the apostrophe, not
  // one that starts with a sounded consonant.
  EXPECT_FALSE(factory.dictionary_word(u"l'table"));
}

TEST_F(Machines, FactoryJoinsGermanCompounds) {
  Dictionary german("German", {u"haus", u"tür", u"Schloss"});
  FactoryOver over(german);
  PFSM_FACTORY& factory = over.factory;
  EXPECT_TRUE(factory.dictionary_word(u"haus"));
  EXPECT_TRUE(factory.dictionary_word(u"haus|tür"));
  // The bar marks the joint, and a linking n may follow it: haus, n, tür.
  EXPECT_TRUE(factory.dictionary_word(u"haus|ntür"));
  // After a joint a noun listed with a capital is written small, so "Schloss" matches schloss. The
  // reverse fails below: "tür" is listed small and Tür is refused.
  EXPECT_TRUE(factory.dictionary_word(u"haus|schloss"));
  EXPECT_FALSE(factory.dictionary_word(u"haus|Tür"));
}

}  // namespace
}  // namespace velmora
