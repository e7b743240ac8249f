// Texts of kinds whose truth is known, for training and classifying projects.
#pragma once

#include <random>
#include <string>

#include "support/text.h"

namespace velmora::test {

// Texts of three kinds of document whose truth is known: each draws most of its words from its kind's own words and
// the rest from words that all kinds share.
struct Corpus {
  static constexpr const char* kKinds[] = {"Invoices", "Letters", "Forms"};
  static constexpr const char* kWords[][12] = {{"invoice", "amount", "total", "payment", "due", "tax", "price",
                                                "quantity", "order", "balance", "paid", "customer"},
                                               {"dear", "sincerely", "regards", "hope", "family", "visit", "summer",
                                                "wishes", "friend", "write", "soon", "love"},
                                               {"applicant", "signature", "field", "complete", "checkbox", "section",
                                                "birth", "address", "office", "submit", "form", "required"}};
  static constexpr const char* kShared[] = {"the",  "with", "please", "number", "date",  "city",
                                            "name", "page", "thank",  "street", "phone", "year"};

  std::u16string Text(int kind, int seed) const {
    std::mt19937 random(static_cast<unsigned>(seed * 31 + kind));
    std::uniform_int_distribution<int> pick(0, 11);
    std::uniform_int_distribution<int> share(0, 9);
    std::string text;
    for (int i = 0; i < 40; ++i) {
      text += share(random) < 4 ? kShared[pick(random)] : kWords[kind][pick(random)];
      text += i % 9 == 8 ? "\n" : " ";
    }
    return ToUtf16(text);
  }
};

}  // namespace velmora::test
