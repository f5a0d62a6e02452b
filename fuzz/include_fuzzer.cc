// A program of several files per input: the input is cut at each "\n--\n"
// into the source and up to three more files, read through a map; the
// records must stay within their invariants whatever includes what.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "assembly/analysis.h"
#include "fuzz_files.h"

namespace {

using namespace epromasm;

constexpr std::string_view CUT = "\n--\n";
// In different folders, so that the folder of the including file counts.
constexpr const char* NAMES[] = {"src/a.asm", "src/lib/b.asm", "inc/c.bin"};

const char* const FUZZER = "include_fuzzer";

[[noreturn]] void Fail(const char* what) {
  fuzz::Fail(FUZZER, what);
}

bool Holds(CTextRange outer, CTextRange inner) {
  // Both ends are summed as size_t, so a sum past the 32-bit limit does not wrap where size_t is
  // wider. The ends may meet: an inner 10+5 fits an outer 8+7, since 15 <= 15.
  return inner.m_nOffset >= outer.m_nOffset &&
         size_t{inner.m_nOffset} + inner.m_nLength <= size_t{outer.m_nOffset} + outer.m_nLength;
}

void Check(const CAnalysis& analysis) {
  const size_t visits = analysis.m_visits.size();
  std::set<std::string> identities;
  for (const CProgramFile& file : analysis.m_files) {
    if (!identities.insert(file.m_strIdentity).second) {
      Fail("a file read twice");
    }
    if (size_t{file.m_range.m_nOffset} + file.m_range.m_nLength > analysis.m_pText->size()) {
      Fail("a file beyond the text");
    }
  }
  // Starts at 1, as visit 0 is the source's own and no include line began it.
  for (size_t v = 1; v < visits; ++v) {
    const CFileVisit& visit = analysis.m_visits[v];
    // The sign of m_nInclude is tested before it serves as an index. The include's m_nVisitBegun
    // must lead back to v, so the two records point at each other.
    if (visit.m_nParent < 0 || static_cast<size_t>(visit.m_nParent) >= v || visit.m_nInclude < 0 ||
        analysis.m_includes[static_cast<size_t>(visit.m_nInclude)].m_nVisitBegun !=
            static_cast<int32_t>(v)) {
      Fail("a visit out of order");
    }
    // No file is being included inside itself.
    const std::string& identity = analysis.m_files[visit.m_nFile].m_strIdentity;
    // The walk ends because each visit up to v has been shown to have a smaller parent, and visit
    // 0 a negative one. With 0 including 1 and 1 including 2, v = 2 is compared with the files of
    // 1 and then 0. Only ancestors count, so one file may still be included twice in a row.
    for (int32_t at = visit.m_nParent; at >= 0;
         at = analysis.m_visits[static_cast<size_t>(at)].m_nParent) {
      if (analysis.m_files[analysis.m_visits[static_cast<size_t>(at)].m_nFile].m_strIdentity ==
          identity) {
        Fail("a file included inside itself");
      }
    }
  }
  for (size_t i = 0; i < analysis.m_lines.GetSize(); ++i) {
    const uint32_t visit = analysis.VisitOfLine(i);
    const CFileVisit& walked = analysis.m_visits[visit];
    if (!Holds(analysis.m_files[walked.m_nFile].m_range,
               analysis.m_lines.ElementAt(i).GetTextRange())) {
      Fail("a line outside its visit's file");
    }
  }
  for (const CIncludeLine& include : analysis.m_includes) {
    if (include.m_nLine < 0 || static_cast<size_t>(include.m_nLine) >= analysis.m_lines.GetSize()) {
      Fail("an include line not stored");
    }
    const auto line = static_cast<size_t>(include.m_nLine);
    if (analysis.VisitOfLine(line) != include.m_nVisit) {
      Fail("an include line in another visit");
    }
    // A negative m_nFile marks an include that got no file; its line must then have the error
    // status and the include its message.
    if (include.m_nFile < 0) {
      if (analysis.m_lines.ElementAt(line).GetStatus() != LineStatus::LINE_ERROR ||
          include.m_message.IsEmpty()) {
        Fail("an include that failed without its error");
      }
    } else if (include.m_bBinary &&
               analysis.m_lines.GetCode(line).size() !=
                   analysis.m_files[static_cast<size_t>(include.m_nFile)].m_range.m_nLength &&
               analysis.m_lines.GetMessage(line) == nullptr) {
      // A message on the line excuses a difference in size; without one, a file of 300 bytes needs
      // 300 code bytes.
      Fail("an .INCBIN line without the file's bytes");
    }
  }
  for (const CDiagnostic& diagnostic : analysis.m_diagnostics) {
    if (diagnostic.m_nVisit >= visits) {
      Fail("a diagnostic of no visit");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::map<std::string, std::string> files;
  CProgramSource source;
  source.m_strPath = "src/main.asm";
  source.m_strIdentity = source.m_strPath;
  source.m_includeDirs = {"inc"};
  size_t start = 0;
  // An input of "A\n--\nB" gives the source "A" and src/a.asm "B". Part 3 takes the last name, so
  // the loop stops there and text after a fourth marker is dropped.
  for (size_t part = 0;; ++part) {
    const size_t cut = input.find(CUT, start);
    const std::string_view text =
        input.substr(start, cut == std::string_view::npos ? cut : cut - start);
    if (part == 0) {
      source.m_strText = std::string(text);
    } else {
      files.emplace(NAMES[part - 1], std::string(text));
    }
    if (cut == std::string_view::npos || part == std::size(NAMES)) {
      break;
    }
    start = cut + CUT.size();
  }
  // The source's own path reads it again; a folder is one.
  files.emplace(source.m_strPath, source.m_strText);
  // The map is captured by reference and must outlive the analysis. It holds its own copy of the
  // source's text, so moving the source into Analyse leaves that entry intact.
  source.m_reader = [&files](const std::string& path) {
    if (path == "src/lib" || path == "src/lib/") {
      return CFileContents{EISDIR, {}, {}};
    }
    const auto found = files.find(path);
    return found == files.end() ? CFileContents{ENOENT, {}, {}}
                                : CFileContents{0, found->second, path};
  };
  // The parity of the input's length picks the detail: 10 bytes run as for an editor, 11 as for
  // the outputs.
  const AnalysisDetail detail =
      size % 2 == 0 ? AnalysisDetail::DETAIL_EDITOR : AnalysisDetail::DETAIL_OUTPUTS;
  Check(Analyse(std::move(source), detail));
  return 0;
}
