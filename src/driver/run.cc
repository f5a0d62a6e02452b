#include "driver/run.h"

#include <cstring>
#include <filesystem>

#include "common/messages.h"
#include "disassembler/disassembler.h"
#include "driver/assembly.h"
#include "driver/first_pass.h"
#include "driver/forward_pass.h"
#include "driver/listing.h"
#include "driver/output_stage.h"

namespace epromasm {

// A disassembly ends as a run does: done, or ended early.
static_assert(DISASSEMBLE_DONE == RUN_CLEAN && DISASSEMBLE_BAD_INPUT == RUN_EARLY_END);

namespace {

// An early end keeps what the listing holds so far; a listing that could not
// be written completely is a failure of its own.
int EndEarly(CAssembly& run, std::ostream& out) {
  if (!run.m_listing.Close()) {
    out << WriteFailedMessage(run.m_strListingName, std::strerror(run.m_listing.GetError()));
  }
  return RUN_EARLY_END;
}

}  // namespace

int RunAssembler(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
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
  CAssembly run;
  run.m_strSourceName = options.m_strSource;
  run.m_strOutputBase = options.m_strOutputDir.empty()
                            ? options.m_strSource
                            : (std::filesystem::path(options.m_strOutputDir) /
                               std::filesystem::path(options.m_strSource).filename())
                                  .string();
  run.m_strListingName = run.m_strOutputBase + ".out";

  if (!run.m_listing.Open(run.m_strListingName, "w")) {
    out << ListingOpenFailedMessage(run.m_strListingName, std::strerror(run.m_listing.GetError()));
    return RUN_EARLY_END;
  }
  WriteListingHeader(run.m_listing);

  RunFirstPass(run, reader);
  if (reader.GetError() != 0) {
    err << SourceReadFailedMessage(run.m_strSourceName, std::strerror(reader.GetError()));
    return EndEarly(run, out);
  }
  RunForwardPass(run);
  if (run.m_lines.GetSize() == 0) {
    out << EMPTY_SOURCE_MESSAGE;
    return EndEarly(run, out);
  }
  CMapInput map;
  if (!RunOutputStage(run, out, options.m_bMap ? &map : nullptr)) {
    return EndEarly(run, out);
  }
  WriteLabelReport(run.m_listing, run.m_labels);
  WriteListingTrailer(run.m_listing);
  if (!run.m_listing.Close()) {
    out << WriteFailedMessage(run.m_strListingName, std::strerror(run.m_listing.GetError()));
    return RUN_EARLY_END;
  }
  if (!options.m_bQuiet) {
    run.m_diagnostics.Print(out, run.m_strSourceName, run.m_strListingName);
  }
  if (options.m_bMap) {
    out << FormatMemoryMap(map);
  }
  if (run.m_diagnostics.GetErrorCount() > 0 ||
      (options.m_bWerror && run.m_diagnostics.GetWarningCount() > 0)) {
    return RUN_ERRORS;
  }
  return RUN_CLEAN;
}

}  // namespace epromasm
