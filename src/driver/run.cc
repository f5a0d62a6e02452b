#include "driver/run.h"

#include <array>
#include <cstring>
#include <filesystem>
#include <new>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "assembly/analysis.h"
#include "assembly/placement.h"
#include "common/messages.h"
#include "disassembler/disassembler.h"
#include "driver/console.h"
#include "driver/console_diagnostics.h"
#include "driver/dependency_file.h"
#include "driver/image_writer.h"
#include "driver/listing.h"
#include "driver/memory_map.h"
#include "driver/output_file.h"
#include "driver/output_set.h"
#include "lsp/language_server.h"
#include "source/disk_file.h"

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

CMapInput MapOf(const CAnalysis& analysis, const std::array<std::string, IMAGE_FILE_COUNT>& names,
                std::array<std::vector<uint8_t>, IMAGE_FILE_COUNT> files) {
  CMapInput map;
  map.m_nEpromSize = analysis.m_nEpromSize;
  for (size_t file = 0; file < IMAGE_FILE_COUNT; ++file) {
    map.m_strFileNames[file] = names[file];
    map.m_byFiles[file] = std::move(files[file]);
  }
  map.m_nOwnerLines = OwnerLines(analysis);
  return map;
}

}  // namespace

namespace {

int RunCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
               std::ostream& err) {
  const COptions options = ParseCommandLine(args);
  CConsole console(out, err);
  switch (options.m_eAction) {
    case CommandAction::Usage:
      console.Err(UsageText(args));
      return console.Finish(RUN_EARLY_END);
    case CommandAction::Fail:
      console.Err(CommandLineErrorText(options.m_strError));
      return console.Finish(RUN_EARLY_END);
    case CommandAction::Help:
      console.Out(HelpText());
      return console.Finish(RUN_CLEAN);
    case CommandAction::Version:
      console.Out(VersionText());
      return console.Finish(RUN_CLEAN);
    case CommandAction::Disassemble:
      return RunDisassembler(options.m_strImageBase, out, err);
    case CommandAction::Lsp:
      return RunLanguageServer(in, out, err, options.m_includeDirs);
    case CommandAction::Assemble:
      break;
  }
  // The source first: a name typed wrong leaves no listing behind.
  CSourceReader reader;
  if (!reader.Open(options.m_strSource)) {
    console.Err(SourceOpenFailedMessage(options.m_strSource, std::strerror(reader.GetError())));
    return console.Finish(RUN_EARLY_END);
  }
  return AssembleSource(options, reader, out, err);
}

}  // namespace

int RunAssembler(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  std::istringstream noInput;
  return RunAssembler(args, noInput, out, err);
}

int RunAssembler(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                 std::ostream& err) {
  // The containers of a large source are the one thing that can run out;
  // whatever was begun is taken away again on the way out.
  try {
    return RunCommand(args, in, out, err);
  } catch (const std::bad_alloc&) {
    err << OUT_OF_MEMORY_MESSAGE << std::flush;
    return RUN_EARLY_END;
  }
}

namespace {

// One assembly from the open source to the files in place and the console
// told: the listing and the images are written beside their names first and
// put in place together at the end.
class CAssemblyRun {
 public:
  CAssemblyRun(const COptions& options, CConsole& console)
      : m_options(options),
        m_console(console),
        m_strBase(OutputBase(options)),
        m_strListingName(m_strBase + ".out"),
        m_imageNames(ImageFileNames(m_strBase)) {}

