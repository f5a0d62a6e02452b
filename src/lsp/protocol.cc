/*
 * Builds JSON-RPC messages and turns request parameters into typed values and back. The readers
 * stack on FindMember: a missing or mistyped member becomes nullptr or nullopt there and is passed
 * up through ReadPosition, ReadRange and ReadDocumentPosition. The pointers returned point into
 * the JSON handed in, so they last only as long as it stays alive and unchanged.
 */
#include "lsp/protocol.h"

#include <limits>

namespace epromasm {

CJson MakeResponse(const CJson& id, const CReply& reply) {
  CJson message = {{"jsonrpc", "2.0"}, {"id", id}};
  // m_error alone decides: with it set, m_result is not sent. A null m_result still writes
  // "result": null, since a successful response must carry that member.
  if (reply.m_error) {
    message["error"] = {{"code", reply.m_error->m_nCode}, {"message", reply.m_error->m_strMessage}};
  } else {
    message["result"] = reply.m_result;
  }
  return message;
}

CJson MakeNotification(std::string_view method, CJson params) {
  return {{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}};
}

std::string Serialise(const CJson& message) {
  return message.dump(-1, ' ', false, CJson::error_handler_t::replace);
}

const CJson* FindMember(const CJson& object, std::string_view key) {
  // Any other kind of value gives nullptr, so callers can chain lookups without checking each
  // level first.
  if (!object.is_object()) {
    return nullptr;
  }
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

const std::string* FindString(const CJson& object, std::string_view key) {
  const CJson* member = FindMember(object, key);
  return member != nullptr && member->is_string() ? member->get_ptr<const std::string*>() : nullptr;
}

std::optional<uint32_t> ReadUnsigned(const CJson& object, std::string_view key) {
  const CJson* member = FindMember(object, key);
  // True for signed and unsigned storage alike, but not for 3.0, which is held as a float.
  if (member == nullptr || !member->is_number_integer()) {
    return std::nullopt;
  }
  if (member->is_number_unsigned()) {
    const auto value = member->get<uint64_t>();
    if (value > std::numeric_limits<uint32_t>::max()) {
      return std::numeric_limits<uint32_t>::max();  // past every line: the end
    }
    return static_cast<uint32_t>(value);
  }
  return std::nullopt;  // a negative integer
}

std::optional<CPosition> ReadPosition(const CJson& position) {
  const std::optional<uint32_t> line = ReadUnsigned(position, "line");
  const std::optional<uint32_t> character = ReadUnsigned(position, "character");
  if (!line || !character) {
    return std::nullopt;
  }
  return CPosition{*line, *character};
}

std::optional<CRange> ReadRange(const CJson& range) {
  const CJson* start = FindMember(range, "start");
  const CJson* end = FindMember(range, "end");
  if (start == nullptr || end == nullptr) {
    return std::nullopt;
  }
  const std::optional<CPosition> startPosition = ReadPosition(*start);
  const std::optional<CPosition> endPosition = ReadPosition(*end);
  if (!startPosition || !endPosition) {
    return std::nullopt;
  }
  return CRange{*startPosition, *endPosition};
}

const std::string* ReadDocumentUri(const CJson& params) {
  const CJson* document = FindMember(params, "textDocument");
  return document == nullptr ? nullptr : FindString(*document, "uri");
}

std::optional<CDocumentPosition> ReadDocumentPosition(const CJson& params) {
  const std::string* uri = ReadDocumentUri(params);
  const CJson* position = FindMember(params, "position");
  if (uri == nullptr || position == nullptr) {
    return std::nullopt;
  }
  const std::optional<CPosition> read = ReadPosition(*position);
  if (!read) {
    return std::nullopt;
  }
  // The URI is copied here, so the result does not depend on params staying alive.
  return CDocumentPosition{*uri, *read};
}

CJson WritePosition(CPosition position) {
  return {{"line", position.m_nLine}, {"character", position.m_nCharacter}};
}

CJson WriteRange(const CRange& range) {
  return {{"start", WritePosition(range.m_start)}, {"end", WritePosition(range.m_end)}};
}

CJson WriteLocation(const std::string& uri, const CRange& range) {
  return {{"uri", uri}, {"range", WriteRange(range)}};
}

}  // namespace epromasm
