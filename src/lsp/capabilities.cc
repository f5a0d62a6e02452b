/*
 * Assembles a single JSON object that pairs the feature list with the program's name and version;
 * nothing in it depends on the client or on a document.
 */
#include "lsp/capabilities.h"

#include "lsp/semantic_tokens.h"

namespace epromasm {

CJson DescribeCapabilities() {
  CJson tokenTypes = CJson::array();
  // Semantic tokens refer to a type by its index in this list, so the order here must match the
  // numbers the token data uses.
  for (const std::string_view name : LSP_TOKEN_TYPE_NAMES) {
    tokenTypes.push_back(name);
  }
  const CJson capabilities = {
      {"positionEncoding", "utf-16"},
      {"textDocumentSync", {{"openClose", true}, {"change", LSP_SYNC_INCREMENTAL}}},
      {"hoverProvider", true},
      {"definitionProvider", true},
      {"referencesProvider", true},
      {"renameProvider", {{"prepareProvider", true}}},
      {"documentSymbolProvider", true},
      {"completionProvider", {{"triggerCharacters", {".", "#"}}}},
      {"semanticTokensProvider",
       {{"legend", {{"tokenTypes", std::move(tokenTypes)}, {"tokenModifiers", CJson::array()}}},
        {"full", true}}},
      {"inlayHintProvider", true},
      {"codeActionProvider", {{"codeActionKinds", {"quickfix"}}}},
      {"documentLinkProvider", {{"resolveProvider", false}}},
  };
  return {{"capabilities", capabilities},
          {"serverInfo", {{"name", "epromasm"}, {"version", EPROMASM_VERSION}}}};
}

}  // namespace epromasm
