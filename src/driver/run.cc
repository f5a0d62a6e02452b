#include "driver/run.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "assembly/analysis.h"
#include "common/messages.h"
#include "disassembler/disassembler.h"
#include "driver/console_diagnostics.h"
#include "driver/image_writer.h"
#include "driver/listing.h"
#include "driver/memory_map.h"
#include "driver/output_file.h"
#include "lsp/language_server.h"

namespace epromasm {

// A disassembly ends as a run does: done, or ended early.
static_assert(DISASSEMBLE_DONE == RUN_CLEAN && DISASSEMBLE_BAD_INPUT == RUN_EARLY_END);

namespace {

// Where the listing and the images go: beside the source, named after it
// as typed, or in the output folder, named after its last component.
std::string OutputBase(const COptions& options) {
  if (options.m_strOutputDir.empty()) {
    return options.m_strSource;
  }
  return (std::filesystem::path(options.m_strOutputDir) /
          std::filesystem::path(options.m_strSource).filename())
      .string();
}

// An early end keeps what the listing holds so far; a listing that could not
// be written completely is a failure of its own.
int EndEarly(COutputFile& listing, const std::string& listingName, std::ostream& out) {
  if (!listing.Close()) {
    out << WriteFailedMessage(listingName, std::strerror(listing.GetError()));
  }
  return RUN_EARLY_END;
}

CMapInput MapOf(const CAnalysis& analysis, const std::array<std::string, IMAGE_FILE_COUNT>& names,
                std::array<std::vector<uint8_t>, IMAGE_FILE_COUNT> files) {
  CMapInput map;
  map.m_nEpromSize = analysis.m_nEpromSize;
  for (size_t file = 0; file < IMAGE_FILE_COUNT; ++file) {
    map.m_strFileNames[file] = names[file];
    map.m_byFiles[file] = std::move(files[file]);
  }
  map.m_nOwnerLines = analysis.m_image.m_nOwnerLines;
  return map;
}

}  // namespace

int RunAssembler(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::istringstream noInput;
  return RunAssembler(args, noInput, out, err);
}

int RunAssembler(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                 std::ostream& err) {
  const COptions options = ParseCommandLine(args);
  switch (options.m_eAction) {
    case CommandAction::Usage:
      err << UsageText(args);
      return RUN_EARLY_END;
    case CommandAction::Fail:
      err << CommandLineErrorText(options.m_strError);
      return RUN_EARLY_END;
    case CommandAction::Help:
      out << HelpText();
      return RUN_CLEAN;
    case CommandAction::Version:
      out << VersionText();
      return RUN_CLEAN;
    case CommandAction::Disassemble:
      return RunDisassembler(options.m_strImageBase, out, err);
    case CommandAction::Lsp:
      return RunLanguageServer(in, out, err);
    case CommandAction::Assemble:
      break;
  }
  // The source first: a name typed wrong leaves no listing behind.
  CSourceReader reader;
  if (!reader.Open(options.m_strSource)) {
    err << SourceOpenFailedMessage(options.m_strSource, std::strerror(reader.GetError()));
    return RUN_EARLY_END;
  }
  return AssembleSource(options, reader, out, err);
}

int AssembleSource(const COptions& options, CSourceReader& reader, std::ostream& out,
                   std::ostream& err) {
  const std::string base = OutputBase(options);
  const std::string listingName = base + ".out";
  COutputFile listing;
  if (!listing.Open(listingName, "w")) {
    out << ListingOpenFailedMessage(listingName, std::strerror(listing.GetError()));
    return RUN_EARLY_END;
  }
  std::string text;
  const bool read = reader.ReadAll(text);
  const CAnalysis analysis = Analyse(std::move(text));
  if (!read) {
    WriteListing(listing, analysis, ListingExtent::LISTING_DIRECTIVES);
    err << SourceReadFailedMessage(options.m_strSource, std::strerror(reader.GetError()));
    return EndEarly(listing, listingName, out);
  }
  if (analysis.IsEmpty()) {
    WriteListing(listing, analysis, ListingExtent::LISTING_DIRECTIVES);
    out << EMPTY_SOURCE_MESSAGE;
    return EndEarly(listing, listingName, out);
  }
  WriteListing(listing, analysis, ListingExtent::LISTING_WHOLE);
  const std::array<std::string, IMAGE_FILE_COUNT> names = ImageFileNames(base);
  std::array<std::vector<uint8_t>, IMAGE_FILE_COUNT> files = SplitImage(analysis.m_image.m_byBytes);
  if (!WriteImageFiles(names, files, out)) {
    return EndEarly(listing, listingName, out);
  }
  if (!listing.Close()) {
    out << WriteFailedMessage(listingName, std::strerror(listing.GetError()));
    return RUN_EARLY_END;
  }
  if (!options.m_bQuiet) {
    PrintDiagnostics(out, analysis, options.m_strSource, listingName);
  }
  if (options.m_bMap) {
    out << FormatMemoryMap(MapOf(analysis, names, std::move(files)));
  }
  if (analysis.m_nErrors > 0 || (options.m_bWerror && analysis.m_nWarnings > 0)) {
    return RUN_ERRORS;
  }
  return RUN_CLEAN;
}

}  // namespace epromasm
