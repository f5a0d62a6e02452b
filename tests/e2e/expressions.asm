; expressions: the worked examples, with forward names and two refusals
PORT:	.EQU $1234
start:	add #5+3
	add #start+1
	ldj #TBL+2
	out <PORT
	add #>PORT
	add #(1+2)*3
TBL:	add #-7/-2
	add #7%4
	add #*-2
	ldj *+2
BASE:	.EQU $100
	.ORG BASE+$10
N:	.EQU BASE/16+1
	.BYTE >L*2,<L+1
	nop
B:	.BYTE <B,>B
	add #N
	lda #1/0
	ldj LATER/0
LATER:	nop
L:	.EQU $12FF
