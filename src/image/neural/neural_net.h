// The wrapper of the neurox module, which is loaded on first use and serves one caller at a time.
#pragma once

#include <mutex>

#include "core/modules.h"
#include "image/neural/neural_module.h"

namespace velmora {

class CNeuralNet {
 public:
  virtual ~CNeuralNet() = default;
};

// All members need the engine lock.
class CLNNet final : public CNeuralNet {
 public:
  ~CLNNet() override { Unload(); }

  // Takes the build that Kernel.Img.LNN.ISA.ReqVal asks for, or the next lower one that loads.
  RECERR Load();
  RECERR Unload();
  bool IsLoaded() const { return module_.IsLoaded(); }

  RECERR LocateHandwritingInit();
  RECERR LocateHandwritingQuit();
  RECERR LocateHandwriting(CImage* input, CImage* output, int option);

  RECERR RemoveLineInit();
  RECERR RemoveLineQuit();
  RECERR RemoveLine(CImage* image, const POINT& start, const POINT& end);

  // These need the module loaded.
  RECERR Gauss(CImage* image, int size, double a, double b) { return gauss_(image, size, a, b); }
  RECERR Bilateral(CImage* image, int size, double a, double b) { return bilateral_(image, size, a, b); }
  RECERR ResizeImgLinear(CImage* source, SIZE size, CImage* target) { return resize_(source, size, target); }

 private:
  struct Engine {
    int (*init)() = nullptr;
    void (*quit)() = nullptr;
    bool ready = false;
  };

  RECERR FindEntries();
  RECERR Start(Engine& engine, const char* result_format);
  RECERR Stop(Engine& engine);
  template <class Call>
  RECERR Use(const Engine& engine, const char* name, Call call);

  Module module_;
  Engine handwriting_;
  Engine line_removal_;
  decltype(&ImgLocateHandwriting) locate_ = nullptr;
  decltype(&NNEngineRemoveLine) remove_line_ = nullptr;
  decltype(&GaussF) gauss_ = nullptr;
  decltype(&BilateralF) bilateral_ = nullptr;
  decltype(&ResizeImgLinearF) resize_ = nullptr;
};

// Recursive: making the image in which handwriting is sought may need an enlargement.
std::recursive_mutex& NeuralEngineLock();

enum class NeuralPurpose { kHandwriting = 0, kLineRemoval = 1, kGauss = 2, kFilterOrResize = 3 };

// Makes the one instance usable for a purpose. The caller holds the engine lock.
RECERR IniNN(NeuralPurpose purpose, CLNNet** engine);

// These take the lock and load the module themselves; neural_module.h describes the arguments.
RECERR ImgRemoveLine(CImage* image, const POINT& start, const POINT& end);
RECERR Gauss(CImage* image, int size, double sigma_x, double sigma_y);
RECERR Bilateral(CImage* image, int size, double sigma_color, double sigma_space);
RECERR LNNResizeImg(const CImage* source, SIZE size, CImage* target);

// For the stop of the image layer.
void LNNUnload();

}  // namespace velmora
