; borders of the 8K image
	.ORG $FFE
	ldj #$ABC
	add #$1F
	.ORG $1FFF
	add #$12
	nop
	ldj #$123
	.ORG $800
	clr
