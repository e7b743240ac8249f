// The handprint engine and its sibling for the print of other scripts (Thai, Hebrew). Each module file is served by a
// pool of copies, and each copy by a thread of its own that makes every call into it, so that a module copy only ever
// sees one thread.
#pragma once

#include <memory>

#include "engine/module.h"

namespace velmora {

class OIcr2_DLL final : public OModule {
 public:
  // Null stands for "hndrec.dll".
  explicit OIcr2_DLL(const char* file_name);
  ~OIcr2_DLL() override;

  RECERR Use() override;
  RECERR Unuse() override;
  RECERR PreInit() override;
  void Quit() override;
  bool IsLoaded() const override;

  // The module's version once a copy has started, else kNoVersion.
  int Version() const;

 private:
  class Copy;
  class Pool;
  struct Request;

  RECERR _Recognize(CPage& page, CLetterCont& letters, RMTRADEOFF trade_off) override;
  // A free copy, its thread started if the copy was only found; null with the failure in `result`, and then no
  // request may be posted.
  std::shared_ptr<Copy> EnterS(RECERR& result);
  void LeaveS(std::shared_ptr<Copy> copy);
  void StopCopies();

  std::shared_ptr<Pool> pool_;
  RECERR state_ = REC_OK;  // a start-up or answer failure, returned at once until the next Use
  int version_ = kNoVersion;
};

// The front wrapper: it gives the handprint zones (FM_HANDPRINT) to "hndrec.dll" and the other zones of RM_YOD to
// "hndrecc.dll", and joins their letters.
class OIcr2 final : public OModule {
 public:
  OIcr2();
  ~OIcr2() override;

  RECERR Use() override;
  RECERR Unuse() override;
  RECERR PreInit() override;
  void Quit() override;
  bool IsLoaded() const override { return true; }
  void SetResident(bool resident) override;

 private:
  RECERR _Recognize(CPage& page, CLetterCont& letters, RMTRADEOFF trade_off) override;

  std::unique_ptr<OIcr2_DLL> handprint_;
  std::unique_ptr<OIcr2_DLL> typewriter_;
};

}  // namespace velmora
