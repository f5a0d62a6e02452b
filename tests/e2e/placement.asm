; a refused forward use leaves a hole; nothing after it moves
	sub #LATE
after:	nop
	ldj after
	.ORG $300
LATE:	clr
