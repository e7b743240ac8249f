// Diagnostics of the line vote.
#pragma once

#include <velmora/types.h>

#include <string>
#include <string_view>

namespace velmora {

class CPage;
class NewVote;

// Files without a name of their own are named after the image, in `folder`.
struct VoteDumpFiles {
  enum : unsigned { kSourceA = 1, kSourceB = 2, kSourceACopy = 4, kVoted = 8 };  // .lnI, .lnM, .lnV and .lnX

  unsigned wanted = 0;
  std::string folder;
  std::string image_path;
  std::string source_a, source_b, source_a_copy;
};

// Writes the lines as XML, in the coordinates of the unturned page; kVoted runs the vote. A file that cannot be written
// is skipped.
void save_lines(NewVote& vote, const CPage& page, const VoteDumpFiles& files);

// "red,green,blue", "UNDEF" or "DEFAULT" after the prefix.
std::string ColourText(std::string_view prefix, COLORREF colour);

}  // namespace velmora
