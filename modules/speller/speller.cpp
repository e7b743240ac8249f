// The speller module over Hunspell: it serves every Hunspell dictionary installed on the system as a language
// dictionary. Dictionaries are found without being loaded, and one that the library attaches opens at its first check:
// every page attaches the dictionaries of its languages while its zones are found, but a page with no word to judge, or
// a host that only finds zones, need not load the seven megabytes of a dictionary.
//
// Word checks come from many threads at once, each with suggestion data of its own. A dictionary keeps a pool of
// checkers (a Hunspell object is not safe for concurrent use) and a cache of verdicts sharded by word, so that checks
// of a batch neither wait for one checker nor for one lock.
#include <iconv.h>
#include <velmora/languages.h>
#include <hunspell.hxx>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "spell/speller_entries.h"
#include "spell/speller_suggestions.h"
#include "support/memory.h"

using namespace velmora;

namespace {

constexpr const char* kStandardFolders[] = {"/usr/share/hunspell", "/usr/share/myspell/dicts", "/usr/share/myspell"};
constexpr int kFailure = kSpellerFailure;
// The verdicts kept, about a hundred bytes each with its word: a book's vocabulary. Bounded at a million, the cache of
// a long batch grew with every new word and misreading it met, towards a hundred megabytes.
constexpr size_t kCacheShards = 64;
constexpr size_t kCacheShardLimit = 256;
// A check takes a tenth of a millisecond, and another checker holds about 7 MB of the dictionary: a thread that finds
// every checker busy opens one more only once it has waited this long, as for a checker that suggests words or whose
// thread the system has set aside. Opened at the first overlap, a long batch, which meets more of them, ended with
// more checkers than a short one.
constexpr auto kPatienceForChecker = std::chrono::milliseconds(20);
// A dictionary's tables, a small block for each word, take five to twelve times the size of its word list (English
// 8.3 MB for 0.8, Spanish 9.1 for 0.8, Russian 17.8 for 3.3).
constexpr uintmax_t kTablesPerWordListByte = 12;

struct Installed {
  std::string aff, dic;
  std::filesystem::path file;  // the word list that `dic` is, its links followed
  SpellerLanguage record{};
};

// The folders to search: those of the DICPATH variable when it is set, else the system's.
std::vector<std::string> DictionaryFolders() {
  std::vector<std::string> folders;
  if (const char* path = std::getenv("DICPATH"); path && *path) {
    std::string list = path;
    for (size_t start = 0; start <= list.size();) {
      const size_t end = std::min(list.find(':', start), list.size());
      if (end > start) folders.push_back(list.substr(start, end - start));
      start = end + 1;
    }
    return folders;
  }
  return {std::begin(kStandardFolders), std::end(kStandardFolders)};
}

// The script subtags of dictionary names, as in "sr_Latn_RS", with the script group of the library they mean.
struct ScriptSubtag {
  const char* subtag;
  SCRIPT_GROUP script;
};
constexpr ScriptSubtag kScriptSubtags[] = {{"Latn", SCRIPT_LATIN},
                                           {"Cyrl", SCRIPT_CYRILLIC},
                                           {"Grek", SCRIPT_GREEK},
                                           {"Arab", SCRIPT_RIGHT_TO_LEFT},
                                           {"Hebr", SCRIPT_RIGHT_TO_LEFT}};
constexpr size_t kScriptSubtagLetters = 4;

// The language that a BCP 47 tag names, or LANG_NO. A tag of English only counts when the name is English: the
// lookup falls back to English for what it does not know.
LANGUAGES LanguageOfTag(const std::string& tag, const std::string& primary) {
  LANGUAGES language = LANG_NO;
  if (ChrSelectLanguage(LANGCODE_BCP_47, tag.c_str(), &language, nullptr) != 0 || language < 0) return LANG_NO;
  return language == LANG_ENG && primary != "en" ? LANG_NO : language;
}

// Whether a language of the library is written in the script that a subtag names.
bool WrittenIn(LANGUAGES language, const std::string& subtag) {
  LANGUAGE_INFO info{};
  if (ChrGetLanguageInfo(language, &info) != 0) return false;
  return std::any_of(std::begin(kScriptSubtags), std::end(kScriptSubtags), [&](const ScriptSubtag& known) {
    return strcasecmp(known.subtag, subtag.c_str()) == 0 && (info.script & known.script) != 0;
  });
}

// "en_US", "sr_Latn_RS" or "de_DE_frami" as a language of the library; LANG_NO when none fits. A script subtag
// decides between the languages of one tongue written in two scripts: "sr_Latn_RS" is Serbian in Latin letters,
// "sr_RS" Serbian in Cyrillic. A dictionary in a script that the language found is not written in serves none: its
// words are not those that a page of that language shows.
LANGUAGES LanguageOf(const std::string& name) {
  const size_t rest = name.find_first_of("_-");
  const std::string primary = name.substr(0, rest);
  if (rest != std::string::npos) {
    const std::string second = name.substr(rest + 1, name.find_first_of("_-", rest + 1) - rest - 1);
    const bool script = second.size() == kScriptSubtagLetters &&
                        std::all_of(second.begin(), second.end(), [](char c) { return std::isalpha(uint8_t(c)); });
    if (script) {
      const LANGUAGES language = LanguageOfTag(primary + "-" + second, primary);
      return language != LANG_NO && WrittenIn(language, second) ? language : LANG_NO;
    }
    const LANGUAGES language = LanguageOfTag(primary + "-" + second.substr(0, 2), primary);
    if (language != LANG_NO) return language;
  }
  return LanguageOfTag(primary, primary);
}

std::vector<Installed> FindInstalledDictionaries() {
  std::vector<Installed> found;
  std::error_code error;
  for (const std::string& folder : DictionaryFolders()) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      if (entry.path().extension() == ".dic") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& dic : files) {
      std::filesystem::path aff = dic;
      aff.replace_extension(".aff");
      if (!std::filesystem::exists(aff, error)) continue;
      const std::string name = dic.stem().string();
      const LANGUAGES language = LanguageOf(name);
      if (language < 0) continue;
      // A distribution installs one dictionary under the names of several regions as links to one file ("sr_ME" to
      // "sr_RS"): served under each name, it was opened and asked twice for every word of the page. It is served
      // once, under the name of the file itself where that is installed too.
      std::filesystem::path file = std::filesystem::weakly_canonical(dic, error);
      if (error) file = dic;
      const auto same = std::find_if(found.begin(), found.end(), [&](const Installed& other) {
        return other.file == file && other.record.language == language;
      });
      const bool is_link = std::filesystem::is_symlink(dic, error);
      if (same != found.end() && (is_link || !std::filesystem::is_symlink(same->dic, error))) continue;
      Installed entry;
      entry.aff = aff.string();
      entry.dic = dic.string();
      entry.file = file;
      entry.record.language = language;
      LANGUAGE_INFO info{};
      std::string description = name;
      if (ChrGetLanguageInfo(language, &info) == 0 && info.english_name) {
        description = std::string(info.english_name) + " (" + name + ")";
      }
      std::strncpy(entry.record.description, description.c_str(), kSpellerDescriptionBytes - 1);
      if (same != found.end()) {
        *same = std::move(entry);
      } else {
        found.push_back(std::move(entry));
      }
    }
  }
  return found;
}

