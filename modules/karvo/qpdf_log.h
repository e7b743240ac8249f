// qpdf's warnings and messages go to the library's log, a line at a time, rather than to the host's standard error.
#pragma once

#include <qpdf/Pl_Function.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFLogger.hh>

#include <memory>
#include <string>

#include "support/log.h"

namespace velmora::karvo {

// A logger for one document: its lines are gathered as qpdf writes them in pieces.
inline std::shared_ptr<QPDFLogger> LibraryLogger() {
  auto pending = std::make_shared<std::string>();
  auto lines = std::make_shared<Pl_Function>("library log", nullptr, [pending](const unsigned char* data, size_t size) {
    pending->append(reinterpret_cast<const char*>(data), size);
    for (size_t end = pending->find('\n'); end != std::string::npos; end = pending->find('\n')) {
      Log(LogModule::kImageFile, LogLevel::kWarning, "qpdf: %s", pending->substr(0, end));
      pending->erase(0, end + 1);
    }
  });
  std::shared_ptr<QPDFLogger> logger = QPDFLogger::create();
  logger->setInfo(lines);
  logger->setWarn(lines);
  logger->setError(lines);
  return logger;
}

inline void LogToLibrary(QPDF& document) { document.setLogger(LibraryLogger()); }

}  // namespace velmora::karvo
