// Words read in the look-alike letters of another script, with English beside Russian or Greek.
#include <gtest/gtest.h>
#include <velmora/languages.h>

#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "engines/reader/line_reader.h"
#include "engines/reader/lines.h"
#include "support/text.h"
#include "support/unicode.h"
#include "tests/engines/symbol_text.h"

namespace velmora::reader {
namespace {

constexpr int kPitch = 10;  // columns from one character of a line to the next, a space taking one too

// The symbols of a line whose words stand apart by single spaces, the first seen at column `first`.
std::vector<Symbol> SymbolsOf(std::u16string_view line, int first = 0) {
  std::vector<Symbol> symbols;
  bool starts_word = true;
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] == u' ') {
      starts_word = true;
      continue;
    }
    const int centre = first + static_cast<int>(i) * kPitch;
    symbols.push_back({.code = line[i], .starts_word = std::exchange(starts_word, false), .rough_centre = centre});
  }
  return symbols;
}

TEST(ScriptTwins, AWordOfTwinsTakesTheScriptOfTheWordsAroundIt) {
  constexpr int kRussianAndEnglish = SCRIPT_CYRILLIC | SCRIPT_LATIN, kGreekAndEnglish = SCRIPT_GREEK | SCRIPT_LATIN;
  struct Case {
    int scripts;
    std::u16string_view read, written;
  };
  const Case cases[] = {
      // Cyrillic twins between Latin words, and beside one at a line's end when they hold a digit.
      {kRussianAndEnglish, u"Lenovo ThinkPad Х1 Carbon", u"Lenovo ThinkPad X1 Carbon"},
      {kRussianAndEnglish, u"ноутбук Lenovo ThinkPad Х1", u"ноутбук Lenovo ThinkPad X1"},
      {kRussianAndEnglish, u"Х1 Carbon оплачен", u"X1 Carbon оплачен"},
      // Russian words of letters alone beside a Latin word at a line's start or end.
      {kRussianAndEnglish, u"вместе с iPhone с", u"вместе с iPhone с"},
      {kRussianAndEnglish, u"На Windows 11 Pro", u"На Windows 11 Pro"},
      // Latin twins with small letters between Cyrillic words, and capitalized at a line's start.
      {kRussianAndEnglish, u"Ha прошлой неделе", u"На прошлой неделе"},
      {kRussianAndEnglish, u"сообщения Ha адрес", u"сообщения На адрес"},
      {kRussianAndEnglish, u"дом a также сад", u"дом а также сад"},
      // A lone capital begins a sentence with a preposition or an article, as no abbreviation does.
      {kRussianAndEnglish, u"B субботу музей", u"В субботу музей"},
      {kGreekAndEnglish, u"H διεύθυνση του", u"Η διεύθυνση του"},
      // An abbreviation in capitals stays Latin, and so does a word with a letter that has no twin.
      {kRussianAndEnglish, u"в системе OPEC и", u"в системе OPEC и"},
      {kRussianAndEnglish, u"прошлой Lenovo неделе", u"прошлой Lenovo неделе"},
      // Words of the two scripts on either side, and a lone small letter at a line's end.
      {kRussianAndEnglish, u"ThinkPad Х1 оплачен", u"ThinkPad Х1 оплачен"},
      {kRussianAndEnglish, u"прошлой a", u"прошлой a"},
      // Greek.
      {kGreekAndEnglish, u"μία Popa και", u"μία \u03A1\u03BF\u03C1\u03B1 και"},
      {kGreekAndEnglish, u"Blue \u0397\u039F\u03A4 Hotel", u"Blue HOT Hotel"},
      // An abbreviation in Latin capitals beside a word of Latin twins tells nothing of the script around it.
      {kGreekAndEnglish, u"To CERN και το", u"\u03A4\u03BF CERN και το"},
      {kGreekAndEnglish, u"To NASA engineers", u"To NASA engineers"},
      // Latin capitals of twins amid the script's words and beside small letters are its own abbreviation where its
      // dictionaries know their twins, or where the Latin ones know them neither in capitals nor in small letters,
      // once the words around them are written in their script: here the small letters after the word.
      {kGreekAndEnglish, u"\u0397 EPT 6a μεταδώσει", u"\u0397 \u0395\u03A1\u03A4 6α μεταδώσει"},
      {kGreekAndEnglish, u"με τον OHE και", u"με τον \u039F\u0397\u0395 και"},
      {kRussianAndEnglish, u"встреча KAMA в среду", u"встреча \u041A\u0410\u041C\u0410 в среду"},
      // Two letters are the script's abbreviation only between words of small letters, and no Roman numeral.
      {kGreekAndEnglish, u"της EE την", u"της \u0395\u0395 την"},
      {kGreekAndEnglish, u"Η EE θα", u"Η EE θα"},
      {kGreekAndEnglish, u"του II αιώνα", u"του II αιώνα"},
      // Latin abbreviations and words that the Latin dictionaries know stay, as do words at a line's end and capitals
      // with no small letters beside them.
      {kGreekAndEnglish, u"του NATO θα", u"του NATO θα"},
      {kGreekAndEnglish, u"του MIT θα", u"του MIT θα"},
      {kRussianAndEnglish, u"новое TAXI в городе", u"новое TAXI в городе"},
      {kGreekAndEnglish, u"του HP θα", u"του HP θα"},
      {kGreekAndEnglish, u"με τον EPT", u"με τον EPT"},
      {kGreekAndEnglish, u"ΤΟΤΕ EPT ΤΩΡΑ", u"ΤΟΤΕ EPT ΤΩΡΑ"},
      // With the data of one script, the recogniser's reading stands.
      {SCRIPT_CYRILLIC, u"Ha прошлой неделе", u"Ha прошлой неделе"},
      {SCRIPT_LATIN, u"Lenovo ThinkPad Х1 Carbon", u"Lenovo ThinkPad Х1 Carbon"},
  };
  const KnownWord known_in_latin = [](std::u16string_view word) {
    return word == u"NATO" || word == u"MIT" || word == u"OPEC" || word == u"NASA" || word == u"taxi" ||
           word == u"TAXI" || word == u"HP";
  };
  const KnownWord known = [](std::u16string_view word) { return word == u"\u039F\u0397\u0395"; };
  for (const Case& c : cases) {
    std::vector<Symbol> symbols = SymbolsOf(c.read);
    const Alphabet alphabet{.scripts = c.scripts, .known = known, .known_in_latin = known_in_latin};
    WriteTwinsInTheScriptAround(symbols, alphabet);
    WriteCapitalsOfTheScriptAround(symbols, alphabet);
    EXPECT_EQ(ToUtf8(TextRead(symbols)), ToUtf8(c.written)) << ToUtf8(c.read);
  }
}

// The Latin reading of a line takes the place of the words of another script that hold an "@" where it reads an
// address, once: an "@" that both parts of an address parted by a space kept takes it for one of them, not for each.
TEST(ScriptTwins, AnAddressReadInLatinTakesThePlaceOfTheWordsThatHoldItsAt) {
  const struct {
    std::u16string_view read;  // from column 0
    std::u16string_view latin;
    int latin_first;  // column
    std::u16string_view written;
  } cases[] = {
      {u"почта зиррог@зууа-Нпе.ги", u"mail support@svyaz-line.ru", 0, u"почта support@svyaz-line.ru"},
      {u"иван@@маил.ру", u"ivan@mail.ru", 0, u"ivan@mail.ru"},
      // The local part parted by a space, beginning where the Latin address does or three letters before it.
      {u"иван @маил.ру", u"ivan@mail.ru", 0, u"ivan@mail.ru"},
      {u"иван@ @маил.ру", u"ivan@mail.ru", 0, u"ivan@mail.ru"},
      {u"жжживан@ @маил.ру", u"ivan@mail.ru", 3 * kPitch, u"жжживан@ ivan@mail.ru"},
  };
  const Alphabet russian_and_english{
      .languages = "rus+eng", .scripts = SCRIPT_CYRILLIC | SCRIPT_LATIN, .latin_languages = "eng"};
  for (const auto& c : cases) {
    std::vector<Symbol> symbols = SymbolsOf(c.read);
    int readings = 0;
    WriteAddressesAsReadInLatin(symbols, russian_and_english, [&] {
      ++readings;
      return SymbolsOf(c.latin, c.latin_first);
    });
    EXPECT_EQ(ToUtf8(TextRead(symbols)), ToUtf8(c.written)) << ToUtf8(c.read);
    EXPECT_EQ(readings, 1) << ToUtf8(c.read);
  }
}

