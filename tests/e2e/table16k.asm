; a 16K program: a long table across the two halves, another across the end
	.SIZE 16384
	.ORG $1FFB
	nop
half:	.BYTE $10,$11,$12,$13,$14,$15,$16,$17,$18,$19,$1A
	clr
	.ORG $3FFC
tail:	.BYTE 1,2,3,N,5,6
N:	.EQU 4
