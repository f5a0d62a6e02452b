// A message as its line of the listing, for tests that compare a record's
// message with the listing's words: the writer's own prefix, then the text.
#pragma once

#include <string>

#include "common/messages.h"
#include "driver/listing.h"

namespace epromasm {

inline std::string ListingMessageLine(const CMessage& message) {
  if (message.IsEmpty()) {
    return {};
  }
  return std::string(ListingPrefix(message.m_eCategory)).append(message.m_strText);
}

}  // namespace epromasm
