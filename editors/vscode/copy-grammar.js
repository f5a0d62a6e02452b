// The grammar is kept once, in ../textmate, for every editor that reads
// TextMate grammars; the package gets a copy.
'use strict';

const fs = require('node:fs');
const path = require('node:path');

const from = path.join(__dirname, '..', 'textmate', 'epromasm.tmLanguage.json');
const to = path.join(__dirname, 'syntaxes', 'epromasm.tmLanguage.json');
fs.mkdirSync(path.dirname(to), { recursive: true });
fs.copyFileSync(from, to);
