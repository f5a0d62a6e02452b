	.ORG $10
	ldj ahead
ahead:	nop
