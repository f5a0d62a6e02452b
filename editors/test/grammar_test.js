// Tokenizes the fixture with the engine VS Code uses (vscode-textmate on
// vscode-oniguruma) and checks every coloured token against a table written
// by hand from the README's reading of a line.
//
// Usage: node grammar_test.js GRAMMAR FIXTURE README
// (vscode-textmate and vscode-oniguruma found through NODE_PATH).
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const test = require('node:test');

const [grammarPath, fixturePath, readmePath] = process.argv.slice(2);
if (!readmePath) {
  console.error('usage: node grammar_test.js GRAMMAR FIXTURE README');
  process.exit(2);
}

const ORIGIN = 'meta.directive.line.epromasm';
const EQU = 'meta.directive.equ.epromasm';
const BYTE = 'meta.directive.byte.epromasm';
const INCLUDE = 'meta.directive.include.epromasm';

const S = {
  label: 'entity.name.label.epromasm',
  colon: 'punctuation.separator.label.epromasm',
  constant: 'entity.name.constant.epromasm',
  mnemonic: 'keyword.mnemonic.epromasm',
  badMnemonic: 'invalid.illegal.mnemonic.epromasm',
  directive: 'keyword.other.directive.epromasm',
  ignored: 'invalid.deprecated.ignored.epromasm',
  badValue: 'invalid.illegal.value.epromasm',
  hex: 'constant.numeric.hex.epromasm',
  decimal: 'constant.numeric.decimal.epromasm',
  hash: 'keyword.operator.immediate.epromasm',
  name: 'variable.other.name.epromasm',
  open: 'punctuation.definition.indirect.begin.epromasm',
  indirect: 'variable.language.indirect.epromasm',
  close: 'punctuation.definition.indirect.end.epromasm',
  badArgument: 'invalid.illegal.argument.epromasm',
  comma: 'punctuation.separator.comma.epromasm',
  badComma: 'invalid.illegal.separator.epromasm',
  semicolon: 'punctuation.definition.comment.epromasm',
  comment: 'comment.line.semicolon.epromasm',
  trailing: 'comment.line.trailing.epromasm',
  operator: 'keyword.operator.arithmetic.epromasm',
  star: 'variable.language.location.epromasm',
  openParen: 'punctuation.section.group.begin.epromasm',
  closeParen: 'punctuation.section.group.end.epromasm',
  string: 'string.quoted.double.epromasm',
  openQuote: 'punctuation.definition.string.begin.epromasm',
  closeQuote: 'punctuation.definition.string.end.epromasm',
};