// A word of Cyrillic or Greek capitals that no dictionary of the script knows takes the Latin reading of its columns
// where that is as many Latin capitals, some without a twin in the script; the line is read in Latin only where it
// holds such a word. The recogniser may give a letter of the Latin reading late, at a column past the short word after
// its own.
TEST(ScriptTwins, CapitalsOfTheScriptThatSpellALatinAbbreviationTakeItsLetters) {
  const struct {
    std::u16string_view read, latin, written;
    int readings = 1;
    int late = -1;  // the symbol of the Latin reading given at a column past the next word
  } cases[] = {
      {u"доклад из СЕКМ", u"goknag u3 CERN", u"доклад из CERN"},
      {u"доклад из СЕВМ", u"goknag u3 CERN", u"доклад из CERN", 1, 5},
      {u"представитель МАЗА.", u"npegcTaBuTenb NASA.", u"представитель NASA."},
      {u"Λέει η ΜΑΖΑ", u"Aeet n NASA", u"Λέει η NASA"},
      // Latin twins of the script's capitals, another count of letters, small letters: the script's word stays.
      {u"город МОСКВА", u"ropog MOCKBA", u"город МОСКВА"},
      {u"из СЕКМ", u"u3 CRN", u"из СЕКМ"},
      {u"из СЕКМ", u"u3 Cern", u"из СЕКМ"},
      // The dictionary's words, words of small letters and lone capitals are not read again.
      {u"город СССР", u"ropog CCCP", u"город СССР", 0},
      {u"из СЕЕМ", u"u3 CERN", u"из СЕЕМ", 0},
      {u"доклад из секм", u"goknag u3 cern", u"доклад из секм", 0},
      {u"В доме", u"B gome", u"В доме", 0},
  };
  const Alphabet russian_and_english{
      .languages = "rus+eng",
      .scripts = SCRIPT_CYRILLIC | SCRIPT_GREEK | SCRIPT_LATIN,
      .latin_languages = "eng",
      .twin_script_languages = "rus",
      .known = [](std::u16string_view word) { return word == u"СССР" || word == u"СЕЕМ"; }};
  for (const auto& c : cases) {
    std::vector<Symbol> symbols = SymbolsOf(c.read);
    int readings = 0;
    WriteCapitalsAsReadInLatin(symbols, russian_and_english, [&] {
      ++readings;
      std::vector<Symbol> latin = SymbolsOf(c.latin);
      if (c.late >= 0) latin[c.late].rough_centre = latin[c.late + 2].rough_centre + kPitch + kPitch / 2;
      return latin;
    });
    EXPECT_EQ(ToUtf8(TextRead(symbols)), ToUtf8(c.written)) << ToUtf8(c.read);
    EXPECT_EQ(readings, c.readings) << ToUtf8(c.read);
  }
  // An abbreviation of the script whose capitals the Latin data reads far less sure than the script's data stays
  // ("ΕΛΣΤΑΤ", not "EALTAT"); one the script's data read unsure takes the Latin reading.
  const Alphabet greek_and_english{.languages = "ell+eng",
                                   .scripts = SCRIPT_GREEK | SCRIPT_LATIN,
                                   .latin_languages = "eng",
                                   .twin_script_languages = "ell"};
  const struct {
    int greek_doubt, latin_doubt;
    std::u16string_view written;
  } sureness[] = {{8, 87, u"την ΕΛΣΤΑΤ ο"}, {8, 30, u"την EALTAT ο"}, {60, 87, u"την EALTAT ο"}};
  for (const auto& c : sureness) {
    std::vector<Symbol> symbols = SymbolsOf(u"την ΕΛΣΤΑΤ ο");
    for (Symbol& symbol : symbols) symbol.uncertainty = c.greek_doubt;
    WriteCapitalsAsReadInLatin(symbols, greek_and_english, [&] {
      std::vector<Symbol> latin = SymbolsOf(u"tnv EALTAT o");
      for (Symbol& symbol : latin) symbol.uncertainty = c.latin_doubt;
      return latin;
    });
    EXPECT_EQ(ToUtf8(TextRead(symbols)), ToUtf8(c.written)) << c.greek_doubt << " " << c.latin_doubt;
  }
}

// The capitals of a Latin abbreviation that all have twins in Greek (the Greek twins of "MIT") tell nothing by their
// ink: the Latin reading takes their place only where the Latin dictionaries know it in capitals and not in small
// letters, as an abbreviation, where it holds three letters or more and where it stands beside small letters.
TEST(ScriptTwins, GreekCapitalsOfTwinsTakeTheLatinReadingOfAKnownAbbreviation) {
  const struct {
    std::u16string_view read, latin, written;
  } cases[] = {
      {u"ομάδα του \u039C\u0399\u03A4 θα", u"omaba tov MIT 8a", u"ομάδα του MIT θα"},
      {u"\u039C\u0399\u03A4 θα", u"MIT 8a", u"MIT θα"},
      // A word of Greek in capitals, which carry no tonos, whose twins the Latin dictionaries know in small letters.
      {u"ήρθε \u03A4\u039F\u03A4\u0395 αλλά", u"hp8e TOTE aMa", u"ήρθε \u03A4\u039F\u03A4\u0395 αλλά"},
      // A heading in capitals, an abbreviation that the Latin dictionaries do not know, and one of two letters.
      {u"\u0395\u0394\u03A1\u0391 \u039D\u0391\u03A4\u039F", u"EAPA NATO",
       u"\u0395\u0394\u03A1\u0391 \u039D\u0391\u03A4\u039F"},
      {u"η \u039F\u03A4\u0395 και", u"n OTE kai", u"η \u039F\u03A4\u0395 και"},
      {u"λέει ο \u0397\u0395 ότι", u"Aeet o HE ott", u"λέει ο \u0397\u0395 ότι"},
      // The script's data dropped a capital: a Latin reading of more capitals stands where it is an abbreviation, and
      // not where it is a word in capitals.
      {u"της  \u0392\u039C και", u"tng IBM kai", u"της IBM και"},
      {u"τόμος  \u0399\u0399 και", u"Tomos III kai", u"τόμος \u0399\u0399 και"},
  };
  const Alphabet greek_and_english{.languages = "ell+eng",
                                   .scripts = SCRIPT_GREEK | SCRIPT_LATIN,
                                   .latin_languages = "eng",
                                   .twin_script_languages = "ell",
                                   .known_in_latin = [](std::u16string_view word) {
                                     return word == u"MIT" || word == u"NATO" || word == u"TOTE" || word == u"tote" ||
                                            word == u"HE" || word == u"IBM" || word == u"III" || word == u"iii";
                                   }};
  for (const auto& c : cases) {
    std::vector<Symbol> symbols = SymbolsOf(c.read);
    WriteCapitalsAsReadInLatin(symbols, greek_and_english, [&] { return SymbolsOf(c.latin); });
    EXPECT_EQ(ToUtf8(TextRead(symbols)), ToUtf8(c.written)) << ToUtf8(c.read);
  }
}

