#include "assembly/program_files.h"

#include <cerrno>
#include <cstring>
#include <deque>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "assembly/directive_name.h"
#include "encoder/data_lines.h"
#include "source/line_splitter.h"
#include "source/tokenizer.h"

namespace epromasm {

namespace {

// Both directive names start so; a file without it includes nothing, and
// its lines are not walked.
constexpr std::string_view INCLUDE_STEM = ".INC";

// The name between the quotes of `"NAME"`; empty when the argument is not
// of that form.
std::string_view QuotedName(std::string_view argument) {
  if (argument.size() < 3 || argument.front() != '"' || argument.back() != '"') {
    return {};
  }
  const std::string_view name = argument.substr(1, argument.size() - 2);
  return name.find('"') == std::string_view::npos ? name : std::string_view{};
}

// The folder part of a path, with its '/': "src/" for "src/main.asm", ""
// for "main.asm".
std::string FolderPrefixOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The places a name is looked for, in order.
std::vector<std::string> PlacesOf(std::string_view name, const std::string& includingPath,
                                  const std::vector<std::string>& dirs) {
  if (name.starts_with('/')) {
    return {std::string(name)};
  }
  std::vector<std::string> places;
  places.reserve(1 + dirs.size());
  places.push_back(FolderPrefixOf(includingPath) + std::string(name));
  for (const std::string& dir : dirs) {
    places.push_back(dir.empty() || dir.back() == '/' ? dir + std::string(name)
                                                      : dir + "/" + std::string(name));
  }
  return places;
}

// Nothing of that name is there: the search goes on without a reason to give.
bool IsAbsent(int error) {
  return error == ENOENT || error == ENOTDIR;
}

// A file's lines being walked for include lines.
struct CScanFrame {
  uint32_t m_nVisit;
  uint32_t m_nFile;
  CLineSplitter m_splitter;
};

class CLoader {
 public:
  explicit CLoader(CProgramSource& source) : m_source(source) {}

  CProgramFiles Load() {
    m_bytes.push_back(std::move(m_source.m_strText));
    m_nTotal = m_bytes[0].size() + 1;
    AddFile(m_source.m_strPath, m_source.m_strIdentity);
    m_result.m_visits.push_back(CFileVisit{0, m_source.m_strPath, -1, -1});
    Scan(0, 0);
    while (!m_stack.empty()) {
      CScanFrame& frame = m_stack.back();
      std::string_view line;
      if (!frame.m_splitter.Next(line)) {
        m_stack.pop_back();
        continue;
      }
      if (line.find(INCLUDE_STEM) != std::string_view::npos) {
        // By value: carrying the line out may push a frame.
        ScanLine(line, frame.m_nVisit, frame.m_nFile);
      }
    }
    return Combine();
  }

 private:
  uint32_t AddFile(const std::string& path, const std::string& identity) {
    const auto index = static_cast<uint32_t>(m_result.m_files.size());
    m_result.m_files.push_back(CProgramFile{path, identity, {}});
    if (!identity.empty()) {
      m_fileOf.emplace(identity, index);
    }
    return index;
  }

  // Walks the file's lines later, when its text holds ".INC" at all: none
  // of its lines can be an include line otherwise.
  void Scan(uint32_t visit, uint32_t file) {
    const std::string& bytes = m_bytes[file];
    if (bytes.find(INCLUDE_STEM) != std::string::npos) {
      m_stack.push_back(CScanFrame{visit, file, CLineSplitter(bytes)});
    }
  }

  // The line as the first pass will store it: an include line unless it
  // names a directive or the tokenizer refuses it (nothing is carried out
  // then, as on every data line).
  void ScanLine(std::string_view line, uint32_t visit, uint32_t file) {
    if (FindDirective(line).m_bFound) {
      return;
    }
    // The general reading, the same fields: the first pass's own, faster one
    // stays inlined where every line takes it.
    const CLineFields fields = TokenizeLine(line);
    if (fields.m_eStatus != LineStatus::LINE_OK) {
      return;
    }
    const std::string_view mnemonic = fields.m_spanMnemonic.Of(line);
    const DataLine data = DataLineOf(mnemonic);
    if (data != DataLine::DATA_INCLUDE && data != DataLine::DATA_INCBIN) {
      return;
    }
    CIncludeLine& include = m_result.m_includes.emplace_back();
    include.m_nVisit = visit;
    include.m_nLineOffset = static_cast<uint32_t>(line.data() - m_bytes[file].data());
    include.m_bBinary = data == DataLine::DATA_INCBIN;
    const std::string_view name = QuotedName(fields.m_spanArgument.Of(line));
    if (name.empty()) {
      include.m_message = IncludeNeedsNameMessage(mnemonic);
      include.m_span =
          fields.m_spanArgument.m_nLength > 0 ? fields.m_spanArgument : fields.m_spanMnemonic;
      return;
    }
    include.m_span = fields.m_spanArgument;
    const size_t index = m_result.m_includes.size() - 1;
    Read(index, name, visit);
  }

