// What the core needs of the layers above it. A port is installed in api/wiring.cpp.
#pragma once

#include <velmora/library.h>

#include <string>

namespace velmora {

// For settings and threshold files, which load a module so that its own settings and tunables exist.
class ModulePreloadPort {
 public:
  virtual RECERR Preload(KRECMODULES module) const = 0;

 protected:
  ~ModulePreloadPort() = default;
};

// For the page that stands in for one that could not be loaded. Both work in the thread's current collection, and leave
// no page behind when they fail.
class PageMakerPort {
 public:
  virtual RECERR LoadPage(const std::string& path, HPAGE* page) const = 0;
  virtual RECERR CreateBlankPage(SIZE size, SIZE dpi, int bits_per_pixel, HPAGE* page) const = 0;

 protected:
  ~PageMakerPort() = default;
};

// For the form searches, which have pages and page areas recognised as a host would: the whole road of a
// recognition, in collection `sid`, without an output file.
class PageRecognitionPort {
 public:
  virtual RECERR Recognize(int sid, HPAGE page) const = 0;

 protected:
  ~PageRecognitionPort() = default;
};

void InstallModulePreloadPort(const ModulePreloadPort* port);
void InstallPageMakerPort(const PageMakerPort* port);
void InstallPageRecognitionPort(const PageRecognitionPort* port);

// Null until they are installed.
const ModulePreloadPort* ModulePreloader();
const PageMakerPort* PageMaker();
const PageRecognitionPort* PageRecognizer();

}  // namespace velmora