// Read beside Vietnamese, the English data takes a syllable whose tone mark is small on the page for an English word
// of its letters, or gives it an accent of its own; the Vietnamese data alone, which places its letters a few columns
// apart, reads the marks, and its word takes the place where only the marks differ and it holds marks that only
// Vietnamese writes, or the word read had none. A line whose words all hold letters past Latin-1, or a line read
// without Vietnamese, is not read again.
TEST(ScriptTwins, AVietnameseSyllableReadWithoutItsMarksTakesThemFromTheVietnameseReading) {
  const struct {
    std::u16string_view read, alone, written;
    std::string languages = "vie+eng";
    int readings = 1;
  } cases[] = {
      {u"Cam ơn sự hợp tác", u"Cảm ơn sự hợp tác", u"Cảm ơn sự hợp tác"},
      {u"ban do cua Python", u"bản đồ của Python", u"bản đồ của Python"},
      {u"Dé bảo", u"Để bảo", u"Để bảo"},
      {u"có nhà", u"cô nhà", u"có nhà"},
      // Other letters stay as read.
      {u"Cam ơn", u"Căn ơn", u"Cam ơn"},
      {u"Cam ơn", u"Cả ơn", u"Cam ơn"},
      {u"Cảm ơn", u"Cam on", u"Cảm ơn", "vie+eng", 0},
      {u"Cảm ơn", u"Cám ơn", u"Cảm ơn", "vie+eng", 0},
      {u"Cam on", u"Cảm ơn", u"Cam on", "fra+eng", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.read));
    const Alphabet alphabet{.languages = c.languages, .scripts = SCRIPT_LATIN, .latin_languages = c.languages};
    std::vector<Symbol> symbols = SymbolsOf(c.read);
    int readings = 0;
    ReadMarksOfSyllables(symbols, alphabet, [&] {
      ++readings;
      return SymbolsOf(c.alone, 4);
    });
    EXPECT_EQ(ToUtf8(TextRead(symbols)), ToUtf8(c.written));
    EXPECT_EQ(readings, c.readings);
  }
}

// With Greek or Cyrillic data beside the English, the recogniser hands a word of a noisy line that the former reads
// poorly to the English data, which spells it in Latin letters, far less sure of them than of a Latin word of the
// text. Such a word among words of the script, or beside another such guess, takes the reading of the line with the
// script's data alone, when that is one word of the script with at least half as many letters, or as many for a word
// of three; a word of two letters, or of three read more surely than a longer guess could be, gives way only to a word
// that the script's dictionary knows. A sure Latin word, one of one letter, an abbreviation, or a speck read alone in
// its place stays as read; but for one small letter and a stop that the script's data reads as its own.
TEST(ScriptTwins, ALatinGuessAmongGreekOrCyrillicWordsTakesTheScriptsReading) {
  constexpr int kSure = 2, kDoubtful = 70, kFairlySure = 12;
  const struct {
    std::u16string_view read, alone, written;
    int latin_uncertainty = kDoubtful;
    int readings = 1;
    std::string_view twins = "ell";
    bool sure_capitals = false;  // words of Latin capitals alone are read surely, as an abbreviation of the text is
  } cases[] = {
      {u"ανοίγει στις xhelvet στις", u"ανοίγει στις κλείνει στις", u"ανοίγει στις κλείνει στις"},
      {u"Από Tpitn έως", u"Από Τρίτη έως", u"Από Τρίτη έως"},
      // Two guesses side by side, and a line of guesses alone, as a word read again apart from its line is.
      {u"κάθημερνές avolpet Tpitn έννέα", u"κάθημερνές ανοίγει Τρίτη έννέα", u"κάθημερνές ανοίγει Τρίτη έννέα"},
      {u"avolpet", u"ανοίγει", u"ανοίγει"},
      {u"Новый pxoclo открыт", u"Новый музей открыт", u"Новый музей открыт", kDoubtful, 1, "rus"},
      // A Latin word of the text that the recogniser is sure of, and words too short or in capitals, are not read
      // again.
      {u"σύστημα online και", u"σύστημα οπ]ίπε και", u"σύστημα online και", kSure, 0},
      {u"περισσότερες g την", u"περισσότερες γ την", u"περισσότερες g την", kDoubtful, 0},
      // Words of two letters: the script's short words, and a unit, which the script's data spells in its own letters.
      {u"Ot φοιτητές", u"Οι φοιτητές", u"Οι φοιτητές"},
      {u"Αν βρέξει, Fa γίνει", u"Αν βρέξει, θα γίνει", u"Αν βρέξει, θα γίνει", kFairlySure},
      {u"περισσότερες kg την", u"περισσότερες κγ την", u"περισσότερες kg την"},
      // Read as surely as a Latin word of the text, a word of two letters still gives way to a known word only.
      {u"θα παίξουν ws το", u"θα παίξουν ως το", u"θα παίξουν ως το", kSure},
      {u"Ot ομιλίες", u"Οι ομιλίες", u"Οι ομιλίες", kSure},
      {u"περισσότερες kg την", u"περισσότερες κγ την", u"περισσότερες kg την", kSure},
      {u"To Σάββατο", u"Ίο Σάββατο", u"To Σάββατο", kSure, 0},
      // An abbreviation of the text in Latin capitals beside them tells nothing of the script around them.
      {u"συνάντηση pe th NASA thv Τρίτη", u"συνάντηση με τη NASA την Τρίτη", u"συνάντηση με τη NASA την Τρίτη",
       kDoubtful, 1, "ell", true},
      // The short words of Greek, read as Latin words of three letters: doubtful, or surer and given way to where the
      // dictionary knows the script's reading; a short Latin word of the text, which the script's data spells in its
      // own letters, stays. A speck read as a letter or two stands for none of them.
      {u"περισσότερες and την", u"περισσότερες από την", u"περισσότερες από την"},
      {u"ήδη Kal τα", u"ήδη και τα", u"ήδη και τα", kFairlySure},
      {u"το αρχείο xls στον", u"το αρχείο χις στον", u"το αρχείο xls στον", kFairlySure},
      {u"περισσότερες and την", u"περισσότερες απ την", u"περισσότερες and την"},
      // Two such words side by side, as sure as a Latin word of the text and one of them a Latin word too, beside
      // figures and an abbreviation of the text: neither tells the script around the other.
      {u"το 1952 kat tou OECD από", u"το 1952 και του OECD από", u"το 1952 και του OECD από", kSure, 1, "ell", true},
      {u"στο σύστημα OPEC και", u"στο σύστημα ΟΡΕС και", u"στο σύστημα OPEC και", kDoubtful, 0},
      {u"пишите на shop@example.ru.", u"пишите на зпор@ехатре.ги.", u"пишите на shop@example.ru.", kDoubtful, 0, "rus"},
      // The script's reading is a speck, Latin letters, or two words.
      {u"σύστημα Online και", u"σύστημα ί και", u"σύστημα Online και"},
      {u"σύστημα Online και", u"σύστημα Online και", u"σύστημα Online και"},
      {u"σύστημα Online και", u"σύστημα Ορ λίνε και", u"σύστημα Online και"},
      // The initials of a name that the script spells, whose capitals without Latin twins the English data reads as
      // Latin capitals or a sign; a Roman numeral before a sentence and the initials of a Latin name stay.
      {u"годы А. II. Чехов", u"годы А. П. Чехов", u"годы А. П. Чехов", kSure, 1, "rus"},
      {u"а ®. М. Достоевский", u"а Ф. М. Достоевский", u"а Ф. М. Достоевский", kSure, 1, "rus"},
      {u"ім'я Т. I. Шевченка", u"ім'я Т. Г. Шевченка", u"ім'я Т. Г. Шевченка", kSure, 1, "ukr"},
      {u"при Екатерине II. Город", u"при Екатерине П. Город", u"при Екатерине II. Город", kSure, 0, "rus"},
      {u"книги J. R. R. Tolkien", u"книги Л. К. К. Тоікіеп", u"книги J. R. R. Tolkien", kSure, 0, "rus"},
      // A word of the script abbreviated to its first small letter, read with the Latin letter of its shape; one whose
      // letter has a twin is the twins' rule's to write, and a script's reading without the stop, or Latin words
      // around, leave it.
      {u"Ο k. Παπαδόπουλος", u"Ο κ. Παπαδόπουλος", u"Ο κ. Παπαδόπουλος", kSure},
      {u"Ο k. Παπαδόπουλος", u"Ο κ Παπαδόπουλος", u"Ο k. Παπαδόπουλος", kSure},
      {u"στη v. Σμύρνη", u"στη ν. Σμύρνη", u"στη v. Σμύρνη", kSure, 0},
      {u"the k. value", u"της κ. ναλυε", u"the k. value", kSure, 0},
      // Without the data of such a script, nothing is read again.
      {u"ανοίγει xhelvet στις", u"ανοίγει κλείνει στις", u"ανοίγει xhelvet στις", kDoubtful, 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.read));
    const Alphabet alphabet{.languages = c.twins.empty() ? "eng" : std::string(c.twins) + "+eng",
                            .scripts = SCRIPT_LATIN | SCRIPT_GREEK | SCRIPT_CYRILLIC,
                            .latin_languages = "eng",
                            .twin_script_languages = std::string(c.twins),
                            .known = [](std::u16string_view word) {
                              return word == u"από" || word == u"και" || word == u"Οι" || word == u"θα" ||
                                     word == u"με" || word == u"τη" || word == u"την" || word == u"ως" ||
                                     word == u"Ίο" || word == u"του";
                            }};
    std::vector<Symbol> symbols = SymbolsOf(c.read);
    for (Symbol& symbol : symbols) {
      if (symbol.code < 0x80) symbol.uncertainty = c.latin_uncertainty;
    }
    for (size_t first = 0; c.sure_capitals && first < symbols.size();) {
      size_t end = first + 1;
      while (end < symbols.size() && !symbols[end].starts_word) ++end;
      const auto word = std::span(symbols).subspan(first, end - first);
      if (std::ranges::all_of(word, [](const Symbol& symbol) { return symbol.code >= u'A' && symbol.code <= u'Z'; })) {
        for (Symbol& symbol : word) symbol.uncertainty = kSure;
      }
      first = end;
    }
    int readings = 0;
    ReadLatinGuessesInTheScriptAround(symbols, alphabet, [&] {
      ++readings;
      return SymbolsOf(c.alone, 3);
    });
    EXPECT_EQ(ToUtf8(TextRead(symbols)), ToUtf8(c.written));
    EXPECT_EQ(readings, c.readings);
  }
}

