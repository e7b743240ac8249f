#include "classifier/methods/words/key_phrase_selection.h"
#include "classifier/text/ngrams.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace velmora::DC {
namespace {

ClassNgram Phrase(std::u16string value, int32_t weight, int32_t group = kNoGroup, RECT box = kNoBox) {
  ClassNgram phrase;
  phrase.words = {value};
  phrase.value = std::move(value);
  phrase.weight = weight;
  phrase.groupId = group;
  phrase.bbox_left = box.left;
  phrase.bbox_top = box.top;
  phrase.bbox_right = box.right;
  phrase.bbox_bottom = box.bottom;
  return phrase;
}

WordResult Token(std::u16string value, RECT box = kNoBox) {
  WordResult word;
  word.word = u"^" + value + u"^";
  word.rect = box;
  return word;
}

// Classes with key phrases in English, and the selector's view of them.
struct Classes {
  std::vector<std::unique_ptr<ClassNgramsDB>> databases;
  std::vector<SelectorClass> selector;

  void Add(std::u16string name, std::vector<ClassNgram> phrases) {
    SelectorClass& added = selector.emplace_back();
    added.name = std::move(name);
    if (phrases.empty()) return;
    auto& database =
        databases.emplace_back(std::make_unique<ClassNgramsDB>(nullptr, ClassNgramsDB::Defaults{}, "", ""));
    ClassNgrams data;
    data.ngrams = std::move(phrases);
    EXPECT_TRUE(database->SetData(LANG_ENG, data));
    added.phrases = database.get();
    added.languages = {LANG_ENG};
  }

