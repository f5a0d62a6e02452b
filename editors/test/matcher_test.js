// The GitHub Actions problem matcher against diagnostics written by hand in
// the assembler's console form, FILE:LINE:COL: error|warning: TEXT.
//
// Usage: node matcher_test.js MATCHER
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const test = require('node:test');

const [matcherPath] = process.argv.slice(2);

test('the problem matcher reads the console diagnostics and nothing else', () => {
  const { problemMatcher } = JSON.parse(fs.readFileSync(matcherPath, 'utf8'));
  assert.equal(problemMatcher.length, 1);
  assert.equal(problemMatcher[0].pattern.length, 1, 'one line a diagnostic');
  const pattern = problemMatcher[0].pattern[0];
  // GitHub reads the expression as JavaScript does.
  const regexp = new RegExp(pattern.regexp);
  const read = (line) => {
    const m = regexp.exec(line);
    if (!m) return null;
    const field = (name) => m[pattern[name]];
    return { file: field('file'), line: field('line'), column: field('column'),
      severity: field('severity'), message: field('message') };
  };
  const cases = [
    ['prog.asm:12:9: error: Unknown Mnemonic: foo',
      { file: 'prog.asm', line: '12', column: '9', severity: 'error', message: 'Unknown Mnemonic: foo' }],
    ['src/my prog.asm:3:1: warning: The text before .ORG on this line is ignored.',
      { file: 'src/my prog.asm', line: '3', column: '1', severity: 'warning',
        message: 'The text before .ORG on this line is ignored.' }],
    // The first place on the line is the diagnostic's; a drive letter is part of the name.
    ['a.asm:1:2: error: as at b.asm:5:6: error: here',
      { file: 'a.asm', line: '1', column: '2', severity: 'error', message: 'as at b.asm:5:6: error: here' }],
    ['C:/work/prog.asm:4:20: warning: Label X is defined more than once',
      { file: 'C:/work/prog.asm', line: '4', column: '20', severity: 'warning',
        message: 'Label X is defined more than once' }],
    ['prog.asm:12: ***Syntax Error: Unknown Mnemonic: foo', null],
    ['prog.asm:12:9: note: not a severity the assembler writes', null],
    ['2 errors, 1 warning', null],
    ["Couldn't open prog.asm for input: No such file or directory", null],
  ];
  for (const [line, expected] of cases) {
    assert.deepEqual(read(line), expected, line);
  }
});