// A word of `text` whose characters stand `pitch` columns apart from column `first`, each read with `uncertainty`.
std::vector<Symbol> WordAt(std::u16string_view text, int first, int pitch, int uncertainty) {
  std::vector<Symbol> word;
  for (size_t i = 0; i < text.size(); ++i) {
    const int centre = first + static_cast<int>(i) * pitch;
    word.push_back({.code = text[i], .uncertainty = uncertainty, .starts_word = i == 0, .rough_centre = centre});
  }
  return word;
}

std::vector<Symbol> Joined(std::initializer_list<std::vector<Symbol>> words) {
  std::vector<Symbol> line;
  for (const std::vector<Symbol>& word : words) line.insert(line.end(), word.begin(), word.end());
  return line;
}

// A Korean line read with the Korean and English data together, and the same line read with the Korean data alone:
// the date's syllables read as figures, a word read as Latin letters, and a Latin name of the text.
TEST(AsianSymbols, ALatinGuessGivesWayToTheSurerSyllablesInItsColumns) {
  struct Case {
    const char* why;
    std::vector<Symbol> guess, own;
    std::u16string kept;
  };
  const Case cases[] = {
      {"syllables read as figures", WordAt(u"202414", 100, 10, 40), WordAt(u"2024년", 100, 12, 10), u"2024년"},
      {"a name in Latin letters", WordAt(u"Python", 100, 10, 10), WordAt(u"Python", 100, 10, 5), u"Python"},
      {"a surer Latin reading", WordAt(u"HES", 100, 20, 5), WordAt(u"코드를", 100, 20, 40), u"HES"},
      {"a little surer letters that the dictionaries do not know", WordAt(u"HES", 100, 20, 5),
       WordAt(u"코드를", 100, 20, 15), u"코드를"},
      {"a command of technical text that the Korean data reads as figures and a syllable", WordAt(u"hanja", 100, 8, 5),
       WordAt(u"18408비", 100, 6, 15), u"hanja"},
      {"a little surer word that the dictionaries know", WordAt(u"Word", 100, 15, 5), WordAt(u"코드를", 100, 20, 15),
       u"Word"},
      {"a reading of the Korean data with a Latin letter", WordAt(u"HES", 100, 20, 40), WordAt(u"코d를", 100, 20, 10),
       u"HES"},
      {"a figure read as figures", WordAt(u"3", 100, 10, 10), WordAt(u"3", 100, 10, 5), u"3"},
      {"figures a little surer, which the dictionaries do not judge", WordAt(u"2024", 100, 10, 5),
       WordAt(u"2024년", 100, 8, 15), u"2024"},
  };
  const auto known = [](std::u16string_view word) { return word == u"Python" || word == u"Word"; };
  for (const Case& test : cases) {
    std::vector<Symbol> read = Joined({WordAt(u"날짜", 40, 20, 5), test.guess, WordAt(u"했다", 200, 20, 5)});
    const std::vector<Symbol> alone = Joined({WordAt(u"날짜", 40, 20, 5), test.own, WordAt(u"했다", 200, 20, 5)});
    ASSERT_TRUE(HasLatinGuess(read)) << test.why;
    ChooseAsianSymbols(read, alone, known);
    EXPECT_EQ(TextRead(read), u"날짜 " + test.kept + u" 했다") << test.why;
  }
}

// The first syllable of a word read as Latin letters ("EA" for 보 of 보고서) stood apart from the rest of its word;
// taken from the Korean reading, it joins them as that reading has it.
TEST(AsianSymbols, TheSyllablesTakenJoinTheWordAfterThemAsTheAsianReadingHasIt) {
  std::vector<Symbol> read = Joined({WordAt(u"EA", 96, 8, 50), WordAt(u"고서", 120, 20, 5)});
  std::vector<Symbol> alone = WordAt(u"보고서", 100, 20, 10);
  ChooseAsianSymbols(read, alone, [](std::u16string_view) { return false; });
  EXPECT_EQ(TextRead(read), u"보고서");
}

// A Thai table header read with the Thai and English data together, and read with the Thai data alone: a short
// Thai word read as Latin letters gives way to the Thai letters in its place, a Latin word of the text stays, and a
// line of Thai words alone holds no guess to weigh.
TEST(AsianSymbols, AThaiWordReadAsLatinLettersGivesWayToTheThaiReading) {
  const auto known = [](std::u16string_view word) { return word == u"online"; };
  std::vector<Symbol> read = Joined({WordAt(u"ปลายทาง", 40, 10, 5), WordAt(u"aan", 200, 10, 20),
                                     WordAt(u"online", 300, 10, 5), WordAt(u"ชานชาลา", 400, 10, 5)});
  const std::vector<Symbol> alone = Joined({WordAt(u"ปลายทาง", 40, 10, 5), WordAt(u"ออก", 200, 10, 20),
                                            WordAt(u"ออนไลน์", 300, 8, 30), WordAt(u"ชานชาลา", 400, 10, 5)});
  EXPECT_FALSE(HasLatinGuess(alone));
  ASSERT_TRUE(HasLatinGuess(read));
  ChooseAsianSymbols(read, alone, known);
  EXPECT_EQ(TextRead(read), u"ปลายทาง ออก online ชานชาลา");
}

