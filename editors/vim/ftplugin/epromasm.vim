" Vim filetype plugin for epromasm sources: ';' comments, and :make runs the
" assembler on the file.
if exists('b:did_ftplugin')
  finish
endif
let b:did_ftplugin = 1

setlocal comments=:; commentstring=;\ %s
compiler epromasm

let b:undo_ftplugin = 'setlocal comments< commentstring< makeprg< errorformat<'