// One row a fixture line: its text, the meta scope that every token of it
// carries (null: none of them does), and each token that is not blank, with
// its innermost scope.
const EXPECTED = [
  ['; One case a line, for the editor grammars: demo.asm, then the odd cases.', null,
    [[';', S.semicolon], [' One case a line, for the editor grammars: demo.asm, then the odd cases.', S.comment]]],
  ['        .SIZE 8192', ORIGIN, [['.SIZE', S.directive], ['8192', S.decimal]]],
  ['start:  clr             ; Implied', null,
    [['start', S.label], [':', S.colon], ['clr', S.mnemonic], [';', S.semicolon], [' Implied', S.comment]]],
  ['        inp $3          ; DirectPage', null,
    [['inp', S.mnemonic], ['$3', S.hex], [';', S.semicolon], [' DirectPage', S.comment]]],
  ['        out 2', null, [['out', S.mnemonic], ['2', S.decimal]]],
  ['        add #5', null, [['add', S.mnemonic], ['#', S.hash], ['5', S.decimal]]],
  ['        add #$1F', null, [['add', S.mnemonic], ['#', S.hash], ['$1F', S.hex]]],
  ['        ldj loop        ; a bare name', null,
    [['ldj', S.mnemonic], ['loop', S.name], [';', S.semicolon], [' a bare name', S.comment]]],
  ['loop:   sub #-1', null,
    [['loop', S.label], [':', S.colon], ['sub', S.mnemonic], ['#', S.hash], ['-1', S.decimal]]],
  ['        ldj #loop', null, [['ldj', S.mnemonic], ['#', S.hash], ['loop', S.name]]],
  ['        .ORG $0100', ORIGIN, [['.ORG', S.directive], ['$0100', S.hex]]],
  // Every word after the argument is comment, ';' or not.
  ['done:   sta [i]         more words ; all comment', null,
    [['done', S.label], [':', S.colon], ['sta', S.mnemonic], ['[', S.open], ['i', S.indirect],
      [']', S.close], ['more words ; all comment', S.trailing]]],
  // The assembler reads the word after an implied mnemonic as its argument.
  ['        wai extra', null, [['wai', S.mnemonic], ['extra', S.name]]],
  ['LIMIT:  .EQU $0F        ; a named value', EQU,
    [['LIMIT', S.constant], [':', S.colon], ['.EQU', S.directive], ['$0F', S.hex],
      [';', S.semicolon], [' a named value', S.comment]]],
  ['table:  .BYTE 1,$FF,LIMIT,-2', BYTE,
    [['table', S.label], [':', S.colon], ['.BYTE', S.directive], ['1', S.decimal], [',', S.comma],
      ['$FF', S.hex], [',', S.comma], ['LIMIT', S.name], [',', S.comma], ['-2', S.decimal]]],
  ['        .BYTE ,1,$G,,x, ; bad items', BYTE,
    [['.BYTE', S.directive], [',', S.badComma], ['1', S.decimal], [',', S.comma],
      ['$G', S.badArgument], [',', S.comma], [',', S.badComma], ['x', S.name], [',', S.badComma],
      [';', S.semicolon], [' bad items', S.comment]]],
  // .ORG in a comment still makes the line an origin: the instruction before
  // it is lost and the word after it is read as the value.
  ['        clr ; see .ORG docs', ORIGIN,
    [['clr ; see', S.ignored], ['.ORG', S.directive], ['docs', S.name]]],
  // A line with both names is an origin, even with .SIZE first.
  ['        .SIZE 16384 .ORG $20', ORIGIN,
    [['.SIZE 16384', S.ignored], ['.ORG', S.directive], ['$20', S.hex]]],
  // The value needs no blank before it and ends at ';'.
  ['.ORG$1G;', ORIGIN, [['.ORG', S.directive], ['$1G', S.badValue], [';', S.semicolon]]],
  ['        .SIZE 12abc ; bad value', ORIGIN,
    [['.SIZE', S.directive], ['12abc', S.name], [';', S.semicolon], [' bad value', S.comment]]],
  ['        CLR', null, [['CLR', S.badMnemonic]]],
  // A ';' inside a word starts no comment.
  ['        clr;x', null, [['clr;x', S.badMnemonic]]],
  // Only the first word is a label; the second is a misplaced one, and the
  // word after it is the argument.
  ['x: y: clr', null, [['x', S.label], [':', S.colon], ['y:', S.badMnemonic], ['clr', S.name]]],
  ['        add $G', null, [['add', S.mnemonic], ['$G', S.badArgument]]],
  // After '#', '$' starts a number, never a name: "Not a number".
  ['        add #$1g', null, [['add', S.mnemonic], ['#$1g', S.badArgument]]],
  ['        add [j]', null, [['add', S.mnemonic], ['[j]', S.badArgument]]],
  ['        lda #foo:', null, [['lda', S.mnemonic], ['#foo:', S.badArgument]]],
  ['label:', null, [['label', S.label], [':', S.colon]]],
  [';see: a first word ending in a colon, in a comment', null,
    [[';', S.semicolon], ['see: a first word ending in a colon, in a comment', S.comment]]],
  ['\t; a tab, then a comment', null, [[';', S.semicolon], [' a tab, then a comment', S.comment]]],
  // Expressions: names, numbers, operators and '*' in a term's place, after
  // '#' or bare, in .BYTE items and in .EQU and .ORG values.
  ['        add #TBL+1      ; an expression', null,
    [['add', S.mnemonic], ['#', S.hash], ['TBL', S.name], ['+', S.operator], ['1', S.decimal],
      [';', S.semicolon], [' an expression', S.comment]]],
  ['        ldj *+2', null, [['ldj', S.mnemonic], ['*', S.star], ['+', S.operator], ['2', S.decimal]]],
  ['        .BYTE <TBL,>TBL*2,-1', BYTE,
    [['.BYTE', S.directive], ['<', S.operator], ['TBL', S.name], [',', S.comma], ['>', S.operator],
      ['TBL', S.name], ['*', S.operator], ['2', S.decimal], [',', S.comma], ['-1', S.decimal]]],
  ['BASE:   .EQU (TBL-$10)/2', EQU,
    [['BASE', S.constant], [':', S.colon], ['.EQU', S.directive], ['(', S.openParen], ['TBL', S.name],
      ['-', S.operator], ['$10', S.hex], [')', S.closeParen], ['/', S.operator], ['2', S.decimal]]],
  ['        .ORG BASE+$10', ORIGIN,
    [['.ORG', S.directive], ['BASE', S.name], ['+', S.operator], ['$10', S.hex]]],
  // After a term '*' multiplies; in a term's place it is the address.
  ['        out 2**', null, [['out', S.mnemonic], ['2', S.decimal], ['*', S.operator], ['*', S.star]]],
  // A file's name in double quotes after .INCLUDE and .INCBIN, whatever
  // characters it holds but blanks and double quotes; any other word there
  // is an error.
  ['        .INCLUDE "lib/io.asm"', INCLUDE,
    [['.INCLUDE', S.directive], ['"', S.openQuote], ['lib/io.asm', S.string], ['"', S.closeQuote]]],
  ['font:   .INCBIN "font.bin"      ; a character set', INCLUDE,
    [['font', S.label], [':', S.colon], ['.INCBIN', S.directive], ['"', S.openQuote],
      ['font.bin', S.string], ['"', S.closeQuote], [';', S.semicolon], [' a character set', S.comment]]],
  ['        .INCLUDE "a;b(1).asm" more', INCLUDE,
    [['.INCLUDE', S.directive], ['"', S.openQuote], ['a;b(1).asm', S.string], ['"', S.closeQuote],
      ['more', S.trailing]]],
  ['        .INCLUDE lib.asm', INCLUDE, [['.INCLUDE', S.directive], ['lib.asm', S.badArgument]]],
  ['        .INCBIN ""', INCLUDE, [['.INCBIN', S.directive], ['""', S.badArgument]]],
  ['        .INCLUDE "a"b"', INCLUDE, [['.INCLUDE', S.directive], ['"a"b"', S.badArgument]]],
  // .ORG anywhere makes it an origin line, as for every other line.
  ['        .INCLUDE "io.asm" ; see .ORG', ORIGIN,
    [['.INCLUDE "io.asm" ; see', S.ignored], ['.ORG', S.directive]]],
  // Directives are upper case: this is an unknown mnemonic and its argument.
  ['        .include "x"', null, [['.include', S.badMnemonic], ['"x"', S.name]]],
  ['', null, []],
];