// A line on baseline 100 whose small letters reach the x-height 20 rows above it and whose capitals reach 28: each
// letter is boxed on its ink, as tall as `capitals` says for the capitals of its words.
std::vector<Symbol> BoxedSymbolsOf(std::u16string_view line, const std::vector<bool>& capitals_high) {
  constexpr int kBaseline = 100, kXHeight = 20, kCapitalHeight = 28;
  std::vector<Symbol> symbols = SymbolsOf(line);
  size_t word = 0;
  for (size_t i = 0; i < symbols.size(); ++i) {
    Symbol& symbol = symbols[i];
    if (symbol.starts_word && i > 0) ++word;
    const bool high = isupper_uni(symbol.code) && word < capitals_high.size() && capitals_high[word];
    symbol.box = {symbol.rough_centre - 4, kBaseline - (high ? kCapitalHeight : kXHeight), symbol.rough_centre + 4,
                  kBaseline};
  }
  return symbols;
}

TextLine LineUnder(const std::vector<Symbol>& symbols) {
  TextLine line;
  for (const Symbol& symbol : symbols) {
    line.spine.push_back(symbol.box);
    line.box = line.box.right > line.box.left ? Union(line.box, symbol.box) : symbol.box;
  }
  line.size = 20;
  return line;
}

TEST(ScriptTwins, LatinCapitalsNoHigherThanTheSmallLettersAroundThemAreTheirSmallTwins) {
  constexpr int kRussianAndEnglish = SCRIPT_CYRILLIC | SCRIPT_LATIN, kGreekAndEnglish = SCRIPT_GREEK | SCRIPT_LATIN;
  struct Case {
    int scripts;
    std::u16string_view read;
    std::vector<bool> capitals_high;  // word by word
    std::u16string_view written;
  };
  const Case cases[] = {
      {kGreekAndEnglish, u"να χρησιμοποιήσετε TO δημόσιο", {}, u"να χρησιμοποιήσετε το δημόσιο"},
      {kRussianAndEnglish, u"работает TOT режим", {}, u"работает тот режим"},
      // Capitals as high as capitals are an abbreviation, and stay Latin.
      {kGreekAndEnglish, u"εργαστήριο CERN από", {false, true, false}, u"εργαστήριο CERN από"},
      {kRussianAndEnglish, u"фонд UNESCO работает", {false, true, false}, u"фонд UNESCO работает"},
      // A letter with no twin, a lone capital, a word at the line's end and Latin words around keep the reading.
      {kGreekAndEnglish, u"χρησιμοποιήσετε TOD δημόσιο", {}, u"χρησιμοποιήσετε TOD δημόσιο"},
      {kGreekAndEnglish, u"χρησιμοποιήσετε T δημόσιο", {}, u"χρησιμοποιήσετε T δημόσιο"},
      {kGreekAndEnglish, u"να χρησιμοποιήσετε TO", {}, u"να χρησιμοποιήσετε TO"},
      {kGreekAndEnglish, u"Blue TO Hotel", {}, u"Blue TO Hotel"},
      // With the data of Latin alone there is no other script.
      {SCRIPT_LATIN, u"να χρησιμοποιήσετε TO δημόσιο", {}, u"να χρησιμοποιήσετε TO δημόσιο"},
  };
  for (const Case& c : cases) {
    std::vector<Symbol> symbols = BoxedSymbolsOf(c.read, c.capitals_high);
    const TextLine line = LineUnder(symbols);
    WriteSmallTwinsReadAsCapitals(symbols, {.scripts = c.scripts}, line);
    EXPECT_EQ(ToUtf8(TextRead(symbols)), ToUtf8(c.written)) << ToUtf8(c.read);
  }
}

// A line as the script's data read it, as the Latin data read its columns, and as it is to be written.
struct TwinReading {
  std::u16string_view read, latin, written;
};

// Writes each case's reading with `write`, which may ask for the Latin reading, and expects the text written.
template <class Write>
void ExpectWrittenFromTheLatinReading(std::span<const TwinReading> cases, Write write) {
  for (const TwinReading& c : cases) {
    std::vector<Symbol> symbols = SymbolsOf(c.read);
    write(symbols, [&] { return SymbolsOf(c.latin); });
    EXPECT_EQ(ToUtf8(TextRead(symbols)), ToUtf8(c.written)) << ToUtf8(c.read);
  }
}

// Writes `line` with `write`, whose other reading would give `latin`, and expects that reading never asked for and the
// line left as read.
template <class Write>
void ExpectNotReadAgain(std::u16string_view line, std::u16string_view latin, Write write) {
  std::vector<Symbol> symbols = SymbolsOf(line);
  int readings = 0;
  write(symbols, [&] { return ++readings, SymbolsOf(latin); });
  EXPECT_EQ(readings, 0) << ToUtf8(line);
  EXPECT_EQ(ToUtf8(TextRead(symbols)), ToUtf8(line));
}

// The symbols of `text`, their figures read with the doubt `figures` and the rest with `others`.
std::vector<Symbol> SymbolsInDoubt(std::u16string_view text, int figures, int others) {
  std::vector<Symbol> symbols = SymbolsOf(text);
  for (Symbol& symbol : symbols) symbol.uncertainty = isdigit_uni(symbol.code) ? figures : others;
  return symbols;
}

// Roman numerals amid Russian text, read by the Russian data as Cyrillic capitals of their shape, take the Latin
// reading of their columns; the script's words and the initials of names stay.
TEST(ScriptTwins, RomanNumeralsInRussianTextAreWrittenInLatin) {
  const TwinReading cases[] = {
      {u"в ХИХ веке", u"B XIX Bexe", u"в XIX веке"},
      {u"в ХХ веке", u"B XX Bexe", u"в XX веке"},
      // The stem of an I read as a bracket or a bar between the numeral's other letters.
      {u"в Х[Х веке", u"B XIX Bexe", u"в XIX веке"},
      {u"в Х|Х веке", u"B XIX Bexe", u"в XIX веке"},
      // A numeral of one letter, an initial before its stop and a word that the dictionary knows stay as read.
      {u"ХХ век", u"X Bek", u"ХХ век"},
      {u"А. П. Чехов", u"A. II. Yexob", u"А. П. Чехов"},
      {u"СМ табл", u"CM Ta6n", u"СМ табл"},
      // The last I read as a "Ї" by the Ukrainian data, or as a small l by the Latin data.
      {u"у ХІЇ столітті", u"y XII cTonitti", u"у XII столітті"},
      {u"у ХІЇ столітті", u"y XIl cTonitti", u"у XII столітті"},
      // A word that the dictionaries know is a numeral where the Latin reading splits its letters into more strokes
      // (the read word, narrower, followed by a wider space).
      {u"в ХИ  веке", u"B XII Bexe", u"в XII веке"},
      {u"у ХПІ  столітті", u"y XIII cTonitti", u"у XIII столітті"},
  };
  const Alphabet russian{
      .languages = "rus",
      .scripts = SCRIPT_CYRILLIC,
      .twin_script_languages = "rus",
      .known = [](std::u16string_view word) { return word == u"СМ" || word == u"ХИ" || word == u"ХПІ"; }};
  ExpectWrittenFromTheLatinReading(cases, [&](std::vector<Symbol>& symbols, const auto& latin) {
    WriteRomanNumeralsAsReadInLatin(symbols, russian, latin);
  });
  // The last letter of the word before, given late at a column past the numeral, bounds none of its columns; the
  // Russian data ran two of the numeral's letters into one.
  std::vector<Symbol> symbols = SymbolsOf(u"литература ХХ  века");
  symbols[9].rough_centre = 16 * kPitch;
  WriteRomanNumeralsAsReadInLatin(symbols, russian, [&] { return SymbolsOf(u"nurepatypa XIX Beka"); });
  EXPECT_EQ(ToUtf8(TextRead(symbols)), "литература XIX века");
  // The abbreviation that the script's data read far surer than the Latin data read its strokes stays.
  symbols = SymbolsOf(u"закінчив ХПІ  у");
  std::vector<Symbol> latin = SymbolsOf(u"3akiHynB XIII y");
  for (Symbol& symbol : latin) symbol.uncertainty = 50;
  WriteRomanNumeralsAsReadInLatin(symbols, russian, [&] { return latin; });
  EXPECT_EQ(ToUtf8(TextRead(symbols)), "закінчив ХПІ у");
}

