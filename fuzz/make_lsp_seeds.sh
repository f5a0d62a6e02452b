#!/usr/bin/env bash
# Writes the language server fuzzer's seeds into fuzz/seeds/lsp: a document of 300 labels,
# more than the 256 entries of one block of the label table, opened, asked every request on
# a label, changed and asked again. Once as a script of the fuzzer's own (an odd first byte)
# and once as the framed messages a client writes (an even first byte). The seeds are
# committed; run this again only to change them.
set -euo pipefail
cd "$(dirname "$0")"
export LC_ALL=C  # lengths in bytes

LABELS=300
out=seeds/lsp
mkdir -p "$out"

# L0: ldj L0, L1: ldj L7, ...: each line defines a label and uses the one 7 times its number
# (modulo 300), every name once; every tenth line is an .EQU instead.
document=""
for ((i = 0; i < LABELS; i++)); do
  if ((i % 10 == 9)); then
    document+="E$i: .EQU $i"$'\n'
  else
    target=$(((i * 7) % LABELS))
    ((target % 10 == 9)) && name="E$target" || name="L$target"
    document+="L$i: ldj $name"$'\n'
  fi
done

byte() { printf '%b' "\\x$(printf %02x "$1")"; }
# A text of the script: its length in two bytes, low first, then its bytes.
text() {
  byte $((${#1} & 255))
  byte $((${#1} >> 8))
  printf '%s' "$1"
}

# The script. Its numbers are single bytes, so its positions reach line 253 at most: every
# request is on L200, on line 200 past the first block of labels, where it uses itself.
# Every message is an opcode (its high bits pick file:///a.asm) and a version; a request
# (opcode 3) then has the method's index, a version, the position, the range (255 is the
# largest number), the new name and two flags.
{
  byte 1  # a script
  byte 1  # initialize first
  byte 0 && byte 1  # didOpen
  text "$document"
  for round in 0 1; do
    for method in 0 1 2 3 4 5 6 7 8 9; do
      byte 3 && byte 1
      byte "$method"
      byte 1
      byte $((200 + round)) && byte 11
      byte 0 && byte 0 && byte 255 && byte 0
      text "Renamed"
      byte 1
      byte 0
    done
    # didChange: a line put above the first, every label one line down.
    byte 1
    byte 2
    byte 0 && byte 0 && byte 0 && byte 0
    text "  nop"$'\n'
  done
} >"$out/labels_script.bin"

# The framed messages, through the message reader; this one asks on line 280.
json_string() {
  local escaped=${1//\\/\\\\}
  escaped=${escaped//\"/\\\"}
  printf '"%s"' "${escaped//$'\n'/\\n}"
}
frame() { printf 'Content-Length: %d\r\n\r\n%s' "${#1}" "$1"; }
uri='{"uri":"file:///a.asm"}'
# at LINE CHARACTER [MORE]: a position's parameters, and more members.
at() {
  printf '{"textDocument":%s,"position":{"line":%d,"character":%d}%s}' "$uri" "$1" "$2" "${3:-}"
}
# The whole document's range, the object left open.
whole="{\"textDocument\":$uri,\"range\":{\"start\":{\"line\":0,\"character\":0},"
whole+="\"end\":{\"line\":$((LABELS + 1)),\"character\":0}}"
request() { frame "{\"jsonrpc\":\"2.0\",\"id\":$1,\"method\":\"textDocument/$2\",\"params\":$3}"; }
{
  printf 'R'  # the framed messages
  frame '{"jsonrpc":"2.0","id":0,"method":"initialize","params":{"capabilities":{}}}'
  frame '{"jsonrpc":"2.0","method":"initialized","params":{}}'
  opened="{\"uri\":\"file:///a.asm\",\"languageId\":\"epromasm\",\"version\":1,"
  opened+="\"text\":$(json_string "$document")}"
  frame "{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/didOpen\",\"params\":{\"textDocument\":$opened}}"
  request 1 hover "$(at 280 1)"
  request 2 definition "$(at 40 10)"
  request 3 references "$(at 280 1 ',"context":{"includeDeclaration":true}')"
  request 4 prepareRename "$(at 280 1)"
  request 5 rename "$(at 280 1 ',"newName":"Renamed"')"
  request 6 documentSymbol "{\"textDocument\":$uri}"
  request 7 completion "$(at 280 10)"
  request 8 semanticTokens/full "{\"textDocument\":$uri}"
  request 9 inlayHint "$whole}"
  request 10 codeAction "$whole,\"context\":{\"diagnostics\":[]}}"
  frame '{"jsonrpc":"2.0","id":11,"method":"shutdown"}'
  frame '{"jsonrpc":"2.0","method":"exit"}'
} >"$out/labels_messages.txt"
