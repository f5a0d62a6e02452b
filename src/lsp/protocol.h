// JSON-RPC as the server uses it: error codes, replies, and reading the
// client's parameters without trusting their types.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "lsp/positions.h"

namespace epromasm {

using CJson = nlohmann::json;

inline constexpr int32_t LSP_ERROR_PARSE = -32700;
inline constexpr int32_t LSP_ERROR_INVALID_REQUEST = -32600;
inline constexpr int32_t LSP_ERROR_METHOD_NOT_FOUND = -32601;
inline constexpr int32_t LSP_ERROR_INVALID_PARAMS = -32602;
inline constexpr int32_t LSP_ERROR_INTERNAL = -32603;
inline constexpr int32_t LSP_ERROR_NOT_INITIALIZED = -32002;

struct CRpcError {
  int32_t m_nCode = LSP_ERROR_INTERNAL;
  std::string m_strMessage;
};

// What a request is answered with: a result (null included) or an error.
struct CReply {
  CJson m_result;
  std::optional<CRpcError> m_error;

  static CReply Result(CJson result) { return CReply{std::move(result), std::nullopt}; }
  static CReply Error(int32_t code, std::string message) {
    return CReply{nullptr, CRpcError{code, std::move(message)}};
  }
};

CJson MakeResponse(const CJson& id, const CReply& reply);
CJson MakeNotification(std::string_view method, CJson params);
// The text sent: invalid UTF-8 (a source line cut inside a character, say)
// is replaced, not thrown on.
std::string Serialise(const CJson& message);

// ---- Reading parameters: nothing when the member is missing or of another type.
const CJson* FindMember(const CJson& object, std::string_view key);
const std::string* FindString(const CJson& object, std::string_view key);
std::optional<uint32_t> ReadUnsigned(const CJson& object, std::string_view key);
std::optional<CPosition> ReadPosition(const CJson& position);
std::optional<CRange> ReadRange(const CJson& range);

// The common head of positional requests.
struct CDocumentPosition {
  std::string m_strUri;
  CPosition m_position;
};
std::optional<CDocumentPosition> ReadDocumentPosition(const CJson& params);
// params.textDocument.uri
const std::string* ReadDocumentUri(const CJson& params);

// ---- Writing results.
CJson WritePosition(CPosition position);
CJson WriteRange(const CRange& range);
CJson WriteLocation(const std::string& uri, const CRange& range);

}  // namespace epromasm
