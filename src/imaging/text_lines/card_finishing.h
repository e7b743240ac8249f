// The passes that refine the raw lines of TextSegmentation.
#pragma once

namespace velmora {

class LineTable;

inline constexpr int kMaxCardLines = 128;

enum class Writing { kPrint, kHand };

void CardFinishLines(LineTable& table, Writing writing);

}  // namespace velmora