// A percentage that the Greek data, which has no percent sign, reads as more figures takes the Latin reading of its
// columns; numbers that the Latin reading gives otherwise stay.
TEST(ScriptTwins, APercentSignReadAsFiguresInGreekTextIsTheSign) {
  const TwinReading cases[] = {
      {u"κατά 5,606 το", u"kata 5,6% to", u"κατά 5,6% το"},
      {u"κατά 5,63 το", u"kata 5,6% to", u"κατά 5,6% το"},
      {u"κατά 2021 το", u"kata 2021 to", u"κατά 2021 το"},
      {u"κατά 5,606 το", u"kata 8,6% to", u"κατά 5,606 το"},
      // A mark that closes the percentage stays as the script's data read it.
      {u"το 1796· σήμερα", u"to 17%: onpepa", u"το 17%· σήμερα"},
      {u"становить 2796. Де", u"ctahobnte 27%. Ae", u"становить 27%. Де"},
      {u"ως 1290) το", u"wc 12%) to", u"ως 12%) το"},
      {u"το 1999. Η", u"to 1999. H", u"το 1999. Η"},
      {u"το 3690. των", u"to 36%   tov", u"το 36% των"},
      {u"το 1796: σήμερα", u"to 17%  onpepa", u"το 17%: σήμερα"},
      // The sign of a change that the script's data dropped, or read as a letter or a mark, is the Latin reading's.
      {u"2021 17956", u"2021 +17%", u"2021 +17%"},
      {u"2021 ч1796", u"2021 +17%", u"2021 +17%"},
      {u"2021 «3,526", u"2021 +3,5%", u"2021 +3,5%"},
      {u"2021 ч1796", u"2021 417%", u"2021 ч1796"},
      {u"2021 «8,926", u"2021 +3,9%", u"2021 «8,926"},
  };
  // A number read with confidence is not read again.
  ExpectNotReadAgain(u"κατά 5,606 το", u"kata 5,6% to", [](std::vector<Symbol>& symbols, const auto& latin) {
    WritePercentSignsAsReadInLatin(
        symbols, Alphabet{.languages = "ell", .scripts = SCRIPT_GREEK, .twin_script_languages = "ell"}, latin);
  });
  // Where the figures that end it are those that some faces' rings of the sign are read as, it is, sure or not.
  // The sign of a change may be read as a figure before the number; a number whose Latin reading has no sign stays.
  const TwinReading sure[] = {
      {u"το 3696 των", u"to 36% tov", u"το 36% των"},
      {u"το 3666 των", u"to 36% tov", u"το 36% των"},
      {u"κατά 3,500 την", u"kata 3,5% thv", u"κατά 3,5% την"},
      {u"κατά 8,526 την", u"kata 8,5% thv", u"κατά 8,5% την"},
      {u"2011 31,290", u"2011 +1,2%", u"2011 +1,2%"},
      {u"στο 11,236.", u"oto 11,2%.", u"στο 11,2%."},
      {u"κατά 2.500 την", u"kata 2.500 thv", u"κατά 2.500 την"},
      {u"2011 31,290", u"2011 31,290", u"2011 31,290"},
      {u"2011 31,290", u"2011 +3,2%", u"2011 31,290"},
  };
  ExpectWrittenFromTheLatinReading(sure, [](std::vector<Symbol>& symbols, const auto& latin) {
    WritePercentSignsAsReadInLatin(
        symbols, Alphabet{.languages = "ell", .scripts = SCRIPT_GREEK, .twin_script_languages = "ell"}, latin);
  });
  ExpectWrittenFromTheLatinReading(cases, [](std::vector<Symbol>& symbols, const auto& latin) {
    constexpr int kDoubtOfTheFigures = 30;
    for (Symbol& symbol : symbols) symbol.uncertainty = isdigit_uni(symbol.code) ? kDoubtOfTheFigures : 0;
    WritePercentSignsAsReadInLatin(
        symbols, Alphabet{.languages = "ell", .scripts = SCRIPT_GREEK, .twin_script_languages = "ell"}, latin);
  });
}

// A percentage that the Hungarian, Lithuanian or Turkish data reads as more figures takes the English reading of its
// columns, with the sign set apart where that reads it so; numbers that the English reading gives otherwise, a pair
// of figures after no number, and a zone read with the English data stay.
TEST(ScriptTwins, APercentSignReadAsFiguresInLatinTextIsTheSign) {
  const TwinReading cases[] = {
      {u"Ft 6196 x", u"Ft 61 % x", u"Ft 61 % x"},
      {u"Ft 6196 x", u"Ft 61% x", u"Ft 61% x"},
      {u"\u20AC 444 x", u"\u20AC 44% x", u"\u20AC 44% x"},
      {u"TL 466.", u"TL 46%.", u"TL 46%."},
      {u"11,3 96, o", u"11,3 %, o", u"11,3 %, o"},
      {u"az 1996 a", u"az 1996 a", u"az 1996 a"},
      {u"Ft 6196 x", u"Ft 81 % x", u"Ft 6196 x"},
      {u"az 96 a", u"az % a", u"az 96 a"},
      {u"Ft 61 96", u"Ft 61 9 %", u"Ft 61 96"},
  };
  const Alphabet hungarian{.languages = "hun", .scripts = SCRIPT_LATIN};
  ExpectWrittenFromTheLatinReading(cases, [&](std::vector<Symbol>& symbols, const auto& english) {
    WritePercentSignsAsReadInEnglish(symbols, hungarian, english);
  });
  ExpectNotReadAgain(u"Ft 6196 x", u"Ft 61 % x", [](std::vector<Symbol>& symbols, const auto& english) {
    WritePercentSignsAsReadInEnglish(symbols, Alphabet{.languages = "hun+eng", .scripts = SCRIPT_LATIN}, english);
  });
  // Turkish sets the sign before its number: the figures read for it there give way to the English sign where the
  // figures after them are the English reading's; a number that the English reading gives otherwise stays.
  const TwinReading before[] = {
      {u"g\u00F6re 918,6 artt\u0131", u"gore %18,6 artti", u"g\u00F6re %18,6 artt\u0131"},
      {u"g\u00F6re 9418,6, dedi", u"gore %18,6, dedi", u"g\u00F6re %18,6, dedi"},
      {u"y\u00FCzde 65 daha", u"yuzde %5 daha", u"y\u00FCzde %5 daha"},
      {u"oran 900,4 d\u00FC\u015Ft\u00FC", u"oran %0,4 duStu", u"oran %0,4 d\u00FC\u015Ft\u00FC"},
      {u"toplam 612 elev", u"toplam 612 elev", u"toplam 612 elev"},
      {u"g\u00F6re 918,6 x", u"gore %16,6 x", u"g\u00F6re 918,6 x"},
  };
  const Alphabet turkish{.languages = "tur", .scripts = SCRIPT_LATIN};
  ExpectWrittenFromTheLatinReading(before, [&](std::vector<Symbol>& symbols, const auto& english) {
    WritePercentSignsAsReadInEnglish(symbols, turkish, english);
  });
  // Elsewhere the sign follows its number, and figures that begin one are not read again.
  ExpectNotReadAgain(u"az 918,6 a", u"az %18,6 a", [&](std::vector<Symbol>& symbols, const auto& english) {
    WritePercentSignsAsReadInEnglish(symbols, hungarian, english);
  });
  // Figures more than a whole before those of the sign are a year or an amount, not read again.
  ExpectNotReadAgain(u"2024 és 2016 óta", u"2024 es 2016 ota", [&](std::vector<Symbol>& symbols, const auto& english) {
    WritePercentSignsAsReadInEnglish(symbols, hungarian, english);
  });
}

