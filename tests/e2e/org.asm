; gaps and overlaps
	nop
	.ORG $10
first:	ldj #$123
	clr
	.ORG 17
second:	add #$42
	ldp #1
	.ORG $4
	out $3