  int Run(CSourceReader& reader) {
    int error = 0;
    // Created before the source is read, so that a listing that cannot be
    // written ends the run before any work, leaving every file as it was.
    m_nListing = m_outputs.Create(m_strListingName, m_listing, COutputFile::DEFAULT_BUFFER, error);
    if (m_nListing == COutputSet::NO_FILE) {
      m_console.Out(ListingOpenFailedMessage(m_strListingName, std::strerror(error)));
      return RUN_EARLY_END;
    }
    CProgramSource source;
    const bool read = reader.ReadAll(source.m_strText);
    source.m_strPath = m_options.m_strSource;
    source.m_strIdentity = reader.GetIdentity();
    source.m_includeDirs = m_options.m_includeDirs;
    source.m_reader = ReadDiskFile;
    const CAnalysis analysis = Analyse(std::move(source));
    if (!read || analysis.IsEmpty()) {
      WriteListing(m_listing, analysis, ListingExtent::LISTING_DIRECTIVES);
      if (!read) {
        m_console.Err(
            SourceReadFailedMessage(m_options.m_strSource, std::strerror(reader.GetError())));
      } else {
        m_console.Out(EMPTY_SOURCE_MESSAGE);
      }
      return EndWithoutImages();
    }
    WriteListing(m_listing, analysis, ListingExtent::LISTING_WHOLE);
    return Complete(analysis);
  }

 private:
  int Complete(const CAnalysis& analysis) {
    const bool failed = analysis.m_nErrors > 0 || (m_options.m_bWerror && analysis.m_nWarnings > 0);
    const bool withImages = !failed || m_options.m_bImagesOnError;
    // The files' bytes are needed only where images are written.
    std::array<std::vector<uint8_t>, IMAGE_FILE_COUNT> files;
    if (withImages) {
      files = SplitImage(analysis.m_image.m_byBytes);
    }
    std::array<size_t, IMAGE_FILE_COUNT> images{};
    if (withImages && !WriteImageFiles(m_outputs, m_imageNames, files, images, m_console)) {
      return EndWithoutImages();
    }
    if (!CloseListing()) {
      return RUN_EARLY_END;
    }
    {
      CReplacingFiles replacing(m_strListingName);
      // The earlier files go before the first rename: a run killed between
      // the renames leaves an incomplete set, never a complete-looking one
      // made of two runs. Where one cannot go, nothing of this run is put
      // beside it.
      if (!IsLocked(replacing) || !RemoveEarlierFiles(withImages)) {
        return RUN_EARLY_END;
      }
      // The rule before its targets: a run killed after it leaves targets
      // missing (which make builds again), never new targets beside the
      // rule of an earlier run.
      if (!m_options.m_strDepfile.empty() && !PutRuleInPlace(analysis)) {
        PutListingInPlace();
        return RUN_EARLY_END;
      }
      if (withImages && !PutImagesInPlace(images)) {
        PutListingInPlace();
        return RUN_EARLY_END;
      }
      if (!PutListingInPlace()) {
        return RUN_EARLY_END;
      }
    }
    // The files are in place before the console hears of them: a console
    // that fails changes only the status.
    if (!m_options.m_bQuiet) {
      PrintDiagnostics(m_console, analysis, m_options.m_strSource, m_strListingName, !withImages);
    }
    if (m_options.m_bMap && withImages) {
      m_console.Out(FormatMemoryMap(MapOf(analysis, m_imageNames, std::move(files))));
    }
    return failed ? RUN_ERRORS : RUN_CLEAN;
  }

  // The rule for make of this run: its listing and images, then the files
  // it read; written beside its name and put in place, as the other files
  // are, unless the file holds it already (most runs read the files the
  // run before read). Under the folder's lock, so that no other run's rule
  // comes between the check and this run's targets. False when it cannot be
  // written, and the console has been told.
  bool PutRuleInPlace(const CAnalysis& analysis) {
    const std::string& name = m_options.m_strDepfile;
    std::vector<std::string> targets{m_strListingName};
    targets.insert(targets.end(), m_imageNames.begin(), m_imageNames.end());
    std::vector<std::string> files;
    files.reserve(analysis.m_files.size());
    for (const CProgramFile& file : analysis.m_files) {
      files.push_back(file.m_strPath);
    }
    const std::string rule = DependencyRule(targets, files);
    if (FileHolds(name, rule)) {
      return true;
    }
    COutputFile output;
    int error = 0;
    // The rule is one Write: as for an image, a buffer smaller than it is
    // passed by.
    const size_t index = m_outputs.Create(name, output, 0, error);
    if (index == COutputSet::NO_FILE) {
      m_console.Out(OutputOpenFailedMessage(name, std::strerror(error)));
      return false;
    }
    output.Write(rule);
    if (!output.Close()) {
      m_console.Out(WriteFailedMessage(name, std::strerror(output.GetError())));
      return false;
    }
    return PutInPlace(index, name);
  }

