	.ORG -2
neg:	ldj fwd
	nop
fwd:	ldp #3