  std::vector<ClassProb> Select(const std::list<WordResult>& words, SelectorPage page = {}, int own = -1,
                                SelectorOutcome* outcome = nullptr) {
    std::vector<ClassProb> probs(selector.size());
    const SelectorOutcome result = SelectByKeyPhrases(selector, words, page, own, own >= 0, probs);
    if (outcome) *outcome = result;
    return probs;
  }
};

TEST(Selector, MandatoryGroupsAreAlternativesAndProhibitedPhrasesRuleOut) {
  Classes classes;
  classes.Add(u"Either", {Phrase(u"a", kMandatoryPhrase, 1), Phrase(u"b", kMandatoryPhrase, 1),
                          Phrase(u"x", kMandatoryPhrase, 2)});
  classes.Add(u"Never", {Phrase(u"stop", kProhibitedPhrase)});
  classes.Add(u"Plain", {});
  ASSERT_TRUE(HasRulingPhrases(classes.selector));

  // Group {a, b} is complete: Either survives and shares with Never, which holds nothing prohibited.
  std::vector<ClassProb> probs = classes.Select({Token(u"a"), Token(u"b")});
  EXPECT_EQ(probs[0].prob, 0.5);
  EXPECT_EQ(probs[1].prob, 0.5);
  EXPECT_EQ(probs[2].prob, 0.0);  // a class without key phrases takes no share
  EXPECT_TRUE(probs[0].candidate);

  // Only half of group {a, b} and none of {x}: Either is out; "stop" rules Never out as well.
  probs = classes.Select({Token(u"a"), Token(u"stop")});
  EXPECT_FALSE(probs[0].candidate);
  EXPECT_FALSE(probs[1].candidate);
  for (const ClassProb& entry : probs) EXPECT_EQ(entry.prob, 0.0);

  // Group {x} alone is enough.
  probs = classes.Select({Token(u"x")});
  EXPECT_EQ(probs[0].prob, 0.5);
}

TEST(Selector, APositionalPhraseCountsInsideItsWidenedBox) {
  Classes classes;
  classes.Add(u"Placed", {Phrase(u"total", kMandatoryPhrase, 1, {1000, 1000, 3000, 1400})});
  classes.Add(u"Other", {Phrase(u"other", kMandatoryPhrase, 1)});
  SelectorPage page;
  page.size = {12240, 15840};
  struct Case {
    RECT word;
    bool found;
  };
  const Case cases[] = {
      {{300, 300, 3700, 2100}, true},     // the default drifts of 720 widen the box to 280..3720, 280..2120
      {{200, 300, 3700, 2100}, false},    // starts left of it
      {{1000, 1000, 1000, 1400}, false},  // an empty rectangle
      {kNoBox, false},                    // a word without a place
  };
  for (const Case& test : cases) {
    const std::vector<ClassProb> probs = classes.Select({Token(u"total", test.word), Token(u"other")}, page);
    EXPECT_EQ(probs[0].candidate, test.found) << test.word.left;
  }
  // In a text document every mandatory phrase that occurs counts.
  page.textDocument = true;
  EXPECT_TRUE(classes.Select({Token(u"total", {0, 0, 1, 1})}, page)[0].candidate);
  // Near the page edge the widened box is clipped to the page.
  page = {{2000, 2000}, false};
  EXPECT_FALSE(classes.Select({Token(u"total", {300, 300, 2100, 1500})}, page)[0].candidate);
}

TEST(Selector, NotesTellTheOwnClassWhyItWasDropped) {
  Classes classes;
  classes.Add(u"Own", {Phrase(u"stop", kProhibitedPhrase), Phrase(u"must", kMandatoryPhrase, 1),
                       Phrase(u"here", kMandatoryPhrase, 1, {0, 0, 100, 100})});
  classes.Add(u"Other", {Phrase(u"other", kMandatoryPhrase, 1)});
  SelectorPage page;
  page.size = {10000, 10000};
  SelectorOutcome outcome;
  const std::vector<ClassProb> probs =
      classes.Select({Token(u"stop"), Token(u"here", {5000, 5000, 5100, 5100}), Token(u"other")}, page, 0, &outcome);
  EXPECT_TRUE(outcome.ownRuledOut);
  // The walk stops at the prohibited phrase, so "here" is never seen; the groups are noted after the ruling.
  EXPECT_EQ(outcome.notes,
            u"Prohibited phrase is found. Phrase ID = stop\n"
            u"Class is dropped out: Own\n"
            u"Positional mandatory phrase is not found. Phrase ID =  here\n"
            u"Mandatory phrase is not found. Phrase ID = must\n");
  EXPECT_EQ(outcome.best, 1);
  EXPECT_EQ(probs[1].prob, 1.0);

  // Without the prohibited phrase the group fails on its own, and the notes say how.
  const std::vector<ClassProb> again =
      classes.Select({Token(u"here", {5000, 5000, 5100, 5100}), Token(u"other")}, page, 0, &outcome);
  EXPECT_FALSE(again[0].candidate);
  EXPECT_EQ(outcome.notes,
            u"Positional mandatory phrase's position is not fit. Phrase ID =  here\n"
            u"Mandatory phrase is not found. Phrase ID = must\n"
            u"Class is dropped out: Own\n");
}

TEST(Selector, APhraseOutsideTheFirstLanguagesTableMarksNothing) {
  Classes classes;
  classes.Add(u"Two languages", {Phrase(u"a", kMandatoryPhrase, 1)});
  ClassNgrams german;
  german.ngrams = {Phrase(u"b", kMandatoryPhrase, 1), Phrase(u"c", kMandatoryPhrase, 2),
                   Phrase(u"d", kMandatoryPhrase, 3)};
  ASSERT_TRUE(classes.databases.front()->SetData(LANG_GER, german));
  classes.selector.front().languages.push_back(LANG_GER);
  classes.Add(u"Other", {Phrase(u"other", kMandatoryPhrase, 1)});
  // "d" lies in the third group of the German table, which the English table does not have.
  const std::vector<ClassProb> probs = classes.Select({Token(u"d"), Token(u"other")});
  EXPECT_FALSE(probs[0].candidate);
  EXPECT_EQ(probs[1].prob, 1.0);
}

}  // namespace
}  // namespace velmora::DC
