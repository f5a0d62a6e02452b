; .EQU names values: uses before and after, every form
	out PORT
	add #MASK
	lda #PAGE
	ldj ENTRY
	ldp #BANK
	.BYTE NAME,BANK
	sub #TWICE
PORT:	.EQU 3
MASK:	.EQU $1F
PAGE:	.EQU $300
ENTRY:	.EQU $ABC
BANK:	.EQU 3
NAME:	.EQU -1
	out PORT
	add #MASK
	lda #PAGE
	ldj ENTRY
	ldp #BANK
	.BYTE NAME
TWICE:	.EQU 1
	add #TWICE
TWICE:	.EQU 2
	add #TWICE
	.EQU 4
NOVAL:	.EQU
WORD:	.EQU PORT
HUGE:	.EQU $100000000
	ldp #HUGE
	.ORG PORT
	nop
