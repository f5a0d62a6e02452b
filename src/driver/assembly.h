// What one run holds from its first stage to its last.
#pragma once

#include <cstdint>
#include <string>

#include "common/image_layout.h"
#include "driver/diagnostics.h"
#include "driver/output_file.h"
#include "source/source_line_array.h"
#include "symbols/label_table.h"

namespace epromasm {

// Addresses are 32-bit two's complement and wrap, as the target's tools
// always counted them.
inline int32_t AddToAddress(int32_t address, size_t count) {
  return static_cast<int32_t>(static_cast<uint32_t>(address) + static_cast<uint32_t>(count));
}

struct CAssembly {
  std::string m_strSourceName;   // as typed on the command line
  std::string m_strListingName;  // the output base with ".out"
  // The listing and image names without their extensions: the source name,
  // or its last component in the output directory.
  std::string m_strOutputBase;
  COutputFile m_listing;
  CLabelTable m_labels;
  CSourceLineArray m_lines;
  int32_t m_nEpromSize = EPROM_DEFAULT_SIZE;
  CDiagnostics m_diagnostics;
};

}  // namespace epromasm
