" Runs in Vim or Neovim started without any user file (-u NONE), with
" g:editors set to the editors/ folder, g:work to an empty folder and g:log to
" the file that gets the report. Quits with an error status on any failure.
let s:failures = []
let s:checks = 0

function! s:Check(ok, what) abort
  let s:checks += 1
  if !a:ok
    call add(s:failures, a:what)
  endif
endfunction

function! s:Equal(actual, expected, what) abort
  call s:Check(a:actual ==# a:expected,
        \ a:what . ': got ' . string(a:actual) . ', expected ' . string(a:expected))
endfunction

execute 'set runtimepath^=' . fnameescape(g:editors . '/vim')
set nomodeline
filetype plugin on
syntax on

" --- File type: which *.asm files are epromasm, one file a case.
let s:detection = [
      \ ['origin.asm', ['start: clr', '        .ORG $10'], '', 'epromasm'],
      \ ['size.asm', ['  .SIZE 8192'], '', 'epromasm'],
      \ ['in-comment.asm', ['clr ; see .ORG'], '', 'epromasm'],
      \ ['other.asm', ['mov ax, bx'], '', 'asm'],
      \ ['lower.asm', ['.org 100', '.size 8192'], '', 'asm'],
      \ ['marked.asm', ['; asmsyntax=epromasm', 'clr'], '', 'epromasm'],
      \ ['nasm.asm', ['; asmsyntax=nasm', '.ORG 5'], '', 'nasm'],
      \ ['all.asm', ['mov ax, bx'], 'epromasm', 'epromasm'],
      \ ['origin.s', ['.ORG $10'], '', 'asm'],
      \ ]