  // An early end after the listing was begun: the listing as far as it got
  // goes in place, and no image is left of an earlier run to be taken for
  // this one's.
  int EndWithoutImages() {
    if (CloseListing()) {
      CReplacingFiles replacing(m_strListingName);
      if (IsLocked(replacing) && RemoveEarlierFiles(false)) {
        PutListingInPlace();
      }
    }
    return RUN_EARLY_END;
  }

  bool IsLocked(const CReplacingFiles& replacing) {
    if (replacing.IsLocked()) {
      return true;
    }
    m_console.Out(LockFailedMessage(replacing.GetLockName(), std::strerror(replacing.GetError())));
    return false;
  }

  // The earlier files of the four image names, and with `listing` the
  // earlier listing too (when the images are renamed before it); each that
  // cannot be removed is named. The listing is left when an image stays,
  // so that what is left of the earlier set is still one run's.
  bool RemoveEarlierFiles(bool listing) {
    bool removed = true;
    for (const std::string& name : m_imageNames) {
      removed = RemoveOrSay(name) && removed;
    }
    return removed && (!listing || RemoveOrSay(m_strListingName));
  }

  bool RemoveOrSay(const std::string& name) {
    int error = 0;
    if (RemoveEarlierFile(name, error)) {
      return true;
    }
    m_console.Out(RemoveFailedMessage(name, std::strerror(error)));
    return false;
  }

  bool CloseListing() {
    if (m_listing.Close()) {
      return true;
    }
    m_console.Out(WriteFailedMessage(m_strListingName, std::strerror(m_listing.GetError())));
    return false;
  }

  bool PutListingInPlace() { return PutInPlace(m_nListing, m_strListingName); }

  bool PutInPlace(size_t index, const std::string& name) {
    int error = 0;
    if (m_outputs.PutInPlace(index, error)) {
      return true;
    }
    m_console.Out(WriteFailedMessage(name, std::strerror(error)));
    return false;
  }

  // All four or none: an image that cannot be put in place takes the ones
  // before it away again.
  bool PutImagesInPlace(const std::array<size_t, IMAGE_FILE_COUNT>& images) {
    for (size_t file = 0; file < IMAGE_FILE_COUNT; ++file) {
      if (!PutInPlace(images[file], m_imageNames[file])) {
        RemoveImagesPutInPlace();
        return false;
      }
    }
    return true;
  }

  // Only this run's images are there by now, and they are its own to
  // remove.
  void RemoveImagesPutInPlace() {
    for (const std::string& name : m_imageNames) {
      int error = 0;
      RemoveEarlierFile(name, error);
    }
  }

  const COptions& m_options;
  CConsole& m_console;
  const std::string m_strBase;
  const std::string m_strListingName;
  const std::array<std::string, IMAGE_FILE_COUNT> m_imageNames;
  COutputSet m_outputs;  // removes whatever was not put in place
  COutputFile m_listing;
  size_t m_nListing = COutputSet::NO_FILE;
};

}  // namespace

int AssembleSource(const COptions& options, CSourceReader& reader, std::ostream& out,
                   std::ostream& err) {
  CConsole console(out, err);
  CAssemblyRun run(options, console);
  return console.Finish(run.Run(reader));
}

}  // namespace epromasm
