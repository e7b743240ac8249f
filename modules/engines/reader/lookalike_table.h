// The recogniser builds, in every load, a table of look-alike letters ("rn" that may be "m", "l" that may be "1") from
// a list compiled into it: some nineteen thousand entries, which cost more than the network's own load. Only its older
// classifier and the word search around it consult the table; the network and its beam search never do. A load that
// asks for the network alone can leave the table out.
#pragma once

namespace velmora::reader {

// While one made for a load of the network alone lives on a thread, the recognisers that the thread loads leave their
// table of look-alike letters empty, as the recogniser leaves it when its list cannot be read. One made for another
// load changes nothing.
class [[nodiscard]] NetworkAloneLoad {
 public:
  explicit NetworkAloneLoad(bool network_alone = true);
  ~NetworkAloneLoad();
  NetworkAloneLoad(const NetworkAloneLoad&) = delete;
  NetworkAloneLoad& operator=(const NetworkAloneLoad&) = delete;

 private:
  const bool outer_;
};

// Whether the loads on this thread leave the table out now.
bool LeavesOutLookalikes();

}  // namespace velmora::reader