// A Thai number whose thousands comma was read as a stop takes the English reading's comma; a fraction, a stop that
// the English reading keeps, and a number that the English reading spells otherwise stay, and a zone read with the
// English data asks for no English reading.
TEST(ScriptTwins, ThousandsCommasOfThaiNumbersAreTheEnglishReadings) {
  const TwinReading cases[] = {
      {u"\u0E01\u0E32 142.000 35%", u"nn 142,000 35%", u"\u0E01\u0E32 142,000 35%"},
      {u"\u0E40\u0E1B 1.326.000, x", u"lu 1,326,000, x", u"\u0E40\u0E1B 1,326,000, x"},
      {u"\u0E25\u0E30 8.5 \u0E04", u"az 8,5 a", u"\u0E25\u0E30 8.5 \u0E04"},
      {u"\u0E42\u0E17 02.211 x", u"Ins 02.211 x", u"\u0E42\u0E17 02.211 x"},
      {u"\u0E01\u0E32 142.000 x", u"nn 112,000 x", u"\u0E01\u0E32 142.000 x"},
  };
  const Alphabet thai{.languages = "tha", .scripts = SCRIPT_ASIAN};
  ExpectWrittenFromTheLatinReading(cases, [&](std::vector<Symbol>& symbols, const auto& english) {
    WriteGroupCommasAsReadInEnglish(symbols, thai, english);
  });
  ExpectNotReadAgain(u"142.000 x", u"142,000 x", [](std::vector<Symbol>& symbols, const auto& english) {
    WriteGroupCommasAsReadInEnglish(symbols, Alphabet{.languages = "tha+eng", .scripts = SCRIPT_ASIAN}, english);
  });
}

// An e-mail address whose "@" the data of a Latin language other than English read as other symbols, or left out,
// takes the sign from the English reading of its columns and keeps its own letters; an address whose local part the
// two readings spell too differently, or whose domain they do not share, stays, and a line without a domain or a zone
// read with the English data asks for no English reading.
TEST(ScriptTwins, TheAtSignOfAnAddressIsTheEnglishReadings) {
  const TwinReading cases[] = {
      {u"mail: info\u00A9knihovna.cz", u"mail: info@knihovna.cz", u"mail: info@knihovna.cz"},
      {u"mail: infoknihovna.cz", u"mail: info@knihovna.cz", u"mail: info@knihovna.cz"},
      {u"netfang: b\u00E6r  akureyri.is", u"netfang: ber @akureyri.is", u"netfang: b\u00E6r@akureyri.is"},
      {u"pasts: dome(Ojelgava.lv.", u"pasts: dame @jelgava.lv.", u"pasts: dome@jelgava.lv."},
      {u"pasts: dxmxOjelgava.lv", u"pasts: dome@jelgava.lv", u"pasts: dxmxOjelgava.lv"},
      {u"pasts: domeOjelgava.lw", u"pasts: dome@jelgava.lv", u"pasts: domeOjelgava.lw"},
  };
  const Alphabet latvian{.languages = "lav", .scripts = SCRIPT_LATIN};
  ExpectWrittenFromTheLatinReading(cases, [&](std::vector<Symbol>& symbols, const auto& english) {
    WriteAtSignsAsReadInEnglish(symbols, latvian, english);
  });
  for (const auto& [line, alphabet] :
       {std::pair{u"Jelgava LV-3001", latvian},
        std::pair{u"info eknihovna.cz", Alphabet{.languages = "ces+eng", .scripts = SCRIPT_LATIN}}}) {
    ExpectNotReadAgain(line, u"info@knihovna.cz", [&](std::vector<Symbol>& symbols, const auto& english) {
      WriteAtSignsAsReadInEnglish(symbols, alphabet, english);
    });
  }
}

// A number whose figures the Greek or Russian data doubts takes the Latin reading of its columns where the Latin data
// is sure of it, as a number, with the sign of a change and the percent sign where it reads them; the script's
// brackets and closing marks stay. A number that the script's data is sure of, a Latin reading in doubt, one that is
// no number or two words, and a zone read with the Latin data alone stay.
TEST(ScriptTwins, FiguresThatTheScriptsDataDoubtsTakeTheSureLatinReading) {
  constexpr int kDoubt = 30, kSure = 5;
  struct Case {
    std::u16string_view read, latin, written;
    int script_doubt = kDoubt, latin_doubt = kSure;
  };
  const Case cases[] = {
      {u"το 2.350.000 ευρώ", u"to 2.450.000 evpw", u"το 2.450.000 ευρώ"},
      {u"στο 240  το", u"oto 24,0 to", u"στο 24,0 το"},
      {u"ήταν (9193). Η", u"htav (+19%). H", u"ήταν (+19%). Η"},
      {u"το 4650 των", u"to 46% tov", u"το 46% των"},
      {u"το 1796· σήμερα", u"to 17%: onpepa", u"το 17%· σήμερα"},
      {u"το 3690. των", u"to 36%  tov", u"το 36% των"},
      {u"в 1915 году", u"B 1913 rogy", u"в 1913 году"},
      {u"το 2.350.000 ευρώ", u"to 2.450.000 evpw", u"το 2.350.000 ευρώ", 0},
      {u"το 2.350.000 ευρώ", u"to 2.450.000 evpw", u"το 2.350.000 ευρώ", kDoubt, 40},
      {u"ώρα 12100 των", u"wpa 15:00 tov", u"ώρα 12100 των"},
      {u"το 2409 των", u"to 24 09 tov", u"το 2409 των"},
      {u"ήταν (9193). Η", u"htav +19%). H", u"ήταν (9193). Η"},
  };
  const Alphabet greek{.languages = "ell", .scripts = SCRIPT_GREEK, .twin_script_languages = "ell"};
  const Alphabet russian{.languages = "rus", .scripts = SCRIPT_CYRILLIC, .twin_script_languages = "rus"};
  const Alphabet english{.languages = "eng", .scripts = SCRIPT_LATIN};
  for (const Case& c : cases) {
    std::vector<Symbol> symbols = SymbolsInDoubt(c.read, c.script_doubt, 0);
    WriteDoubtfulFiguresAsReadInLatin(symbols, c.read.starts_with(u"в") ? russian : greek,
                                      [&] { return SymbolsInDoubt(c.latin, c.latin_doubt, c.latin_doubt); });
    EXPECT_EQ(ToUtf8(TextRead(symbols)), ToUtf8(c.written)) << ToUtf8(c.read);
  }
  std::vector<Symbol> symbols = SymbolsInDoubt(u"the 2.350.000 euro", kDoubt, 0);
  WriteDoubtfulFiguresAsReadInLatin(symbols, english,
                                    [&] { return SymbolsInDoubt(u"the 2.450.000 euro", kSure, kSure); });
  EXPECT_EQ(ToUtf8(TextRead(symbols)), "the 2.350.000 euro");
}

