" Vim syntax file for epromasm sources: lines are coloured as the assembler
" reads them.
if exists('b:current_syntax')
  finish
endif
let s:cpo_save = &cpo
set cpo&vim

" The assembler splits a line at blanks and tabs into label, mnemonic,
" argument and comment. A word ending in ':' is a label only as the first
" word; a word starts a comment only if it starts with ';'; every word after
" the argument is comment too. Each field is found by what stands before it
" on the line.
let s:word = '[^ \t;][^ \t]*'
let s:end = '\%([ \t]\|$\)\@='
let s:before_mnemonic = '\%(^[ \t]*\%(' . s:word . ':[ \t]\+\)\=\)'
let s:before_argument = '\%(' . s:before_mnemonic . s:word . '[ \t]\+\)'
let s:before_rest = '\%(' . s:before_argument . s:word . '[ \t]\+\)'
let s:number = '\%(\$\x\+\|-\=\d\+\)'
" A name: a word with a letter that does not start with '$' (after an
" optional '#'), holds no bracket and does not end in ':'.
let s:name = '\%(#\$\@!\|[#$]\@!\)[^ \t\[\]]*\a[^ \t\[\]]*:\@<!'

" A character that makes a word an expression, unless the word is a number
" ("-5" is one).
let s:operator = '[-+*\/%<>&|^~()]'
" Inside an expression: its '#', numbers, names (runs without operator
" characters that hold a letter and do not start with '$'), '*' in a term's
" place (no term ends just before it) and the operators.
syn match epromasmInExprHash /#/ contained
syn match epromasmInExprNumber /\$\x\+\|\d\+/ contained
syn match epromasmInExprName /[$#]\@![^-+*\/%<>&|^~() \t,;\[\]]*\a[^-+*\/%<>&|^~() \t,;\[\]]*/ contained
syn match epromasmOperator /<<\|>>\|[-+*\/%<>&|^~]/ contained
syn match epromasmStar /[^ \t#,(+*\/%<>&|^~-]\@<!\*/ contained
syn match epromasmParen /[()]/ contained
let s:in_expression = 'contains=epromasmInExpr.*,epromasmOperator,epromasmStar,epromasmParen'

" Where several items start at one place, the one defined last wins: the
" later an item here, the more a position tells about it.
exe 'syn match epromasmTrailing /' . s:before_rest . '\@<=[^ \t;].*/'

exe 'syn match epromasmBadArgument /' . s:before_argument . '\@<=' . s:word . '/'
exe 'syn match epromasmNumber /' . s:before_argument . '\@<=#\=' . s:number . s:end . '/'
exe 'syn match epromasmName /' . s:before_argument . '\@<=' . s:name . s:end . '/'
exe 'syn match epromasmIndirect /' . s:before_argument . '\@<=\[i\]' . s:end . '/'
exe 'syn match epromasmExpression /' . s:before_argument . '\@<=\%(#\=-\=\d\+' . s:end . '\)\@!'
      \ . '[^ \t;]\@=[^ \t]*' . s:operator . '[^ \t]*/ ' . s:in_expression

" .BYTE v1,v2,...: one word of values and commas (the items first: the
" list names them by pattern).
syn match epromasmListBad /[^, \t]\+/ contained
exe 'syn match epromasmListNumber /[ \t,]\@<=' . s:number . '\%([, \t]\|$\)\@=/ contained'
exe 'syn match epromasmListName /[ \t,]\@<=[$#]\@![^ \t,\[\]]*\a[^ \t,\[\]]*:\@<!\%([, \t]\|$\)\@=/ contained'
exe 'syn match epromasmListExpression /[ \t,]\@<=\%(-\=\d\+\%([, \t]\|$\)\)\@![^, \t]*' . s:operator
      \ . '[^, \t]*\%([, \t]\|$\)\@=/ contained ' . s:in_expression
syn match epromasmListComma /,/ contained
" A comma with no value before or after it.
syn match epromasmListBadComma /[ \t,]\@<=,\|,\%([ \t]\|$\)\@=/ contained
exe 'syn match epromasmByteList /\%(' . s:before_mnemonic . '\.BYTE[ \t]\+\)\@<=' . s:word
      \ . '/ contains=epromasmList.*'

exe 'syn match epromasmBadMnemonic /' . s:before_mnemonic . '\@<=' . s:word . '/'
exe 'syn match epromasmMnemonic /' . s:before_mnemonic . '\@<=\%('
      \ . 'add\|and\|asrd\=\|awd\|clr\|cmp\|inp\|ja0b\=\|jdrb\=\|jeib\=\|jeqb\=\|jltb\=\|jmib\='
      \ . '\|jmp\|jncb\=\|jppb\|ld[aijp]\|llt\|lsld\=\|lsr\|mul\|nop\|out\|sta\|sub\|usb\|vdr'
      \ . '\|vin\|wai\|xlt\)' . s:end . '/'
exe 'syn match epromasmDirective /' . s:before_mnemonic . '\@<=\.\%(EQU\|BYTE\|INCLUDE\|INCBIN\)'
      \ . s:end . '/'

" .INCLUDE "NAME" and .INCBIN "NAME": the argument word is a file name in
" double quotes, NAME at least one character with no double quote, blank or
" tab; any other word there is an error.
let s:before_file = '\%(' . s:before_mnemonic . '\.\%(INCLUDE\|INCBIN\)[ \t]\+\)'
exe 'syn match epromasmBadFileName /' . s:before_file . '\@<=' . s:word . '/'
exe 'syn match epromasmFileName /' . s:before_file . '\@<="[^" \t]\+"' . s:end . '/'

syn match epromasmComment /\%(^\|[ \t]\)\@<=;.*/

exe 'syn match epromasmLabel /^[ \t]*\zs' . s:word . ':' . s:end . '/'
" NAME: .EQU value
exe 'syn match epromasmConstant /^[ \t]*\zs' . s:word . ':\ze[ \t]\+\.EQU' . s:end . '/'

" A line holding .ORG anywhere, comments too, is an origin; else one holding
" .SIZE is a size. The text before the first name is lost (the assembler
" warns), the value is the next word up to a blank or ';', and the rest of
" the line is ignored.
syn match epromasmOrgLine /^.*\.ORG.*$/ contains=epromasmOrgIgnored,epromasmOrgName
syn match epromasmSizeLine /^\%(.*\.ORG\)\@!.*\.SIZE.*$/ contains=epromasmSizeIgnored,epromasmSizeName
syn match epromasmOrgIgnored /^[ \t]*\zs\%(\.ORG\)\@![^ \t].\{-}\ze[ \t]*\.ORG/ contained
syn match epromasmSizeIgnored /^[ \t]*\zs\%(\.SIZE\)\@![^ \t].\{-}\ze[ \t]*\.SIZE/ contained
" A name is followed by one of these; for the value, the most specific is last.
syn match epromasmOrgName /\.ORG/ contained skipwhite
      \ nextgroup=epromasmValue,epromasmBadValue,epromasmValueName,epromasmValueExpression,
      \ epromasmRestComment,epromasmRestTrailing
syn match epromasmSizeName /\.SIZE/ contained skipwhite
      \ nextgroup=epromasmValue,epromasmBadValue,epromasmValueName,epromasmValueExpression,
      \ epromasmRestComment,epromasmRestTrailing
syn match epromasmRestComment /;.*/ contained
syn match epromasmRestTrailing /[^ \t;].*/ contained
syn match epromasmBadValue /[^ \t;]\+/ contained skipwhite
      \ nextgroup=epromasmRestComment,epromasmRestTrailing
" A name defined before, or an expression of such names, is a value too.
syn match epromasmValueName /\$\@![^ \t;\[\]]*\a[^ \t;\[\]]*\%([ \t;]\|$\)\@=/ contained skipwhite
      \ nextgroup=epromasmRestComment,epromasmRestTrailing
exe 'syn match epromasmValueExpression /[^ \t;]*' . s:operator . '[^ \t;]*/ contained skipwhite'
      \ . ' nextgroup=epromasmRestComment,epromasmRestTrailing ' . s:in_expression
exe 'syn match epromasmValue /' . s:number . '\%([ \t;]\|$\)\@=/ contained skipwhite'
      \ . ' nextgroup=epromasmRestComment,epromasmRestTrailing'

hi def link epromasmLabel Label
hi def link epromasmConstant Constant
hi def link epromasmMnemonic Statement
hi def link epromasmBadMnemonic Error
hi def link epromasmDirective PreProc
hi def link epromasmFileName String
hi def link epromasmBadFileName Error
hi def link epromasmOrgName PreProc
hi def link epromasmSizeName PreProc
hi def link epromasmValue Number
hi def link epromasmBadValue Error
hi def link epromasmOrgIgnored WarningMsg
hi def link epromasmSizeIgnored WarningMsg
hi def link epromasmNumber Number
hi def link epromasmName Identifier
hi def link epromasmIndirect Special
hi def link epromasmBadArgument Error
hi def link epromasmListNumber Number
hi def link epromasmListName Identifier
hi def link epromasmListComma Delimiter
hi def link epromasmListBad Error
hi def link epromasmListBadComma Error
hi def link epromasmValueName Identifier
hi def link epromasmInExprHash Special
hi def link epromasmInExprNumber Number
hi def link epromasmInExprName Identifier
hi def link epromasmOperator Operator
hi def link epromasmStar Special
hi def link epromasmParen Delimiter
hi def link epromasmComment Comment
hi def link epromasmTrailing Comment
hi def link epromasmRestComment Comment
hi def link epromasmRestTrailing Comment

let b:current_syntax = 'epromasm'
let &cpo = s:cpo_save
unlet s:cpo_save