for [s:name, s:lines, s:asmsyntax, s:expected] in s:detection
  let s:file = g:work . '/' . s:name
  call writefile(s:lines, s:file)
  if s:asmsyntax !=# ''
    let g:asmsyntax = s:asmsyntax
  endif
  execute 'edit ' . fnameescape(s:file)
  call s:Equal(&filetype, s:expected, 'filetype of ' . s:name . ' ' . string(s:lines)
        \ . (s:asmsyntax ==# '' ? '' : ' with g:asmsyntax=' . s:asmsyntax))
  unlet! g:asmsyntax
  bwipeout!
endfor

" --- Highlighting: each fixture line against the table. A table row lists the
" line's text, the group of the whole line (or v:null) and each piece with
" the group of its innermost item; the blanks between pieces have the
" line's group or none.
execute 'edit ' . fnameescape(g:editors . '/test/fixture.asm')
call s:Equal(&filetype, 'epromasm', 'filetype of the fixture')
let s:table = json_decode(join(readfile(g:editors . '/test/vim_syntax_expected.json'), "\n"))
call s:Equal(getline(1, '$'), map(copy(s:table), 'v:val[0]'), 'the fixture and the table list the same lines')
for s:row in range(len(s:table))
  let [s:text, s:whole, s:pieces] = s:table[s:row]
  let s:lnum = s:row + 1
  let s:whole = s:whole is v:null ? '' : s:whole
  let s:covered = repeat([''], len(s:text))
  let s:from = 0
  for [s:piece, s:group] in s:pieces
    let s:at = stridx(s:text, s:piece, s:from)
    call s:Check(s:at >= 0, 'line ' . s:lnum . ': no ' . string(s:piece) . ' after column ' . s:from)
    if s:at < 0
      break
    endif
    for s:col in range(s:at, s:at + len(s:piece) - 1)
      let s:covered[s:col] = s:group
    endfor
    let s:from = s:at + len(s:piece)
  endfor
  for s:col in range(len(s:text))
    let s:id = synID(s:lnum, s:col + 1, 0)
    let s:expected = s:covered[s:col] ==# '' ? s:whole : s:covered[s:col]
    call s:Equal(synIDattr(s:id, 'name'), s:expected,
          \ 'line ' . s:lnum . ' column ' . (s:col + 1) . ' (' . string(s:text[s:col]) . ')')
    if s:whole !=# ''
      let s:stack = map(synstack(s:lnum, s:col + 1), 'synIDattr(v:val, "name")')
      call s:Check(index(s:stack, s:whole) >= 0,
            \ 'line ' . s:lnum . ' column ' . (s:col + 1) . ' is outside ' . s:whole . ': ' . string(s:stack))
    endif
  endfor
endfor

" --- The file type plugin and :make, with a stand-in for the assembler on
" the PATH that prints diagnostics on standard error, as the assembler does,
" and notes its arguments.
let s:bin = g:work . '/bin'
call mkdir(s:bin, 'p')
call writefile(['#!/bin/sh', 'printf "%s\n" "$@" > "$0.args"', 'cat "$0.stderr" >&2', 'exit 1'],
      \ s:bin . '/epromasm')
call setfperm(s:bin . '/epromasm', 'rwxr-xr-x')
call writefile([
      \ 'prog.asm:12:9: error: Unknown Mnemonic: foo',
      \ 'prog.asm:3:1: warning: The text before .ORG on this line is ignored.',
      \ 'sub dir/my prog.asm:7:17: error: Label X: not a number',
      \ 'a.asm:1:2: error: as at b.asm:5:6: error: here',
      \ 'prog.asm:12: ***Syntax Error: Unknown Mnemonic: foo',
      \ '2 errors, 1 warning',
      \ ], s:bin . '/epromasm.stderr')
let $PATH = s:bin . ':' . $PATH
let s:source = g:work . '/my prog.asm'
call writefile(['        .ORG 0', 'start:  clr'], s:source)
execute 'edit ' . fnameescape(s:source)
call s:Equal(&filetype, 'epromasm', 'filetype of ' . s:source)
call s:Equal(&l:commentstring, '; %s', 'commentstring')
silent make!
call s:Equal(readfile(s:bin . '/epromasm.args'), [expand('%')], 'the arguments of the assembler')
let s:entries = map(getqflist(),
      \ '[v:val.valid, v:val.valid ? bufname(v:val.bufnr) : "", v:val.lnum, v:val.col, v:val.type, v:val.text]')
call s:Equal(s:entries, [
      \ [1, 'prog.asm', 12, 9, 'e', 'Unknown Mnemonic: foo'],
      \ [1, 'prog.asm', 3, 1, 'w', 'The text before .ORG on this line is ignored.'],
      \ [1, 'sub dir/my prog.asm', 7, 17, 'e', 'Label X: not a number'],
      \ [1, 'a.asm', 1, 2, 'e', 'as at b.asm:5:6: error: here'],
      \ [0, '', 0, 0, '', 'prog.asm:12: ***Syntax Error: Unknown Mnemonic: foo'],
      \ [0, '', 0, 0, '', '2 errors, 1 warning'],
      \ ], 'the quickfix list')

" --- Following .INCLUDE lines: gf on one, and [i's search (through :ilist)
" through every file they bring in. A name is looked for in the folder of the
" file that holds the line, then in g:epromasm_include_dirs (relative to the
" current folder, as -I is); prog/common.asm is there to be missed, lib/io.asm
" naming its neighbour. The lines that are no .INCLUDE lines, as the
" assembler reads them, bring nothing in.
let s:tree = {
      \ 'prog/main.asm': ['        .ORG 0', 'main:   .INCLUDE "lib/io.asm"     ; the routines',
      \   '        .INCLUDE "ports.asm"', '        .INCLUDE "skipped.asm" ; .SIZE',
      \   '        .INCBIN "font.bin"', '        .include "lower.asm"', '        nop',
      \   '        .INCLUDE "blank name.asm"'],
      \ 'prog/lib/io.asm': ['; asmsyntax=epromasm', '        .INCLUDE "common.asm"',
      \   'IO_LABEL: nop'],
      \ 'prog/lib/common.asm': ['COMMON_LABEL: nop'],
      \ 'prog/common.asm': ['DECOY_LABEL: nop'],
      \ 'incdir/ports.asm': ['PORT_LABEL: .EQU 5'],
      \ 'prog/skipped.asm': ['SKIPPED_LABEL: nop'],
      \ 'prog/font.bin': ['FONT_LABEL'],
      \ 'prog/lower.asm': ['LOWER_LABEL: nop'],
      \ 'prog/blank name.asm': ['BLANK_LABEL: nop'],
      \ }
let s:root = g:work . '/tree'
for [s:name, s:lines] in items(s:tree)
  call mkdir(fnamemodify(s:root . '/' . s:name, ':h'), 'p')
  call writefile(s:lines, s:root . '/' . s:name)
endfor
execute 'cd ' . fnameescape(s:root)
let g:epromasm_include_dirs = ['incdir']
edit prog/main.asm
call s:Equal(&filetype, 'epromasm', 'filetype of prog/main.asm')
call s:Equal(&l:path, '.,incdir', 'path')
for [s:label, s:file] in [['IO_LABEL', 'prog/lib/io.asm'], ['COMMON_LABEL', 'prog/lib/common.asm'],
      \ ['PORT_LABEL', 'incdir/ports.asm'], ['DECOY_LABEL', ''], ['SKIPPED_LABEL', ''],
      \ ['FONT_LABEL', ''], ['LOWER_LABEL', ''], ['BLANK_LABEL', '']]
  try
    let s:found = split(execute('ilist /\<' . s:label . '\>/'), "\n")
  catch /E389/
    let s:found = []
  endtry
  call s:Equal(s:found[:0], s:file ==# '' ? [] : [s:file], ':ilist of ' . s:label . ', its file')
endfor
" gf anywhere on the line, the name's characters or not, opens the file.
for [s:lnum, s:col, s:file] in [[2, 18, 'prog/lib/io.asm'], [2, 1, 'prog/lib/io.asm'],
      \ [3, 10, 'incdir/ports.asm'], [5, 18, 'prog/font.bin']]
  edit prog/main.asm
  call cursor(s:lnum, s:col)
  try
    normal! gf
  catch
    call s:Check(0, 'gf on line ' . s:lnum . ' column ' . s:col . ': ' . v:exception)
  endtry
  call s:Equal(expand('%'), s:file, 'gf on line ' . s:lnum . ' column ' . s:col)
endfor
" From the included file, its own folder first.
edit prog/lib/io.asm
call s:Equal(&filetype, 'epromasm', 'filetype of prog/lib/io.asm')
call cursor(2, 10)
try
  normal! gf
catch
  call s:Check(0, 'gf in prog/lib/io.asm: ' . v:exception)
endtry
call s:Equal(expand('%'), 'prog/lib/common.asm', 'gf in prog/lib/io.asm')
" A line that is no .INCLUDE line opens nothing.
edit prog/main.asm
call cursor(7, 9)
try
  normal! gf
  call s:Check(0, 'gf on "nop" opened ' . expand('%'))
catch /E447/
endtry
call s:Equal(expand('%'), 'prog/main.asm', 'the buffer after gf on "nop"')

call writefile([printf('%s: %d checks, %d failed', has('nvim') ? 'nvim' : 'vim', s:checks, len(s:failures))]
      \ + s:failures[:49], g:log)
if empty(s:failures)
  qall!
endif
cquit!
