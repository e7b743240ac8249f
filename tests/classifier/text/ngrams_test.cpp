/*
 * Matches phrases against the start of a word run with a bounded number of wrong letters, and
 * sorts weighted key phrases into groups. Setting a list lowers the words and derives the joined
 * phrase and its error bound, which the matching then uses. Class n-grams instead get groups of
 * pointers into their own phrase vector, so copies, moves and reading from a file have to leave
 * those pointers valid. Small helpers build phrases and word lists from plain strings.
 */
#include <gtest/gtest.h>

#include <memory>

#include "classifier/text/ngrams.h"
#include "support/text.h"
#include "tests/classifier/failing_allocator.h"
#include "tests/classifier/text/folder_project.h"
#include "tests/support/library.h"

namespace velmora {
namespace {

using DC::ClassNgram;
using DC::ClassNgrams;
using DC::ClassNgramsDB;
using DC::Ngram;
using DC::NgramsDB;
using DC::WordResult;

// Leaves phrase and maxDistance unset; UpdatePhrase() or SetData() has to derive them before the
// n-gram can be matched.
Ngram NgramOf(DC::WordList words, std::u16string value) {
  Ngram ngram;
  ngram.words = std::move(words);
  ngram.value = std::move(value);
  return ngram;
}

// Cuts at blanks and records each word's index in the text, which must be the same text that is
// later given to MatchPhrase().
std::list<WordResult> WordsOf(std::u16string_view text) {
  std::list<WordResult> words;
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find(u' ', start), text.size());
    if (end > start)
      words.push_back({std::u16string(text.substr(start, end - start)), LANG_ENG, DC::kNoBox, static_cast<int>(start)});
    start = end + 1;
  }
  return words;
}

// The value of the n-gram found at the first word, and the word after it; "-" for no match.
std::pair<std::u16string, std::u16string> MatchAtStart(const NgramsDB& db, std::u16string_view text) {
  const std::u16string whole(text);
  // The iterator that MatchPhrase() sets points into this local list, so the following word is
  // copied out before returning.
  const std::list<WordResult> words = WordsOf(text);
  auto next = words.cend();
  const Ngram* found = db.MatchPhrase(LANG_ENG, whole, words.cbegin(), words.cend(), &next);
  // The second part of the pair stays empty both for no match and for a match at the end of the
  // text.
  if (!found) return {u"-", u""};
  return {found->value, next == words.cend() ? u"" : next->word};
}

TEST(Ngrams, PhraseAndBoundFollowTheLength) {
  // The bound follows the length of the joined phrase, blanks included: "total amount" counts 12
  // and allows 2 errors, while 13 letters allow 3. The six cases fit a fifth of the length,
  // rounded, with 5 for the longest of 30.
  const struct {
    DC::WordList words;
    int maxDistance;
  } cases[] = {{{u"ab"}, 0},
               {{u"abc"}, 1},
               {{u"abcdefg"}, 1},
               {{u"total", u"amount"}, 2},
               {{u"abcdefghijklm"}, 3},
               {{u"a23456789012345678901234567890"}, 5}};
  for (const auto& c : cases) {
    Ngram ngram = NgramOf(c.words, u"v");
    EXPECT_EQ(ngram.UpdatePhrase(), c.maxDistance) << ToUtf8(c.words.front());
  }

  NgramsDB db(nullptr, {}, "ngrams_", "");
  // SetData() lowers the words and fills in phrase and bound, so n-grams can be handed over with
  // just words and value.
  ASSERT_TRUE(db.SetData(LANG_ENG, {NgramOf({u"Total", u"Amount"}, u"TOTAL")}));
  const Ngram& held = db.GetData(LANG_ENG)->front();
  EXPECT_EQ(held.words, (DC::WordList{u"total", u"amount"}));
  EXPECT_EQ(held.phrase, u"total amount");
  EXPECT_EQ(held.maxDistance, 2);
}

TEST(Ngrams, PhrasesMatchWithinTheirBudgetAndEndAtAWordEnd) {
  NgramsDB db(nullptr, {}, "ngrams_", "");
  ASSERT_TRUE(
      db.SetData(LANG_ENG, {NgramOf({u"invoice"}, u"INV"), NgramOf({u"total"}, u"T"),
                            NgramOf({u"total", u"amount"}, u"TA"), NgramOf({u"no"}, u"NO"), NgramOf({}, u"EMPTY")}));
  // "invoice" has 7 letters and allows one error: "lnvoice" has one wrong letter and "invoices"
  // one extra, but "lnvoices" has both and fails. The longer "total amount" wins over "total"
  // although it is listed later. "no" allows no error, so it does not match "now", whose first two
  // letters would fit. The n-gram without words never turns up as a result.
  const struct {
    std::u16string_view text;
    std::u16string value, next;
  } cases[] = {
      {u"invoice due", u"INV", u"due"},
      {u"lnvoice due", u"INV", u"due"},
      {u"invoices due", u"INV", u"due"},
      {u"lnvoices due", u"-", u""},
      {u"total amount due", u"TA", u"due"},
      {u"total due", u"T", u"due"},
      {u"no way", u"NO", u"way"},
      {u"now", u"-", u""},
      {u"invoice", u"INV", u""},
  };
  for (const auto& c : cases) {
    const auto [value, next] = MatchAtStart(db, c.text);
    EXPECT_EQ(value, c.value) << ToUtf8(c.text);
    EXPECT_EQ(next, c.next) << ToUtf8(c.text);
  }

  // Nothing matches an empty run, or a language without n-grams.
  const std::u16string text = u"invoice";
  const std::list<WordResult> words = WordsOf(text);
  auto next = words.cend();
  EXPECT_EQ(db.MatchPhrase(LANG_ENG, text, words.cend(), words.cend(), &next), nullptr);
  EXPECT_EQ(db.MatchPhrase(LANG_GER, text, words.cbegin(), words.cend(), &next), nullptr);
}