// The dictionaries found when the library last asked for the list. The library asks at each of its starts, and the
// module stays loaded between them: a dictionary installed, or a DICPATH changed, before a later start is served.
std::mutex installed_lock;
std::shared_ptr<const std::vector<Installed>> installed_now;

std::shared_ptr<const std::vector<Installed>> InstalledDictionaries(bool look_again = false) {
  const std::lock_guard lock(installed_lock);
  if (look_again || !installed_now)
    installed_now = std::make_shared<const std::vector<Installed>>(FindInstalledDictionaries());
  return installed_now;
}

// Converts between UTF-16 and a dictionary's encoding.
class Converter {
 public:
  explicit Converter(const std::string& encoding)
      : utf8_(encoding.empty() || strcasecmp(encoding.c_str(), "UTF-8") == 0) {
    if (utf8_) return;
    to_ = iconv_open(encoding.c_str(), "UTF-16LE");
    from_ = iconv_open("UTF-16LE", encoding.c_str());
  }
  ~Converter() {
    if (to_ != reinterpret_cast<iconv_t>(-1)) iconv_close(to_);
    if (from_ != reinterpret_cast<iconv_t>(-1)) iconv_close(from_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool ToDictionary(std::u16string_view word, std::string* out) {
    out->clear();
    if (utf8_) return Utf8Of(word, out);
    return Run(to_, word.data(), word.size() * 2, out);
  }
  bool FromDictionary(const std::string& text, std::u16string* out) {
    out->clear();
    std::string bytes;
    if (utf8_) return Utf16Of(text, out);
    if (!Run(from_, text.data(), text.size(), &bytes)) return false;
    out->assign(bytes.size() / 2, u'\0');
    std::memcpy(out->data(), bytes.data(), out->size() * 2);
    return true;
  }

 private:
  static bool Utf8Of(std::u16string_view word, std::string* out) {
    for (size_t i = 0; i < word.size(); ++i) {
      char32_t code = word[i];
      if (code >= 0xD800 && code < 0xDC00 && i + 1 < word.size() && word[i + 1] >= 0xDC00 && word[i + 1] < 0xE000) {
        code = 0x10000 + ((code - 0xD800) << 10) + (word[++i] - 0xDC00);
      } else if (code >= 0xD800 && code < 0xE000) {
        return false;
      }
      if (code < 0x80) {
        out->push_back(static_cast<char>(code));
      } else if (code < 0x800) {
        out->push_back(static_cast<char>(0xC0 | code >> 6));
        out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
      } else if (code < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | code >> 12));
        out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
      } else {
        out->push_back(static_cast<char>(0xF0 | code >> 18));
        out->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
      }
    }
    return true;
  }
  static bool Utf16Of(const std::string& text, std::u16string* out) {
    for (size_t i = 0; i < text.size();) {
      const auto lead = static_cast<uint8_t>(text[i]);
      const int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
      if (extra < 0 || i + static_cast<size_t>(extra) >= text.size() + (extra == 0 ? 1 : 0)) return false;
      char32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
      for (int k = 1; k <= extra; ++k)
        code = code << 6 | (static_cast<uint8_t>(text[i + static_cast<size_t>(k)]) & 0x3F);
      i += static_cast<size_t>(extra) + 1;
      if (code >= 0x10000) {
        code -= 0x10000;
        out->push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
        out->push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
      } else {
        out->push_back(static_cast<char16_t>(code));
      }
    }
    return true;
  }
  static bool Run(iconv_t converter, const void* data, size_t size, std::string* out) {
    if (converter == reinterpret_cast<iconv_t>(-1)) return false;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    std::string buffer(size * 4 + 16, '\0');
    char* input = const_cast<char*>(static_cast<const char*>(data));
    char* output = buffer.data();
    size_t left = size, room = buffer.size();
    if (iconv(converter, &input, &left, &output, &room) == static_cast<size_t>(-1)) return false;
    buffer.resize(buffer.size() - room);
    *out = std::move(buffer);
    return true;
  }

