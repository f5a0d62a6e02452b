#include "driver/run.h"

#include "driver/assembly.h"
#include "driver/first_pass.h"
#include "driver/forward_pass.h"
#include "driver/listing.h"
#include "driver/output_stage.h"
#include "driver/source_reader.h"

namespace epromasm {

namespace {

// An early end keeps what the listing holds so far; a listing that could not
// be written completely is a failure of its own.
int EndEarly(CAssembly& run, std::ostream& out) {
  if (!run.m_listing.Close()) {
    out << "Couldn't write to file: " << run.m_strListingName << "\n";
  }
  return RUN_EARLY_END;
}

}  // namespace

int RunAssembler(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.size() != 2) {
    err << "Usage: " << (args.empty() ? std::string("epromasm") : args[0]) << " <input filename>\n";
    return RUN_EARLY_END;
  }
  CAssembly run;
  run.m_strSourceName = args[1];
  run.m_strListingName = run.m_strSourceName + ".out";

  // The listing exists before the source is opened, so it can tell of
  // everything after.
  if (!run.m_listing.Open(run.m_strListingName, "w")) {
    out << "Couldn't open output List file: " << run.m_strListingName << "\n";
    return RUN_EARLY_END;
  }
  WriteListingHeader(run.m_listing);

  CSourceReader reader;
  if (!reader.Open(run.m_strSourceName)) {
    err << "Couldn't open " << run.m_strSourceName << " for input\n";
    return EndEarly(run, out);
  }
  RunFirstPass(run, reader);
  RunForwardPass(run);
  if (run.m_lines.GetSize() == 0) {
    out << "The source file is empty.\n";
    return EndEarly(run, out);
  }
  if (!RunOutputStage(run, out)) {
    return EndEarly(run, out);
  }
  WriteLabelReport(run.m_listing, run.m_labels);
  WriteListingTrailer(run.m_listing);
  if (!run.m_listing.Close()) {
    out << "Couldn't write to file: " << run.m_strListingName << "\n";
    return RUN_EARLY_END;
  }
  run.m_diagnostics.Print(out, run.m_strSourceName, run.m_strListingName);
  return run.m_diagnostics.GetErrorCount() > 0 ? RUN_ERRORS : RUN_CLEAN;
}

}  // namespace epromasm
