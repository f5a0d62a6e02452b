" epromasm sources are named *.asm, like those of many other assemblers.
" Vim's own rule for *.asm runs first; it already honours
"   let g:asmsyntax = 'epromasm'      (every *.asm file is epromasm), and
"   ; asmsyntax=epromasm              (in one of a file's first five lines).
" This rule adds the *.asm files that hold .ORG or .SIZE (exact case,
" anywhere in a line, as the assembler finds them) in their first 100 lines,
" unless their first five lines choose another syntax with asmsyntax=.
" Being read after Vim's rule, it sets the type outright rather than with
" :setfiletype; a modeline that names a type still wins, being read last.

function! s:EpromasmDetect() abort
  if &filetype ==# 'epromasm'
    return
  endif
  let l:head = ' ' . join(getline(1, 5), ' ') . ' '
  if l:head =~# '\sasmsyntax=[a-zA-Z0-9]\+\s'
    return
  endif
  for l:line in getline(1, 100)
    if l:line =~# '\.\%(ORG\|SIZE\)'
      " Vim's asm plugin, run on this buffer already, sets b:did_ftplugin
      " and leaves no b:undo_ftplugin that would clear it: the flag would
      " keep the epromasm plugin from running.
      if !exists('b:undo_ftplugin')
        unlet! b:did_ftplugin
      endif
      set filetype=epromasm
      return
    endif
  endfor
endfunction

autocmd BufNewFile,BufRead *.asm call s:EpromasmDetect()
