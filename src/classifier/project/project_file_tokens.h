// The names of the project file's elements and attributes, by the numbers of its token table.
#pragma once

#include "core/xml/xml_reader.h"

namespace velmora::DC {

struct ProjectFileToken {
  enum : int {
    Project = 0,
    Version = 1,
    ConfLevel = 2,
    Clfr = 3,
    ProjectType = 4,
    Path = 5,
    Page = 6,
    Classes = 7,
    Class = 8,
    Inputs = 9,
    Input = 10,
    Documents = 11,
    Document = 12,
    Name = 13,
    Decor = 14,
    Attributes = 15,
    Attribute = 16,
    Key = 17,
    Value = 18,
    IFormat = 19,
    Languages = 22,
    Changed = 23,
    Lang = 24,
    Features = 25,
    Feature = 26,
    Classifiers = 27,
    Classifier = 28,
    Trained = 29,
    Enabled = 30,
    Hidden = 54,
    Trap = 55,
    TrSet = 56,
    Other = -1,  // any element or attribute that the reader skips
  };
};

XML_READER::Table ProjectFileTokens();

}  // namespace velmora::DC
