; code first, tables last
	lda #TABLE
	lda #ODD
	lda #NEAR
	lda #NOWHERE
	ldp #NOWHERE
	add #-1
	sub #0
	.ORG $300
TABLE:	nop
ODD:	nop
	.ORG $20
NEAR:	clr