async function loadGrammar() {
  const oniguruma = require('vscode-oniguruma');
  const textmate = require('vscode-textmate');
  const wasm = fs.readFileSync(path.join(path.dirname(require.resolve('vscode-oniguruma')), 'onig.wasm'));
  await oniguruma.loadWASM(wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.byteLength));
  const registry = new textmate.Registry({
    onigLib: Promise.resolve({
      createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
      createOnigString: (text) => new oniguruma.OnigString(text),
    }),
    loadGrammar: async (scopeName) => {
      if (scopeName !== 'source.epromasm') return null;
      return textmate.parseRawGrammar(fs.readFileSync(grammarPath, 'utf8'), grammarPath);
    },
  });
  return registry.loadGrammar('source.epromasm');
}

// Each line alone: no construct of the language spans lines.
function tokenize(grammar, text) {
  const textmate = require('vscode-textmate');
  const { tokens } = grammar.tokenizeLine(text, textmate.INITIAL);
  return tokens.map((t) => ({ text: text.slice(t.startIndex, t.endIndex), scopes: t.scopes }));
}

const META = [ORIGIN, EQU, BYTE, INCLUDE];

// A blank token that carries no colour of its own is left out of the table.
function isPlainBlank(token) {
  const inner = token.scopes[token.scopes.length - 1];
  return /^[ \t]*$/.test(token.text) && (inner === 'source.epromasm' || META.includes(inner));
}

function checkLine(grammar, text, meta, expected) {
  const tokens = tokenize(grammar, text);
  for (const token of tokens) {
    assert.equal(token.scopes[0], 'source.epromasm', `root scope of ${JSON.stringify(token.text)}`);
    for (const m of META) {
      assert.equal(token.scopes.includes(m), m === meta,
        `${JSON.stringify(token.text)} ${m === meta ? 'lacks' : 'has'} ${m}: ${token.scopes.join(' ')}`);
    }
  }
  const actual = tokens.filter((t) => !isPlainBlank(t)).map((t) => [t.text, t.scopes[t.scopes.length - 1]]);
  assert.deepEqual(actual, expected);
}

test('the grammar reads each fixture line as the assembler does', async (t) => {
  const grammar = await loadGrammar();
  const lines = fs.readFileSync(fixturePath, 'utf8').replace(/\n$/, '').split('\n');
  assert.deepEqual(lines, EXPECTED.map((row) => row[0]), 'the fixture and the table list the same lines');
  for (const [i, [text, meta, expected]] of EXPECTED.entries()) {
    await t.test(`line ${i + 1}: ${JSON.stringify(text)}`, () => checkLine(grammar, text, meta, expected));
  }
});

// The README's instruction-set table is the list of mnemonics: a row added
// there and missed here shows as an unknown mnemonic.
function readmeMnemonics() {
  const readme = fs.readFileSync(readmePath, 'utf8');
  const section = readme.split('\n## The instruction set')[1].split('\n## ')[0];
  const names = new Set();
  for (const line of section.split('\n')) {
    const row = /^\| `([a-z0-9]+)` \|/.exec(line);
    if (row) names.add(row[1]);
  }
  return [...names];
}

test('every mnemonic of the README is a keyword, and only in exact case and whole', async (t) => {
  const grammar = await loadGrammar();
  const mnemonics = readmeMnemonics();
  assert.ok(mnemonics.length >= 40, `the README's table gave ${mnemonics.length} mnemonics`);
  for (const m of mnemonics) {
    await t.test(m, () => {
      assert.deepEqual(tokenize(grammar, m).map((x) => [x.text, x.scopes.at(-1)]), [[m, S.mnemonic]]);
      checkLine(grammar, `here:\t${m} 1 ; c`, null,
        [['here', S.label], [':', S.colon], [m, S.mnemonic], ['1', S.decimal], [';', S.semicolon], [' c', S.comment]]);
      for (const wrong of [m.toUpperCase(), `${m}x`, `x${m}`, `${m};`]) {
        checkLine(grammar, `  ${wrong}`, null, [[wrong, S.badMnemonic]]);
      }
      checkLine(grammar, `a: ${m}:`, null, [['a', S.label], [':', S.colon], [`${m}:`, S.badMnemonic]]);
    });
  }
});
