// What a recogniser builds in every load and a reader of the network alone never uses:
// - a table of look-alike letters ("rn" that may be "m", "l" that may be "1") from a list compiled into the
//   recogniser, some nineteen thousand entries that cost more than the network's own load; only its older classifier
//   and the word search around it consult the table, the network and its beam search never do;
// - a bitmap font for each recognition object, drawn letter by letter, with which it captions the debugging pictures
//   that it writes when asked to; the reader never asks.
// A load that asks for the network alone leaves both out.
#pragma once

namespace velmora::reader {

// While one made for a load of the network alone lives on a thread, the recognition objects that the thread makes and
// loads leave their table of look-alike letters empty, as the recogniser leaves it when its list cannot be read, and
// draw no debugging font, as the recogniser does when built without one. One made for another load changes nothing.
class [[nodiscard]] NetworkAloneLoad {
 public:
  explicit NetworkAloneLoad(bool network_alone = true);
  ~NetworkAloneLoad();
  NetworkAloneLoad(const NetworkAloneLoad&) = delete;
  NetworkAloneLoad& operator=(const NetworkAloneLoad&) = delete;

 private:
  const bool outer_;
};

// Whether the loads on this thread leave them out now.
bool LoadsNetworkAlone();

}  // namespace velmora::reader
