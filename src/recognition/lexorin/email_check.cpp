#include <velmora/characters.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "geometry/rect.h"
#include "page/letters/letter_store.h"
#include "page/page.h"
#include "recognition/lexorin/lexorin.h"

namespace velmora {
namespace {

// Tried in this order; the first that occurs is taken. The misreadings of ".com" are among them, to be repaired.
constexpr std::array<std::u16string_view, 40> kTopLevelDomains = {
    u".com", u".org", u".gov", u".net", u".edu", u".int", u".mil", u".corn", u".cam", u".asp",
    u".pro", u".biz", u".cgi", u".co",  u".us",  u".uk",  u".br",  u".cc",   u".de",  u".fr",
    u".jp",  u".ru",  u".it",  u".es",  u".nl",  u".pt",  u".ro",  u".be",   u".gr",  u".no",
    u".mx",  u".pl",  u".tw",  u".at",  u".tv",  u".se",  u".ws",  u".hu",   u".tr",  u".dk"};
constexpr std::u16string_view kMisreadCorn = u".corn";
constexpr std::u16string_view kMisreadCam = u".cam";

// A space much wider than the gaps between the address's letters separates words.
constexpr int kSpaceToGap = 4;
constexpr int kLeastGap = 2;
constexpr int kShortestDomain = 4;

struct DomainSpace {
  int offset;  // from the letter after "@"
  int width;
};

struct FoundSuffix {
  int position;  // in the domain text
  std::u16string_view suffix;
};

// The domain after one "@": its characters without the spaces, each with its letter's offset from the letter after
// "@", and the spaces.
struct Domain {
  std::u16string text;
  std::vector<int> offsets;
  std::vector<DomainSpace> spaces;
  int letters_read = 0;
  int average_gap = kLeastGap;
};

class EmailCheck {
 public:
  explicit EmailCheck(CLetterCont& letters) : letters_(letters) {}

  void Run() {
    for (int i = 0; i < letters_.Count(); ++i) {
      if (letters_[i].code == u'@') i = CheckAt(i);
    }
  }

 private:
  int Count() const { return letters_.Count(); }
  LETTER& At(int index) { return letters_[index]; }

  bool EndsAddress(int index) { return index + 1 >= Count() || EndsLine(At(index + 1)) || IsSpace(At(index + 1)); }
  bool IsDoubled(int index) { return index + 1 < Count() && Box(At(index)) == Box(At(index + 1)); }

  // The domain ends before the punctuation that follows it, and before the "@" of a second address: an address holds
  // one, and a domain read on into the next address would lose the space between the two.
  Domain ReadDomain(int first) {
    Domain domain;
    int gap_sum = 0;
    int gaps = 0;
    int index = first;
    for (; index < Count(); ++index) {
      const LETTER& letter = At(index);
      if (EndsLine(letter) || (letter.code != u'.' && ChrUIsPunct(letter.code)) || letter.code == u'@') break;
      if (IsSpace(letter)) {
        domain.spaces.push_back({index - first, letter.width});
        continue;
      }
      domain.text.push_back(letter.code);
      domain.offsets.push_back(index - first);
      if (!EndsAddress(index) && (letter.code == u'.' || !IsDoubled(index))) {
        gap_sum += At(index + 1).left - Right(letter);
        ++gaps;
      }
    }
    domain.letters_read = index - first;
    domain.average_gap = gaps == 0 ? kLeastGap : std::max(kLeastGap, gap_sum / gaps);
    return domain;
  }

  static std::vector<FoundSuffix> FindSuffixes(std::u16string_view text) {
    std::vector<FoundSuffix> found;
    for (size_t from = 0; from < text.size();) {
      const FoundSuffix* next = nullptr;
      FoundSuffix candidate{};
      for (const std::u16string_view suffix : kTopLevelDomains) {
        const size_t at = text.find(suffix, from);
        if (at == std::u16string_view::npos) continue;
        candidate = {static_cast<int>(at), suffix};
        next = &candidate;
        break;
      }
      if (next == nullptr) break;
      found.push_back(*next);
      from = next->position + next->suffix.size();
    }
    return found;
  }

  // ".cam" and ".corn" for ".com"; the spaces behind a removed letter move down with it.
  void FixSuffixes(int first, Domain& domain, const std::vector<FoundSuffix>& found) {
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
      if (it->suffix == kMisreadCam) {
        At(first + domain.offsets[it->position + 2]).code = u'o';
      } else if (it->suffix == kMisreadCorn) {
        const int r = first + domain.offsets[it->position + 3];
        const int n = first + domain.offsets[it->position + 4];
        LETTER& joined = At(r);
        if (Box(joined) != Box(At(n))) SetBox(joined, BoundingBox(Box(joined), Box(At(n))));
        joined.code = u'm';
        letters_.DeleteLetter(n);
        for (DomainSpace& space : domain.spaces) {
          if (space.offset > n - first) --space.offset;
        }
      }
    }
  }

  // Spaces of the local part that are no wider than the address's own.
  std::vector<int> LocalSpaces(int at, int widest_domain_space, int average_gap) {
    std::vector<int> spaces;
    for (int index = at - 1; index >= 1; --index) {
      const LETTER& letter = At(index);
      const char16_t c = letter.code;
      if (ChrUIsAlpha(c) || ChrUIsDigit(c) || std::u16string_view(u"+-._").find(c) != std::u16string_view::npos) {
        continue;
      }
      if (IsSpace(letter) && letter.width != 0 && letter.width <= kSpaceToGap * average_gap &&
          letter.width <= widest_domain_space) {
        spaces.push_back(index);
        continue;
      }
      // A space that starts the local part separates it from the word before.
      if (!IsSpace(letter) && !spaces.empty() && spaces.back() == index + 1) spaces.pop_back();
      break;
    }
    return spaces;
  }

  // Returns the index of the last letter that the address took.
  int CheckAt(int at) {
    const int first = at + 1;
    Domain domain = ReadDomain(first);
    if (static_cast<int>(domain.text.size()) < kShortestDomain) return at;
    const std::vector<FoundSuffix> found = FindSuffixes(domain.text);
    if (found.empty()) return at;
    const int suffix_end = found.back().position + static_cast<int>(found.back().suffix.size());
    const int end_offset = domain.offsets[suffix_end - 1] + 1;
    const int after = first + end_offset;
    if (after >= Count() || !(IsSpace(At(after)) || ChrUIsPunct(At(after).code))) return at;

    // Spaces behind the address belong to the words that follow it.
    std::erase_if(domain.spaces, [&](const DomainSpace& space) { return space.offset >= end_offset; });
    int widest = 0;
    for (const DomainSpace& space : domain.spaces) widest = std::max(widest, space.width);
    const int before = Count();
    FixSuffixes(first, domain, found);
    const int limit = kSpaceToGap * domain.average_gap;
    for (auto it = domain.spaces.rbegin(); it != domain.spaces.rend(); ++it) {
      if (it->width < limit) letters_.DeleteLetter(first + it->offset);
    }
    int last = first + end_offset - 1 - (before - Count());
    if (at >= 2) {
      const std::vector<int> local = LocalSpaces(at, widest, domain.average_gap);
      for (const int index : local) letters_.DeleteLetter(index);
      last -= static_cast<int>(local.size());
    }
    return last;
  }

  CLetterCont& letters_;
};

}  // namespace

RECERR LexorinCheckEmail(CPage& page) {
  EmailCheck(page.GetLetters()).Run();
  return REC_OK;
}

}  // namespace velmora