TEST(Ngrams, ANewProjectHoldsAnEmptyEnglishList) {
  const test::StartedLibrary library;
  test::FolderProject project;
  const std::unique_ptr<NgramsDB> db(NgramsDB::CreateDefaultDB(&project, project.Folder()));
  ASSERT_NE(db->GetData(LANG_ENG), nullptr);
  EXPECT_TRUE(db->GetData(LANG_ENG)->empty());
  // English is the one language entered, with an empty list and not a missing one.
  EXPECT_EQ(db->AllData().size(), 1u);
  EXPECT_EQ(MatchAtStart(*db, u"anything").first, u"-");
}

TEST(Ngrams, ListsReadBackWhatWasWritten) {
  NgramsDB db(nullptr, {}, "ngrams_", "");
  // The words and the value hold characters that XML reserves, so the round trip also covers their
  // escaping.
  std::vector<Ngram> ngrams = {NgramOf({u"a&b", u"<c>"}, u"V\"1"), NgramOf({u"x"}, u"")};
  std::u16string xml;
  ASSERT_TRUE(db.ConvertDataToXml(ngrams, xml));
  // A blank follows each word in the attribute, the last one included, so the reader must not take
  // the trailing blank for another word.
  EXPECT_NE(xml.find(u"words=\"x \""), std::u16string::npos);
  std::vector<Ngram> read;
  ASSERT_TRUE(db.ConvertXmlToData(xml, read));
  EXPECT_EQ(read, ngrams);
  // A second blank in a row ends the word list: "a  b" yields only "a". An element without the
  // attribute gives an n-gram with no words.
  ASSERT_TRUE(db.ConvertXmlToData(u"<Ngram words=\"a  b\" value=\"v\"/><Ngram value=\"w\"/>", read));
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].words, DC::WordList{u"a"});
  EXPECT_TRUE(read[1].words.empty());
  EXPECT_FALSE(db.ConvertXmlToData(u"<Ngrams><Ngram words=", read));
}

// Builds a one-word phrase. The value is copied into the word list before it is moved from; in the
// other order the word would be empty.
ClassNgram KeyPhrase(std::u16string value, int weight, int group = DC::kNoGroup) {
  ClassNgram ngram;
  ngram.words = {value};
  ngram.value = std::move(value);
  ngram.weight = weight;
  ngram.groupId = group;
  return ngram;
}

TEST(ClassNgrams, MandatoryPhrasesFormOneGroupPerId) {
  ClassNgrams data;
  // Weight 4 marks the phrases that form groups by id here; the weights 0 and 1 go into the common
  // group at index 0.
  data.ngrams = {KeyPhrase(u"a", 1), KeyPhrase(u"b", 4, 7), KeyPhrase(u"c", 4, 3), KeyPhrase(u"d", 0),
                 KeyPhrase(u"e", 4, 7)};
  data.BuildGroups();
  // Group 0 takes the others, lower weight first: d with 0, then a with 1. The mandatory groups
  // follow by rising id, 3 before 7, and keep the phrases in list order inside a group.
  ASSERT_EQ(data.groups.size(), 3u);
  const auto values = [](const std::vector<ClassNgram*>& group) {
    std::vector<std::u16string> v;
    for (const ClassNgram* n : group) v.push_back(n->value);
    return v;
  };
  EXPECT_EQ(values(data.groups[0]), (std::vector<std::u16string>{u"d", u"a"}));
  EXPECT_EQ(values(data.groups[1]), (std::vector<std::u16string>{u"c"}));
  EXPECT_EQ(values(data.groups[2]), (std::vector<std::u16string>{u"b", u"e"}));
  // Each phrase also knows its own place: e is the second entry, position 1, of the group with id
  // 7, which sits at index 2.
  EXPECT_EQ(data.ngrams[4].groupIndex, 2);
  EXPECT_EQ(data.ngrams[4].groupPosition, 1);

  // A copy points into its own phrases.
  const ClassNgrams copy = data;
  EXPECT_EQ(copy.groups[2][0], &copy.ngrams[1]);
  // A move takes the groups along and needs no memory: it may not fail, since it is marked so.
  {
    // The inner block ends this object's life before the checks below, which build vectors of
    // strings and so need memory.
    const test::GrantedRequests none(0);
    ClassNgrams moved = std::move(data);
    ClassNgrams assigned;
    assigned = std::move(moved);
    data = std::move(assigned);
  }
  ASSERT_EQ(data.groups.size(), 3u);
  // Moving a vector hands over its buffer, so the phrases keep their addresses and the group
  // pointers still fit.
  EXPECT_EQ(data.groups[2][0], &data.ngrams[1]);
  EXPECT_EQ(values(data.groups[2]), (std::vector<std::u16string>{u"b", u"e"}));

  // A group of its own also for the groupId that stands for "no group open yet".
  for (const int group : {1, -2}) {
    ClassNgrams mandatory_only;
    mandatory_only.ngrams = {KeyPhrase(u"m", 4, group), KeyPhrase(u"n", 4, group)};
    mandatory_only.BuildGroups();
    ASSERT_EQ(mandatory_only.groups.size(), 2u) << group;
    // The common group exists even when it is empty, so mandatory groups start at index 1.
    EXPECT_TRUE(mandatory_only.groups[0].empty()) << group;
    EXPECT_EQ(mandatory_only.groups[1].size(), 2u) << group;
  }
  ClassNgrams none;
  none.BuildGroups();
  // With no phrases at all not even the common group is made, so code must not index group 0
  // unchecked.
  EXPECT_TRUE(none.groups.empty());
}

