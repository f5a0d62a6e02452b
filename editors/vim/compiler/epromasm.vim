" Vim compiler file for the epromasm assembler: :make assembles the file of
" the buffer. The assembler reports each diagnostic on standard error as
" FILE:LINE:COL: error: TEXT or FILE:LINE:COL: warning: TEXT; other lines
" (the summary, a file that cannot be opened) stay in the list as text.
if exists('current_compiler')
  finish
endif
let current_compiler = 'epromasm'

if exists(':CompilerSet') != 2
  command -nargs=* CompilerSet setlocal <args>
endif

let s:cpo_save = &cpo
set cpo&vim

CompilerSet makeprg=epromasm\ %:S
CompilerSet errorformat=%f:%l:%c:\ %trror:\ %m,%f:%l:%c:\ %tarning:\ %m

let &cpo = s:cpo_save
unlet s:cpo_save
