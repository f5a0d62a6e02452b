; numbers must fit in 32 bits; ldj below 0 warns
	.SIZE 99999999999
	.ORG $100000010
	nop
	ldj neg
	ldj #$0FFFFFFFF
	.ORG $000000010
	add #$100000005
	inp $123456789
	lda #99999999999
	out 2147483648
	sub #-2147483649
	ldj #$1000000000
	add #2147483647
	cmp -2147483648
	.ORG -2
neg:	nop
