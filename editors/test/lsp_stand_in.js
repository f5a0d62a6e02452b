// A stand-in for `epromasm --lsp`, for testing the editors' side alone: it
// answers initialize and shutdown, exits on exit, and appends its arguments
// and every message it receives, one JSON text a line, to the file named by
// its first argument.
//
// Usage: node lsp_stand_in.js LOG [ARGUMENT]...
'use strict';

const fs = require('node:fs');

const log = process.argv[2];
const note = (value) => fs.appendFileSync(log, `${JSON.stringify(value)}\n`);
note({ argv: process.argv.slice(3) });

function send(message) {
  const body = Buffer.from(JSON.stringify({ jsonrpc: '2.0', ...message }), 'utf8');
  process.stdout.write(`Content-Length: ${body.length}\r\n\r\n`);
  process.stdout.write(body);
}

function handle(message) {
  note(message);
  if (message.method === 'exit') process.exit(0);
  if (message.id === undefined) return;
  if (message.method === 'initialize') {
    send({ id: message.id, result: { capabilities: { textDocumentSync: 1 }, serverInfo: { name: 'stand-in' } } });
  } else if (message.method === 'shutdown') {
    send({ id: message.id, result: null });
  } else {
    send({ id: message.id, error: { code: -32601, message: `no ${message.method} here` } });
  }
}

let pending = Buffer.alloc(0);
process.stdin.on('data', (chunk) => {
  pending = Buffer.concat([pending, chunk]);
  for (;;) {
    const end = pending.indexOf('\r\n\r\n');
    if (end < 0) return;
    const length = Number(/Content-Length: *(\d+)/i.exec(pending.subarray(0, end).toString('ascii'))?.[1]);
    if (!Number.isInteger(length)) throw new Error('a message without Content-Length');
    if (pending.length < end + 4 + length) return;
    handle(JSON.parse(pending.subarray(end + 4, end + 4 + length).toString('utf8')));
    pending = pending.subarray(end + 4 + length);
  }
});
process.stdin.on('end', () => process.exit(0));
