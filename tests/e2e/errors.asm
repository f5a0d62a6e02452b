; errors and warnings
twice:	nop
	foo 5
	nop 5
	add #256
	lda #$310
	lda #5
	inp $1F
bad:	clr: 5
	jmp later
	ldj nowhere
twice:	clr
	sub #$7
	.SIZE 4096
	.ORG $20
later:	add #1
