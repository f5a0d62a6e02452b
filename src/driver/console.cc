#include "driver/console.h"

#include <cerrno>
#include <cstring>

#include "common/messages.h"
#include "driver/run.h"

namespace epromasm {

void CConsole::Write(std::ostream& stream, std::string_view text, int& error) {
  if (error != 0) {
    return;
  }
  errno = 0;
  stream.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!stream) {
    // A stream can fail without saying why; the message still needs one.
    error = errno != 0 ? errno : EIO;
  }
}

void CConsole::Flush(std::ostream& stream, int& error) {
  if (error != 0) {
    return;
  }
  errno = 0;
  if (!stream.flush()) {
    error = errno != 0 ? errno : EIO;
  }
}

int CConsole::Finish(int status) {
  Flush(m_out, m_nOutError);
  Flush(m_err, m_nErrError);
  if (m_nOutError == 0 && m_nErrError == 0) {
    return status;
  }
  const int reason = m_nOutError != 0 ? m_nOutError : m_nErrError;
  // A reader that closed the pipe (`epromasm -d chip | head`) wanted no
  // more; like other filters, the program says nothing of it.
  if (m_nErrError == 0 && reason != EPIPE) {
    Err(WriteErrorMessage(std::strerror(reason)));
    Flush(m_err, m_nErrError);
  }
  return RUN_EARLY_END;
}

}  // namespace epromasm