// The Serbian data has no question mark: a figure or a "г" read for one after a word of Cyrillic letters is the mark
// where the Latin reading has it there, whether it ends the Latin word or stands at the symbol's own column; a word's
// own last letter, a number, and a zone read with data that has the mark stay.
TEST(ScriptTwins, AQuestionMarkThatTheSerbianDataReadsAsAFigureIsTheMark) {
  struct Case {
    std::u16string_view read, latin, written;
    std::string data = "srp";
    int readings = 1;
  };
  const Case cases[] = {
      {u"Шта је Змај2 То", u"Wra je 3maj? To", u"Шта је Змај? То"},
      {u"Шта је Змајг То", u"Wra je 3maj? To", u"Шта је Змај? То"},
      {u"Шта је Змај7", u"Wra je 3maj?", u"Шта је Змај?"},
      {u"пао је снег", u"nao je cher", u"пао је снег"},
      {u"до 2022 То", u"go 202? To", u"до 2022 То", "srp", 0},
      {u"Шта је Змај2 То", u"Wra je 3maj? To", u"Шта је Змај2 То", "rus", 0},
  };
  for (const Case& c : cases) {
    std::vector<Symbol> symbols = SymbolsOf(c.read);
    int readings = 0;
    WriteQuestionMarksAsReadInLatin(
        symbols, Alphabet{.languages = c.data, .scripts = SCRIPT_CYRILLIC, .twin_script_languages = c.data},
        symbols.back().rough_centre, [&] { return ++readings, SymbolsOf(c.latin); });
    EXPECT_EQ(ToUtf8(TextRead(symbols)), ToUtf8(c.written)) << ToUtf8(c.read);
    EXPECT_EQ(readings, c.readings) << ToUtf8(c.read);
  }
  // A full stop or a quotation mark read for it unsure is the mark; one read sure is not read again.
  for (const auto& [read, uncertainty, written] : {std::tuple{u"Шта је Змај.", 60, u"Шта је Змај?"},
                                                   {u"Шта је Змај»", 60, u"Шта је Змај?"},
                                                   {u"Шта је Змај.", 0, u"Шта је Змај."}}) {
    std::vector<Symbol> symbols = SymbolsOf(read);
    symbols.back().uncertainty = uncertainty;
    WriteQuestionMarksAsReadInLatin(
        symbols, Alphabet{.languages = "srp", .scripts = SCRIPT_CYRILLIC, .twin_script_languages = "srp"},
        symbols.back().rough_centre, [&] { return SymbolsOf(u"Wra je 3maj?"); });
    EXPECT_EQ(TextRead(symbols), written) << ToUtf8(read);
  }
  // The mark given late, past the word's columns, at the place of the symbol read for it.
  std::vector<Symbol> symbols = SymbolsOf(u"је Змај2 То");
  std::vector<Symbol> latin = SymbolsOf(u"je 3maj To");
  Symbol mark = symbols[6];
  mark.code = u'?';
  mark.starts_word = false;
  latin.push_back(mark);
  WriteQuestionMarksAsReadInLatin(
      symbols, Alphabet{.languages = "srp", .scripts = SCRIPT_CYRILLIC, .twin_script_languages = "srp"},
      symbols.back().rough_centre, [&] { return latin; });
  EXPECT_EQ(ToUtf8(TextRead(symbols)), "је Змај? То");
}

// The Serbian data may leave the mark out after a word, most often one that its dictionary knows: the gap after the
// word, wider than the line's others by the mark, or the ink past the line's last letter, holds it where the Latin
// reading has a question mark there. A wide gap without one, and a line whose ink ends at its last letter, are not
// read again.
TEST(ScriptTwins, AQuestionMarkThatTheSerbianDataLeftOutIsWrittenFromTheLatinReading) {
  struct Case {
    std::u16string_view read, latin, written;
    int ink_past_the_last_letter;  // in pitches of the line's letters
    int readings = 1;
  };
  const Case cases[] = {
      {u"зашто се враћа овде  Одговор је", u"3awto ce Bpaha oBAe? Oproeop je", u"зашто се враћа овде? Одговор је", 0},
      {u"да ли знате где је мост", u"ga nu 3hate rge je moct?", u"да ли знате где је мост?", 2},
      {u"зашто се враћа овде  Одговор је", u"3awto ce Bpaha oBAe, Oproeop je", u"зашто се враћа овде Одговор је", 0},
      {u"да ли знате где је мост", u"ga nu 3hate rge je moct", u"да ли знате где је мост", 0, 0},
  };
  const Alphabet serbian{.languages = "srp", .scripts = SCRIPT_CYRILLIC, .twin_script_languages = "srp"};
  for (const Case& c : cases) {
    std::vector<Symbol> symbols = SymbolsOf(c.read);
    int readings = 0;
    WriteQuestionMarksAsReadInLatin(symbols, serbian, symbols.back().rough_centre + c.ink_past_the_last_letter * kPitch,
                                    [&] { return ++readings, SymbolsOf(c.latin); });
    EXPECT_EQ(ToUtf8(TextRead(symbols)), ToUtf8(c.written)) << ToUtf8(c.read);
    EXPECT_EQ(readings, c.readings) << ToUtf8(c.read);
  }
}

// The one of a Greek ordinal, read as a capital or a stroke of its shape, alone or apart from the ending, is a one
// where the Latin reading has one in its columns; a T there, and a word that the dictionary knows, stay.
TEST(ScriptTwins, TheOneOfAGreekOrdinalReadAsACapitalIsAOne) {
  struct Case {
    std::u16string_view read, latin, written;
    int readings = 1;
  };
  const Case cases[] = {
      {u"την Ίη Ιανουαρίου", u"tnv 1n lavovapiov", u"την 1η Ιανουαρίου"},
      {u"την [η Ιανουαρίου", u"tnv 1n lavovapiov", u"την 1η Ιανουαρίου"},
      {u"την Ί η Ιανουαρίου", u"tnv 1 n lavovapiov", u"την 1η Ιανουαρίου"},
      {u"στον Τος όροφο", u"otov 1oc opodo", u"στον 1ος όροφο"},
      {u"Τη Δευτέρα", u"Tn Agutepa", u"Τη Δευτέρα"},
      {u"Το σπίτι", u"1o onitt", u"Το σπίτι", 0},
      {u"την Ίδια", u"tnv 1dia", u"την Ίδια", 0},
  };
  const Alphabet greek{.languages = "ell",
                       .scripts = SCRIPT_GREEK,
                       .twin_script_languages = "ell",
                       .known = [](std::u16string_view word) { return word == u"Το"; }};
  for (const auto& c : cases) {
    std::vector<Symbol> symbols = SymbolsOf(c.read);
    int readings = 0;
    WriteOrdinalOnesAsReadInLatin(symbols, greek, [&] { return ++readings, SymbolsOf(c.latin); });
    EXPECT_EQ(ToUtf8(TextRead(symbols)), ToUtf8(c.written)) << ToUtf8(c.read);
    EXPECT_EQ(readings, c.readings) << ToUtf8(c.read);
  }
}

// A Latin word that the recogniser reads surely among Greek words, and that the Latin dictionaries do not know, is the
// Latin spelling of a Greek word where the Greek dictionary knows the script's reading of it; one that the Latin
// dictionaries know, or whose Greek reading no dictionary knows, stays.
TEST(ScriptTwins, ASureLatinWordThatNoLatinDictionaryKnowsGivesWayToAKnownWordOfTheScript) {
  const struct {
    std::u16string_view read, alone, written;
  } cases[] = {
      {u"Στο Kevtpo της πόλης", u"Στο κέντρο της πόλης", u"Στο κέντρο της πόλης"},
      {u"Στο Kevtpo Tpitn πόλης", u"Στο κέντρο Τρίτη πόλης", u"Στο κέντρο Τρίτη πόλης"},
      {u"σύστημα online και", u"σύστημα οπλίνε και", u"σύστημα online και"},
      {u"του Kowalski και", u"του Κοβαλσκι και", u"του Kowalski και"},
  };
  const Alphabet alphabet{
      .languages = "ell+eng",
      .scripts = SCRIPT_LATIN | SCRIPT_GREEK,
      .latin_languages = "eng",
      .twin_script_languages = "ell",
      .known = [](std::u16string_view word) { return word == u"κέντρο" || word == u"Τρίτη" || word == u"οπλίνε"; },
      .known_in_latin = [](std::u16string_view word) { return word == u"online"; }};
  for (const auto& c : cases) {
    std::vector<Symbol> symbols = SymbolsOf(c.read);
    for (Symbol& symbol : symbols) symbol.uncertainty = 2;
    ReadLatinGuessesInTheScriptAround(symbols, alphabet, [&] { return SymbolsOf(c.alone); });
    EXPECT_EQ(ToUtf8(TextRead(symbols)), ToUtf8(c.written)) << ToUtf8(c.read);
  }
}

}  // namespace
}  // namespace velmora::reader
