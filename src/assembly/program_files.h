// The files a program is made of: its source and every file its .INCLUDE
// and .INCBIN lines name, read through a reader the caller gives (the disk,
// a test's map, an editor's open documents), so that the analysis opens
// nothing itself.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/messages.h"
#include "source/source_line.h"
#include "source/text_span.h"

namespace epromasm {

// What a reader gives for a path.
struct CFileContents {
  int m_nError = 0;  // the errno value of a failed open or read; 0: read
  std::string m_strBytes;
  // The same for every path that names the same file (device and inode on
  // disk); an empty one is compared with none.
  std::string m_strIdentity;
};

using FileReader = std::function<CFileContents(const std::string& path)>;

// A program to assemble: its source's text and where more files are found.
struct CProgramSource {
  std::string m_strText;
  // As the run names it: names are looked for first in its folder, and its
  // diagnostics name it so.
  std::string m_strPath;
  std::string m_strIdentity;
  std::vector<std::string> m_includeDirs;  // looked in after the folder, in order
  FileReader m_reader;                     // none: no file but the source can be read
};

// A file the program read, once however often it was named.
struct CProgramFile {
  std::string m_strPath;  // the path it was first read by
  std::string m_strIdentity;
  CTextRange m_range;  // its bytes in the analysis's text
};

// One time a file's lines were assembled: the source, or a file an
// .INCLUDE line brought in.
struct CFileVisit {
  uint32_t m_nFile = 0;     // in CAnalysis::m_files
  std::string m_strPath;    // the path it was found by this time
  int32_t m_nParent = -1;   // the visit that holds the .INCLUDE line; -1: the source
  int32_t m_nInclude = -1;  // that line, in CAnalysis::m_includes
};

// The stored lines from this one on are the visit's, up to the next run's.
struct CVisitRun {
  uint32_t m_nFirstLine = 0;
  uint32_t m_nVisit = 0;
};

// An .INCLUDE or .INCBIN line carried out.
struct CIncludeLine {
  uint32_t m_nVisit = 0;       // the visit whose line it is
  uint32_t m_nLineOffset = 0;  // where the line starts in the analysis's text
  int32_t m_nLine = -1;        // in the line list, once the first pass stored it
  bool m_bBinary = false;      // .INCBIN
  int32_t m_nFile = -1;        // the file read; -1: m_message says why none was
  std::string m_strPath;       // the path it was found by
  int32_t m_nVisitBegun = -1;  // the visit of the file's lines, for an .INCLUDE read
  CMessage m_message;
  CTextSpan m_span;  // the part of the line the message is about
};

// Every file read, with the source first; their bytes in one text, each
// followed by a NUL (the lines of a text are read up to the byte after
// their end).
struct CProgramFiles {
  std::string m_strText;
  std::vector<CProgramFile> m_files;
  std::vector<CFileVisit> m_visits;      // in the order the lines are assembled
  std::vector<CIncludeLine> m_includes;  // the same order
};

// Reads every file the program names, as the assembly will meet the lines
// that name them. A source whose text names neither directive is taken as
// it is, nothing copied.
CProgramFiles LoadProgramFiles(CProgramSource source);

}  // namespace epromasm
