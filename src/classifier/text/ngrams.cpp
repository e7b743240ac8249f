/*
 * Finds known word sequences in a document's text, allowing a few character edits, and looks up a
 * class's key phrases by their value. For NgramsDB, CheckData lower-cases the words and derives
 * each phrase and its edit limit, SortData sets the order, and MatchPhrase returns the first entry
 * in that order that fits. For ClassNgramsDB, SortData orders the phrases by value for the binary
 * search in LookupWord, and BuildGroups then sorts pointers to them into groups. These pointers
 * lead into the vector of phrases, so the groups must be built again after it changes.
 */
#include "classifier/text/ngrams.h"

#include <algorithm>

#include "classifier/text/database_xml.h"
#include "classifier/text/lower_case.h"
#include "core/tools/bounded_levenshtein.h"
#include "core/tunables/tunable.h"

namespace velmora::DC {

INT_THRESHOLD docclfr_ngram_maxlvdist("docclfr_ngram_maxlvdist", 5,
                                      "the most character edits at which a classifier n-gram still matches");
// The name lacks the "r" of "ngram"; threshold files know it so.
DOUBLE_THRESHOLD docclfr_ngam_minlvmatchquality(
    "docclfr_ngam_minlvmatchquality", 0.8,
    "the share of a classifier n-gram's characters that must match; the rest may be edits");

namespace {

constexpr char kNgramPrefix[] = "ngrams_";
constexpr char kClassNgramPrefix[] = "classngrams_";
constexpr char16_t kBlank = u' ';

enum NgramXmlId {
  kRootId = 0,
  kRecordId = 1,
  kWordsId = 2,
  kValueId = 3,
  kWeightId = 4,
  kLeftId = 5,
  kRightId = 6,
  kTopId = 7,
  kBottomId = 8,
  kDriftXId = 9,
  kDriftYId = 10,
  kGroupId = 11,
  kOtherId = -1,
};

constexpr XML_READER::TOKEN_ID kNgramNames[] = {{"", kOtherId},      {"Ngrams", kRootId}, {"Ngram", kRecordId},
                                                {"words", kWordsId}, {"value", kValueId}, {"*", kOtherId}};
constexpr XML_READER::TOKEN_ID kClassNgramNames[] = {{"", kOtherId},
                                                     {"ClassNgrams", kRootId},
                                                     {"ClassNgram", kRecordId},
                                                     {"words", kWordsId},
                                                     {"value", kValueId},
                                                     {"weight", kWeightId},
                                                     {"bbox_left", kLeftId},
                                                     {"bbox_right", kRightId},
                                                     {"bbox_top", kTopId},
                                                     {"bbox_bottom", kBottomId},
                                                     {"drift_cx", kDriftXId},
                                                     {"drift_cy", kDriftYId},
                                                     {"groupId", kGroupId},
                                                     {"*", kOtherId}};

// English, with no n-grams: a project without n-gram files holds this one language.
NgramsDB::Defaults NgramDefaults() {
  // Static, because the defaults hold only a pointer to it.
  static const std::vector<Ngram> english;
  return {{LANG_ENG, &english}};
}

// The words of a `words` attribute: its pieces between blanks, up to the first empty one.
void AppendWords(std::u16string_view text, WordList& words) {
  // The text "a b  c" gives "a" and "b", since the two blanks enclose an empty piece. The blank
  // that WordsAttribute leaves at the end does no harm: nothing is left after it, and the loop
  // ends.
  while (!text.empty()) {
    const size_t blank = text.find(kBlank);
    const std::u16string_view piece = text.substr(0, blank);
    if (piece.empty()) return;
    words.emplace_back(piece);
    if (blank == std::u16string_view::npos) return;
    text.remove_prefix(blank + 1);
  }
}

std::u16string WordsAttribute(const WordList& words) {
  std::u16string text;
  for (const std::u16string& word : words) text.append(word).append(1, kBlank);
  return text;
}

// The attributes that n-grams and key phrases share; false for an attribute of another id.
bool ReadNgramAttribute(const XML_READER::TOKEN& attribute, Ngram& ngram) {
  if (attribute.id == kWordsId) {
    AppendWords(AttributeText(attribute), ngram.words);
  } else if (attribute.id == kValueId) {
    ngram.value = AttributeText(attribute);
  } else {
    return false;
  }
  return true;
}

void WriteNgramAttributes(DatabaseXmlWriter& writer, const Ngram& ngram) {
  writer.AddAttribute(u"words", WordsAttribute(ngram.words));
  writer.AddAttribute(u"value", ngram.value);
}

// Maps the id of an XML attribute to the field it fills, or to null for an id without an integer
// field. A new field needs an entry here, a name in kClassNgramNames and a line in
// ConvertDataToXml, or it is lost between saving and loading.
int32_t* IntegerField(ClassNgram& ngram, int id) {
  switch (id) {
    case kWeightId: return &ngram.weight;
    case kLeftId: return &ngram.bbox_left;
    case kRightId: return &ngram.bbox_right;
    case kTopId: return &ngram.bbox_top;
    case kBottomId: return &ngram.bbox_bottom;
    case kDriftXId: return &ngram.drift_cx;
    case kDriftYId: return &ngram.drift_cy;
    case kGroupId: return &ngram.groupId;
    default: return nullptr;
  }
}

}  // namespace

// Derives `phrase` and `maxDistance` from the words, so it must run again whenever they change.
// The thresholds are read here and not while matching; a later change of them does not reach
// phrases already prepared.
int32_t Ngram::UpdatePhrase() {
  phrase.clear();
  for (const std::u16string& word : words) {
    // Compares addresses and not texts, so that a later word equal to the first still gets its
    // blank.
    if (&word != &words.front()) phrase += kBlank;
    phrase += word;
  }
  const double quality = docclfr_ngam_minlvmatchquality;
  // Adding 0.5 rounds to the nearest whole number. At a quality of 0.8, a phrase of 2 characters
  // gives 0.9 and so 0 edits, one of 11 gives 2.7 and so 2, and one of 30 gives 6, which a limit
  // of 5 then cuts.
  const auto by_quality = static_cast<int32_t>((1.0 - quality) * static_cast<double>(phrase.size()) + 0.5);
  maxDistance = std::min<int32_t>(docclfr_ngram_maxlvdist, by_quality);
  return maxDistance;
}

// Puts all phrases that are not mandatory into group 0 and the mandatory ones into one further
// group for each groupId. Each phrase notes its place, so that groups[groupIndex][groupPosition]
// leads back to it. Without phrases there are no groups, not even group 0.
void ClassNgrams::BuildGroups() {
  groups.clear();
  if (ngrams.empty()) return;
  // Pointers are sorted and not the phrases, whose order by value LookupWord relies on.
  std::vector<ClassNgram*> order;
  order.reserve(ngrams.size());
  for (ClassNgram& ngram : ngrams) order.push_back(&ngram);
  std::stable_sort(order.begin(), order.end(), [](const ClassNgram* a, const ClassNgram* b) {
    // Mandatory phrases have the same weight, so they come out side by side, ordered by groupId;
    // the loop below can then open a group at each change of the id.
    return a->weight != b->weight ? a->weight < b->weight : a->groupId < b->groupId;
  });

  // Group 0 exists even if all phrases are mandatory, so that the mandatory groups start at 1.
  groups.emplace_back();
  // No mandatory group is open yet. The first mandatory phrase opens one whatever its groupId, -2 included: in group 0
  // it would count as a plain phrase.
  int32_t current_group = -2;
  for (ClassNgram* ngram : order) {
    if (ngram->weight != kMandatoryPhrase) {
      ngram->groupIndex = 0;
    } else {
      // Mandatory phrases with the groupIds 3, 3 and 7 get the groupIndex 1, 1 and 2. A size of 1
      // means that only group 0 exists.
      if (ngram->groupId != current_group || groups.size() == 1) {
        groups.emplace_back();
        current_group = ngram->groupId;
      }
      ngram->groupIndex = static_cast<int32_t>(groups.size() - 1);
    }
    auto& group = groups[ngram->groupIndex];
    ngram->groupPosition = static_cast<int32_t>(group.size());
    group.push_back(ngram);
  }
}

// Orders two lists word by word, by code units, and returns -1, 0 or 1. A list that is the
// beginning of the other comes first: {"new"} stands before {"new", "york"}.
int CompareWordLists(const WordList& a, const WordList& b) {
  auto i = a.begin();
  auto j = b.begin();
  for (; i != a.end() && j != b.end(); ++i, ++j) {
    if (const int order = i->compare(*j); order != 0) return order < 0 ? -1 : 1;
  }
  if (i == a.end() && j == b.end()) return 0;
  return i == a.end() ? -1 : 1;
}

bool NgramLess::operator()(const Ngram& a, const Ngram& b) const {
  static const std::u16string kNoWord;
  const std::u16string& first_a = a.words.empty() ? kNoWord : a.words.front();
  const std::u16string& first_b = b.words.empty() ? kNoWord : b.words.front();
  if (const int order = first_a.compare(first_b); order != 0) return order < 0;
  // Of phrases with the same first word, the one with more words comes first. MatchPhrase stops at
  // the first fit, so "new york city" must be tried before "new york".
  return a.words.size() > b.words.size();
}

NgramsDB* NgramsDB::CreateDefaultDB(ProjectFiles* project, const std::string& folder) {
  auto* db = new NgramsDB(project, NgramDefaults(), kNgramPrefix, folder);
  db->Reload();
  return db;
}

// Compares each phrase with the text from the start of `word` on and returns the first that fits,
// not the one with the fewest edits. `next` is written only on a match.
const Ngram* NgramsDB::MatchPhrase(LANGUAGES language, const std::u16string& text,
                                   std::list<WordResult>::const_iterator word,
                                   std::list<WordResult>::const_iterator end,
                                   std::list<WordResult>::const_iterator* next) const {
  if (word == end) return nullptr;
  const std::vector<Ngram>* ngrams = GetData(language);
  if (!ngrams || ngrams->empty()) return nullptr;

  const int text_length = static_cast<int>(text.size());
  const int start = word->firstChar;
  // A word without a valid position, such as a firstChar of -1, cannot be matched.
  if (start < 0 || start > text_length) return nullptr;
  const char16_t* rest = text.data() + start;
  const int rest_length = text_length - start;

  for (const Ngram& ngram : *ngrams) {
    // A phrase without words matches nothing.
    if (ngram.phrase.empty()) continue;
    int covered = 0;
    int distance = BoundedLevenshtein(ngram.phrase.data(), static_cast<int>(ngram.phrase.size()), rest, rest_length, 0,
                                      ngram.maxDistance, &covered);
    // The position in the text just behind the part that the phrase covers.
    const int match_end = start + std::max(covered, 0);
    // The phrase must end where a word ends.
    if (match_end < text_length && text[match_end] != kBlank) ++distance;
    // An end inside a word has been counted as one more edit. With a limit of 2, a phrase with one
    // edit still passes there, but one with two does not; a limit of 0 demands an exact match up
    // to a blank or the end of the text.
    if (distance > ngram.maxDistance) continue;

    *next = word;
    // Moves past each word that begins inside the match. For "new york" in "new york city" the
    // match ends at 8 and the words start at 0, 4 and 9, so `next` is "city". If nothing was
    // covered, `next` stays at `word`.
    if (match_end > start) {
      *next = std::find_if(std::next(word), end, [&](const WordResult& w) { return w.firstChar >= match_end; });
    }
    return &ngram;
  }
  return nullptr;
}

bool NgramsDB::CheckData(LANGUAGES language, std::vector<Ngram>& ngrams) {
  for (Ngram& ngram : ngrams) {
    // The words come first, because UpdatePhrase joins them as they are at that moment.
    for (std::u16string& word : ngram.words) LowerInPlace(word, language);
    ngram.UpdatePhrase();
  }
  return true;
}

bool NgramsDB::SortData(std::vector<Ngram>& ngrams) {
  std::stable_sort(ngrams.begin(), ngrams.end(), NgramLess());
  return true;
}

// Only the words and the value are written; the phrase and its edit limit are derived again by
// CheckData.
bool NgramsDB::ConvertDataToXml(const std::vector<Ngram>& ngrams, std::u16string& xml) {
  DatabaseXmlWriter writer(u"Ngrams");
  for (const Ngram& ngram : ngrams) {
    writer.StartRecord(u"Ngram");
    WriteNgramAttributes(writer, ngram);
    writer.EndRecord();
  }
  xml = writer.Finish();
  return true;
}

bool NgramsDB::ConvertXmlToData(const std::u16string& xml, std::vector<Ngram>& ngrams) {
  ngrams.clear();
  return ReadDatabaseXml(xml, kNgramNames, kRecordId, [&](const XML_READER::ELEMENT& element) {
    Ngram ngram;
    // Attributes with other ids are passed over. The phrase stays empty until CheckData runs, and
    // until then MatchPhrase skips the n-gram.
    for (const XML_READER::TOKEN& attribute : element.attributes) ReadNgramAttribute(attribute, ngram);
    ngrams.push_back(std::move(ngram));
  });
}

ClassNgramsDB* ClassNgramsDB::CreateDefaultDB(ProjectFiles* project, const std::string& classFolder) {
  auto* db = new ClassNgramsDB(project, {}, kClassNgramPrefix, classFolder);
  db->Reload();
  return db;
}

// Accepts the value with or without a mark at both ends. The pointer leads into the database's own
// data and holds only as long as that is not changed.
const ClassNgram* ClassNgramsDB::LookupWord(LANGUAGES language, std::u16string_view word) const {
  std::u16string_view key = word;
  // The length check keeps a single mark from counting as both ends. Two marks alone leave an
  // empty key, which finds nothing.
  if (key.size() >= 2 && key.front() == kNgramMark && key.back() == kNgramMark) key = key.substr(1, key.size() - 2);
  if (key.empty()) return nullptr;
  const ClassNgrams* data = GetData(language);
  if (!data || data->ngrams.empty()) return nullptr;
  // Relies on the order by value that SortData makes; of several phrases with the same value, the
  // first is found.
  const auto found = std::lower_bound(data->ngrams.begin(), data->ngrams.end(), key,
                                      [](const ClassNgram& n, std::u16string_view k) { return n.value < k; });
  return found != data->ngrams.end() && found->value == key ? &*found : nullptr;
}

bool ClassNgramsDB::SortData(ClassNgrams& data) {
  std::stable_sort(data.ngrams.begin(), data.ngrams.end(),
                   [](const ClassNgram& a, const ClassNgram& b) { return a.value < b.value; });
  // Must follow the sort: it moves the phrases between the slots of the vector, and older pointers
  // would then lead to other phrases.
  data.BuildGroups();
  return true;
}

// groupIndex and groupPosition are not written, since BuildGroups works them out from the weight
// and the groupId.
bool ClassNgramsDB::ConvertDataToXml(const ClassNgrams& data, std::u16string& xml) {
  DatabaseXmlWriter writer(u"ClassNgrams");
  for (const ClassNgram& ngram : data.ngrams) {
    writer.StartRecord(u"ClassNgram");
    WriteNgramAttributes(writer, ngram);
    writer.AddAttribute(u"weight", ngram.weight);
    writer.AddAttribute(u"bbox_left", ngram.bbox_left);
    writer.AddAttribute(u"bbox_right", ngram.bbox_right);
    writer.AddAttribute(u"bbox_top", ngram.bbox_top);
    writer.AddAttribute(u"bbox_bottom", ngram.bbox_bottom);
    writer.AddAttribute(u"drift_cx", ngram.drift_cx);
    writer.AddAttribute(u"drift_cy", ngram.drift_cy);
    writer.AddAttribute(u"groupId", ngram.groupId);
    writer.EndRecord();
  }
  xml = writer.Finish();
  return true;
}

bool ClassNgramsDB::ConvertXmlToData(const std::u16string& xml, ClassNgrams& data) {
  data.ngrams.clear();
  const bool read = ReadDatabaseXml(xml, kClassNgramNames, kRecordId, [&](const XML_READER::ELEMENT& element) {
    ClassNgram ngram;
    for (const XML_READER::TOKEN& attribute : element.attributes) {
      if (ReadNgramAttribute(attribute, ngram)) continue;
      // An attribute that is absent leaves its field at the default of ClassNgram, and an unknown
      // one is ignored.
      if (int32_t* field = IntegerField(ngram, attribute.id)) *field = attribute.get_value_int();
    }
    data.ngrams.push_back(std::move(ngram));
  });
  // Waits for the last phrase, because a growing vector may move its elements. It runs even after
  // a failed read, as the old groups point to phrases that were cleared above.
  data.BuildGroups();
  return read;
}

}  // namespace velmora::DC