TEST(ClassNgrams, LookUpAndFilesKeepEveryField) {
  const test::StartedLibrary library;
  test::FolderProject project;
  const std::unique_ptr<ClassNgramsDB> db(ClassNgramsDB::CreateDefaultDB(&project, project.Folder()));
  // Unlike the plain n-grams, a new project gets no entry here, not even an empty English one.
  EXPECT_TRUE(db->AllData().empty());

  ClassNgrams data;
  data.ngrams = {KeyPhrase(u"TOTAL", 2), KeyPhrase(u"INVOICE", 0)};
  data.ngrams[0].bbox_left = 100, data.ngrams[0].bbox_top = 200, data.ngrams[0].bbox_right = 900;
  data.ngrams[0].bbox_bottom = 400, data.ngrams[0].drift_cx = 10, data.ngrams[0].drift_cy = 20;
  ASSERT_TRUE(db->SetData(LANG_ENG, data));
  // SetData() has reordered the list: INVOICE with weight 0 now precedes TOTAL with weight 2, so
  // the box set at index 0 above belongs to index 1 from here on.
  EXPECT_EQ(db->GetData(LANG_ENG)->ngrams[0].value, u"INVOICE");

  // A word is found bare or with a caret on both sides, the form in which the text processor emits
  // n-gram tokens. A single caret, nothing between two carets, or a longer word finds nothing.
  const struct {
    std::u16string_view word;
    const char16_t* value;
  } lookups[] = {{u"^TOTAL^", u"TOTAL"}, {u"TOTAL", u"TOTAL"}, {u"^TOTAL", nullptr},
                 {u"^^", nullptr},       {u"", nullptr},       {u"TOTALS", nullptr}};
  for (const auto& l : lookups) {
    const ClassNgram* found = db->LookupWord(LANG_ENG, l.word);
    if (l.value) {
      ASSERT_NE(found, nullptr) << ToUtf8(l.word);
      EXPECT_EQ(found->value, l.value);
    } else {
      EXPECT_EQ(found, nullptr) << ToUtf8(l.word);
    }
  }
  EXPECT_EQ(db->LookupWord(LANG_GER, u"TOTAL"), nullptr);

  ASSERT_TRUE(db->SaveChanged());
  const std::unique_ptr<ClassNgramsDB> reopened(ClassNgramsDB::CreateDefaultDB(&project, project.Folder()));
  ASSERT_NE(reopened->GetData(LANG_ENG), nullptr);
  const ClassNgrams& read = *reopened->GetData(LANG_ENG);
  EXPECT_EQ(read, *db->GetData(LANG_ENG));
  EXPECT_EQ(read.ngrams[0].bbox_left, -1);  // "no box" survives as -1
  EXPECT_EQ(read.ngrams[1].drift_cy, 20);
  EXPECT_TRUE(read.ngrams[1].phrase.empty());
  // Reading rebuilds the groups. Neither phrase has weight 4, so both share the common one.
  EXPECT_EQ(read.groups.size(), 1u);
}

TEST(Ngrams, WordListsCompareWordByWord) {
  const struct {
    DC::WordList a, b;
    int order;
  } cases[] = {{{u"a", u"b"}, {u"a", u"b"}, 0},
               {{u"a"}, {u"a", u"b"}, -1},
               {{u"ab"}, {u"a", u"z"}, 1},
               {{u"a", u"c"}, {u"a", u"b"}, 1},
               {{}, {}, 0},
               {{u"\u00FC"}, {u"z"}, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(DC::CompareWordLists(c.a, c.b), c.order);
    // Swapping the arguments must flip the sign exactly, as an ordering for sorted data requires.
    EXPECT_EQ(DC::CompareWordLists(c.b, c.a), -c.order);
  }
}

}  // namespace
}  // namespace velmora
