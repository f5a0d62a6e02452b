// The run's two console streams, each with its first failure: a run whose
// words did not reach the console has not told its user what it did.
#pragma once

#include <ostream>
#include <string_view>

namespace epromasm {

class CConsole {
 public:
  CConsole(std::ostream& out, std::ostream& err) : m_out(out), m_err(err) {}

  // Standard output and standard error.
  void Out(std::string_view text) { Write(m_out, text, m_nOutError); }
  void Err(std::string_view text) { Write(m_err, text, m_nErrError); }

  // Flushes both streams. When a write failed, the status becomes that of a
  // run that ended early, with "epromasm: write error: REASON" on standard
  // error where it still works and the reader had not closed the pipe;
  // otherwise `status` stands.
  int Finish(int status);

 private:
  // Notes errno at the first failure: later writes to a failed stream do
  // nothing and would leave another reason behind.
  static void Write(std::ostream& stream, std::string_view text, int& error);
  static void Flush(std::ostream& stream, int& error);

  std::ostream& m_out;
  std::ostream& m_err;
  int m_nOutError = 0;
  int m_nErrError = 0;
};

}  // namespace epromasm