  bool utf8_;
  iconv_t to_ = reinterpret_cast<iconv_t>(-1);
  iconv_t from_ = reinterpret_cast<iconv_t>(-1);
};

// Readies the calling thread's heap for the tables of `dictionary`, which it is about to open.
const Installed& WithHeapReadyFor(const Installed& dictionary) {
  std::error_code error;
  const uintmax_t words = std::filesystem::file_size(dictionary.dic, error);
  if (!error) ReadyThreadHeapFor(static_cast<size_t>(std::min<uintmax_t>(words * kTablesPerWordListByte, SIZE_MAX)));
  return dictionary;
}

// One Hunspell object with its converter; used by one thread at a time.
struct Checker {
  Checker(const Installed& dictionary)
      : hunspell(WithHeapReadyFor(dictionary).aff.c_str(), dictionary.dic.c_str()),
        converter(hunspell.get_dict_encoding()) {}
  Hunspell hunspell;
  Converter converter;
};

class Speller {
 public:
  explicit Speller(const Installed& dictionary)
      : dictionary_(dictionary), limit_(std::clamp<int>(static_cast<int>(std::thread::hardware_concurrency()), 2, 8)) {}

  // A checker for the caller's scope.
  class Lease {
   public:
    Lease(Speller& speller) : speller_(speller), checker_(speller.Take()) {}
    ~Lease() { speller_.Give(std::move(checker_)); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Checker* operator->() { return checker_.get(); }

   private:
    Speller& speller_;
    std::unique_ptr<Checker> checker_;
  };

  bool IsGood(const std::u16string& word) {
    Shard& shard = shards_[std::hash<std::u16string>()(word) % kCacheShards];
    {
      std::shared_lock lock(shard.lock);
      if (const auto found = shard.verdicts.find(word); found != shard.verdicts.end()) return found->second;
    }
    bool good = false;
    {
      Lease checker(*this);
      std::string bytes;
      good = checker->converter.ToDictionary(word, &bytes) && checker->hunspell.spell(bytes);
    }
    std::unique_lock lock(shard.lock);
    if (shard.verdicts.size() >= kCacheShardLimit) shard.verdicts.clear();
    shard.verdicts.emplace(word, good);
    return good;
  }

  std::vector<std::u16string> Suggest(const std::u16string& word) {
    std::vector<std::u16string> suggestions;
    Lease checker(*this);
    std::string bytes;
    if (!checker->converter.ToDictionary(word, &bytes)) return suggestions;
    for (const std::string& suggestion : checker->hunspell.suggest(bytes)) {
      std::u16string units;
      if (checker->converter.FromDictionary(suggestion, &units) && !units.empty() &&
          units.size() < static_cast<size_t>(kSpellerWordUnits)) {
        suggestions.push_back(std::move(units));
      }
    }
    return suggestions;
  }

 private:
  struct Shard {
    std::shared_mutex lock;
    std::unordered_map<std::u16string, bool> verdicts;
  };

