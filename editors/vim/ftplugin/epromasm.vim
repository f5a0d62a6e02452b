" Vim filetype plugin for epromasm sources: ';' comments, :make runs the
" assembler on the file, and gf and [i follow .INCLUDE lines.
if exists('b:did_ftplugin')
  finish
endif
let b:did_ftplugin = 1

setlocal comments=:; commentstring=;\ %s
compiler epromasm

" An .INCLUDE line: an optional label, the directive in the mnemonic field and
" the name in double quotes as the one argument word. A line that names .ORG
" or .SIZE anywhere is an origin or a size line instead, as the assembler
" reads it. .INCBIN is left out here, so that [i never searches a binary file.
let s:not_origin = '\%(.*\.\%(ORG\|SIZE\)\)\@!'
let s:before_name = '\C^' . s:not_origin . '\s*\%([^ \t;]\S*:\s\+\)\=\.'
let s:quoted_name = '\s\+"\zs[^" \t]\+\ze"\%(\s\|$\)'
let &l:include = s:before_name . 'INCLUDE' . s:quoted_name

" The assembler looks for a name in the folder of the file that holds the
" line ('.' in 'path': the current file's, and for [i the file being
" searched), then in each -I folder; g:epromasm_include_dirs (a list, each
" folder relative to the current folder as -I is) stands for those.
let &l:path = join(['.'] + map(copy(get(g:, 'epromasm_include_dirs', [])),
      \ 'escape(v:val, " ,\\")'), ',')

" gf takes the word under the cursor as the file name: on an .INCLUDE or
" .INCBIN line the whole quoted name is the file wherever the cursor is on
" it, whatever characters the name holds.
function! s:IncludeName(fname) abort
  if a:fname !=# expand('<cfile>')
    return a:fname
  endif
  let l:name = matchstr(getline('.'),
        \ s:before_name . '\%(INCLUDE\|INCBIN\)' . s:quoted_name)
  return l:name ==# '' ? a:fname : l:name
endfunction

function! s:ScriptNumber() abort
  return matchstr(expand('<sfile>'), '<SNR>\zs\d\+\ze_ScriptNumber$')
endfunction
let &l:includeexpr = '<SNR>' . s:ScriptNumber() . '_IncludeName(v:fname)'

let b:undo_ftplugin = 'setlocal comments< commentstring< makeprg< errorformat<'
      \ . ' include< includeexpr< path<'