  // Looks for the file in each place in turn and takes the first that can
  // be read. A place asked once is not asked again: a file included many
  // times is read once, and the files do not change during an analysis.
  void Read(size_t index, std::string_view name, uint32_t visit) {
    const std::vector<std::string> places =
        PlacesOf(name, m_result.m_visits[visit].m_strPath, m_source.m_includeDirs);
    int reason = 0;
    for (const std::string& place : places) {
      auto [read, asked] = m_placeRead.try_emplace(place);
      if (asked) {
        CFileContents contents =
            m_source.m_reader ? m_source.m_reader(place) : CFileContents{ENOENT, {}, {}};
        read->second.m_nError = contents.m_nError;
        if (contents.m_nError == 0) {
          const std::optional<uint32_t> file = FileOf(place, std::move(contents));
          if (!file) {
            m_placeRead.erase(read);
            Refuse(index, IncludeOpenFailedMessage(name, std::strerror(EFBIG)));
            return;
          }
          read->second.m_nFile = *file;
        }
      }
      if (read->second.m_nError == 0) {
        Enter(index, name, place, read->second.m_nFile, visit);
        return;
      }
      if (reason == 0 && !IsAbsent(read->second.m_nError)) {
        reason = read->second.m_nError;
      }
    }
    Refuse(index, IncludeOpenFailedMessage(name, std::strerror(reason != 0 ? reason : ENOENT)));
  }

  // The file the contents are, added when it is new; none when the text
  // of every file would pass what 32-bit offsets hold.
  std::optional<uint32_t> FileOf(const std::string& place, CFileContents contents) {
    if (const auto known = m_fileOf.find(contents.m_strIdentity);
        !contents.m_strIdentity.empty() && known != m_fileOf.end()) {
      return known->second;
    }
    if (contents.m_strBytes.size() >= std::numeric_limits<uint32_t>::max() - m_nTotal) {
      return std::nullopt;
    }
    m_nTotal += contents.m_strBytes.size() + 1;
    m_bytes.push_back(std::move(contents.m_strBytes));
    return AddFile(place, contents.m_strIdentity);
  }

  // The include line takes the file: its bytes, or its lines next unless
  // it is being included already.
  void Enter(size_t index, std::string_view name, const std::string& place, uint32_t file,
             uint32_t including) {
    CIncludeLine& include = m_result.m_includes[index];
    if (!include.m_bBinary && IsBeingIncluded(m_result.m_files[file].m_strIdentity, including)) {
      Refuse(index, AlreadyIncludedMessage(name));
      return;
    }
    include.m_nFile = static_cast<int32_t>(file);
    include.m_strPath = place;
    if (include.m_bBinary) {
      return;
    }
    const auto visit = static_cast<uint32_t>(m_result.m_visits.size());
    m_result.m_visits.push_back(
        CFileVisit{file, place, static_cast<int32_t>(including), static_cast<int32_t>(index)});
    include.m_nVisitBegun = static_cast<int32_t>(visit);
    Scan(visit, file);
  }

  void Refuse(size_t index, CMessage message) {
    m_result.m_includes[index].m_message = std::move(message);
  }

  // Whether the file is the one `visit` walks or one that includes it.
  bool IsBeingIncluded(const std::string& identity, uint32_t visit) const {
    if (identity.empty()) {
      return false;
    }
    for (int32_t at = static_cast<int32_t>(visit); at >= 0;
         at = m_result.m_visits[static_cast<size_t>(at)].m_nParent) {
      const CFileVisit& walked = m_result.m_visits[static_cast<size_t>(at)];
      if (m_result.m_files[walked.m_nFile].m_strIdentity == identity) {
        return true;
      }
    }
    return false;
  }

  // The files' bytes in one text; the include lines' offsets into it.
  CProgramFiles Combine() {
    std::string& text = m_result.m_strText;
    text = std::move(m_bytes[0]);
    m_result.m_files[0].m_range = CTextRange{0, static_cast<uint32_t>(text.size())};
    if (m_bytes.size() > 1) {
      text.reserve(m_nTotal);
      text.push_back('\0');
      for (size_t file = 1; file < m_bytes.size(); ++file) {
        m_result.m_files[file].m_range = CTextRange{static_cast<uint32_t>(text.size()),
                                                    static_cast<uint32_t>(m_bytes[file].size())};
        text.append(m_bytes[file]);
        text.push_back('\0');
      }
    }
    for (CIncludeLine& include : m_result.m_includes) {
      const CFileVisit& visit = m_result.m_visits[include.m_nVisit];
      include.m_nLineOffset += m_result.m_files[visit.m_nFile].m_range.m_nOffset;
    }
    return std::move(m_result);
  }

  CProgramSource& m_source;
  CProgramFiles m_result;
  // Each file's bytes while they are read; a deque, so that the lines being
  // walked stay where they are.
  std::deque<std::string> m_bytes;
  std::unordered_map<std::string, uint32_t> m_fileOf;  // by identity
  // What each place asked gave: the file read there, or the errno.
  struct CPlaceRead {
    int m_nError = 0;
    uint32_t m_nFile = 0;
  };
  std::unordered_map<std::string, CPlaceRead> m_placeRead;
  std::vector<CScanFrame> m_stack;
  size_t m_nTotal = 0;  // the combined text's size, with each file's NUL
};

}  // namespace

CProgramFiles LoadProgramFiles(CProgramSource source) {
  CLoader loader(source);
  return loader.Load();
}

}  // namespace epromasm