  // The first checker, opened by the first check. The threads that check while it opens wait for it rather than load
  // the dictionary again; one whose opening fails leaves the next check to try anew.
  void OpenFirst() {
    std::call_once(first_opened_, [&] {
      auto checker = std::make_unique<Checker>(dictionary_);
      const std::lock_guard lock(pool_lock_);
      ++created_;
      idle_.push_back(std::move(checker));
    });
  }

  std::unique_ptr<Checker> Take() {
    OpenFirst();
    std::unique_lock lock(pool_lock_);
    const auto some_idle = [&] { return !idle_.empty(); };
    const bool returned = returned_.wait_for(lock, kPatienceForChecker, some_idle);
    if (!returned && created_ < limit_) {
      ++created_;
      lock.unlock();
      try {
        return std::make_unique<Checker>(dictionary_);
      } catch (...) {
        // The place goes back, so that a failed opening does not lower the limit for good.
        lock.lock();
        --created_;
        throw;
      }
    }
    returned_.wait(lock, some_idle);
    std::unique_ptr<Checker> checker = std::move(idle_.back());
    idle_.pop_back();
    return checker;
  }

  void Give(std::unique_ptr<Checker> checker) {
    {
      std::lock_guard lock(pool_lock_);
      idle_.push_back(std::move(checker));
    }
    returned_.notify_one();
  }

  const Installed dictionary_;
  const int limit_;
  std::mutex pool_lock_;
  std::condition_variable returned_;
  std::vector<std::unique_ptr<Checker>> idle_;
  int created_ = 0;
  std::once_flag first_opened_;
  std::array<Shard, kCacheShards> shards_;
};

}  // namespace

extern "C" {

int SP_GetNextLang(SpellerLanguage* record, int32_t* context);

int SP_GetFirstLang(SpellerLanguage* record, int32_t* context) {
  if (!record || !context) return kFailure;
  *context = -1;
  InstalledDictionaries(true);
  return SP_GetNextLang(record, context);
}

int SP_GetNextLang(SpellerLanguage* record, int32_t* context) {
  if (!record || !context) return kFailure;
  const std::shared_ptr<const std::vector<Installed>> snapshot = InstalledDictionaries();
  const std::vector<Installed>& installed = *snapshot;
  const int32_t next = *context + 1;
  if (next < 0 || static_cast<size_t>(next) >= installed.size()) return kFailure;
  *record = installed[static_cast<size_t>(next)].record;
  *context = next;
  return 0;
}

int SP_Free() { return 0; }

int SP_Init(const SpellerInit* record, void** speller) try {
  if (!record || !speller) return kFailure;
  *speller = nullptr;
  const std::shared_ptr<const std::vector<Installed>> installed = InstalledDictionaries();
  for (const Installed& dictionary : *installed) {
    if (dictionary.record.language == record->language &&
        std::strncmp(dictionary.record.description, record->name, sizeof record->name) == 0) {
      *speller = new Speller(dictionary);
      return 0;
    }
  }
  return kFailure;
} catch (...) {
  return kFailure;
}

int SP_Close(void* speller) {
  delete static_cast<Speller*>(speller);
  return 0;
}

int SP_GetCodePage(void* speller, char* name) { return SpellerUnicodeCodePage(speller, name); }

int SP_IsGoodWord(void* speller, const void* word, int32_t* found, void* suggestions) try {
  if (!speller || !word || !found) return kFailure;
  std::u16string text(static_cast<const char16_t*>(word));
  StartSuggestions(suggestions, text);
  *found = static_cast<Speller*>(speller)->IsGood(text) ? 1 : 0;
  return 0;
} catch (...) {
  return kFailure;
}

int SP_SuggFirst(void* speller, void* word, int32_t* more, void* suggestions) try {
  auto* data = static_cast<SpellerSuggestions*>(suggestions);
  if (!speller || !word || !more || !data) return kFailure;
  data->list = static_cast<Speller*>(speller)->Suggest(data->word);
  data->next = 0;
  return HandOutSuggestion(*data, word, more);
} catch (...) {
  return kFailure;
}

int SP_SuggNext(void* speller, void* word, int32_t* more, void* suggestions) {
  return SpellerSuggNext(speller, word, more, suggestions);
}

int SP_WildFirst(void*, const void*, void*, int32_t* more, void*) {
  if (more) *more = 0;
  return kFailure;
}

int SP_WildNext(void*, void*, int32_t* more, void*) {
  if (more) *more = 0;
  return kFailure;
}

int SP_CreateSuggData(void* speller, void** suggestions) { return SpellerCreateSuggData(speller, suggestions); }

int SP_FreeSuggData(void* suggestions) { return SpellerFreeSuggData(suggestions); }

}  // extern "C"
