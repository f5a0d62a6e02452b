; One case a line, for the editor grammars: demo.asm, then the odd cases.
        .SIZE 8192
start:  clr             ; Implied
        inp $3          ; DirectPage
        out 2
        add #5
        add #$1F
        ldj loop        ; a bare name
loop:   sub #-1
        ldj #loop
        .ORG $0100
done:   sta [i]         more words ; all comment
        wai extra
LIMIT:  .EQU $0F        ; a named value
table:  .BYTE 1,$FF,LIMIT,-2
        .BYTE ,1,$G,,x, ; bad items
        clr ; see .ORG docs
        .SIZE 16384 .ORG $20
.ORG$1G;
        .SIZE 12abc ; bad value
        CLR
        clr;x
x: y: clr
        add $G
        add #$1g
        add [j]
        lda #foo:
label:
;see: a first word ending in a colon, in a comment
	; a tab, then a comment
        add #TBL+1      ; an expression
        ldj *+2
        .BYTE <TBL,>TBL*2,-1
BASE:   .EQU (TBL-$10)/2
        .ORG BASE+$10
        out 2**
        .INCLUDE "lib/io.asm"
font:   .INCBIN "font.bin"      ; a character set
        .INCLUDE "a;b(1).asm" more
        .INCLUDE lib.asm
        .INCBIN ""
        .INCLUDE "a"b"
        .INCLUDE "io.asm" ; see .ORG
        .include "x"

